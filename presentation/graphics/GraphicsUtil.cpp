/*
 * Helpers that tint a player's mesh, turn Base64 text into a sprite and capture part of the screen
 * as Base64 PNG. A capture passes from DoScreenCapture or StartCapture to the CaptureScreenRect
 * routine, which needs the coroutine manager to run it. OnScreen reduces the requested rectangle
 * to pixels that exist before anything is read.
 */
#include "presentation/graphics/GraphicsUtil.h"

#include <algorithm>
#include <cmath>

#include "content/scripthttp/Base64.h"
#include "foundation/debug/Debug.h"
#include "foundation/framedriver/CoroutineManager.h"
#include "platform/engine/Mesh.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Screen.h"
#include "presentation/ShaderUtil.h"

namespace BX {
namespace {

// A rectangle in whole pixels; a width or height of 0 means nothing to read.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The rectangle in whole screen pixels, clamped to the screen.
PixelRect OnScreen(float x, float y, float width, float height) {
    // Converting a NaN, infinite or huge float to an integer is undefined in C++, so non-finite
    // values become 0 and the rest are limited to a billion either way, which also keeps the sums
    // below from overflowing.
    const auto whole = [](float v) {
        return std::isfinite(v) ? static_cast<int64_t>(std::clamp(v, -1e9f, 1e9f)) : int64_t{0};
    };
    const int64_t x0 = whole(std::floor(x)), y0 = whole(std::floor(y));
    const int64_t x1 = x0 + std::max<int64_t>(0, whole(width)), y1 = y0 + std::max<int64_t>(0, whole(height));
    const int64_t sw = engine::render::Screen::width(), sh = engine::render::Screen::height();
    PixelRect r;
    // Both edges are clamped and the size is their difference, so a part off the screen is cut
    // away. On a screen 1080 wide, x -10.5 and width 100.9 give edges -11 and 89, hence x 0 and
    // width 89; a rectangle wholly outside gets size 0.
    r.x = static_cast<int>(std::clamp<int64_t>(x0, 0, sw));
    r.y = static_cast<int>(std::clamp<int64_t>(y0, 0, sh));
    r.width = static_cast<int>(std::clamp<int64_t>(x1, 0, sw)) - r.x;
    r.height = static_cast<int>(std::clamp<int64_t>(y1, 0, sh)) - r.y;
    return r;
}

}  // namespace

void GraphicsUtil::SetPlayerColor(engine::SceneObject* player, engine::Color color) {
    engine::MeshRenderer* renderer = player ? player->GetComponent<engine::MeshRenderer>() : nullptr;
    const std::shared_ptr<engine::Material>* material = renderer ? &renderer->material() : nullptr;
    if (!material || !*material) {
        Debug::LogError("[GraphicsUtil::SetPlayerColor] no mesh renderer with a material on the player");
        return;
    }
    (*material)->SetColor(Util::ShaderUtil::ID_Color(), color);
}

std::shared_ptr<engine::Sprite> GraphicsUtil::CreateSpriteByString(std::string_view text, std::string* error) {
    std::optional<std::vector<uint8_t>> bytes = Util::Base64::Decode(text);
    if (!bytes) {
        if (error) *error = "[GraphicsUtil::CreateSpriteByString] the text is not Base64";
        return nullptr;
    }
    // Cleared once the text has decoded, so a null sprite with an empty error means the bytes were
    // no image.
    if (error) error->clear();
    auto texture = std::make_shared<engine::Texture2D>("SpriteByString", 120, 120, engine::TextureFormat::RGB24, false);
    if (!texture->LoadImage(*bytes)) return nullptr;
    // Taken from the texture after loading, not from the 120 x 120 it is created with, and before
    // the texture is moved into the sprite.
    const engine::Rect whole{0, 0, float(texture->width()), float(texture->height())};
    return std::make_shared<engine::Sprite>("SpriteByString", std::move(texture), whole, engine::Vector2{0, 0}, 100.0f);
}

void GraphicsUtil::DoScreenCapture(engine::Vector2 center, engine::Vector2 size, CaptureAction action) {
    // On a screen 2160 pixels wide, a reference width of 300 becomes 600 pixels; width and height
    // scale separately.
    const float w = size.x * float(engine::render::Screen::width()) / 1080.0f;
    const float h = size.y * float(engine::render::Screen::height()) / 1920.0f;
    StartCapture(center.x - size.x / 2, center.y - size.y / 2, w, h, std::move(action));
}

void GraphicsUtil::StartCapture(float x, float y, float width, float height, CaptureAction action) {
    CoroutineManager* coroutines = CoroutineManager::Instance();
    if (!coroutines) {
        Debug::LogError("[GraphicsUtil] no coroutine manager to capture the screen with");
        return;
    }
    coroutines->StartCoroutine(CaptureScreenRect(x, y, width, height, std::move(action)));
}

// The parameters are taken by value because the routine outlives the call that starts it;
// references could dangle after the wait.
engine::Routine GraphicsUtil::CaptureScreenRect(float x, float y, float width, float height, CaptureAction action) {
    const PixelRect r = OnScreen(x, y, width, height);
    co_yield engine::WaitForEndOfFrame{};
    if (r.width <= 0 || r.height <= 0) {
        Debug::LogError("[GraphicsUtil] the capture rectangle lies outside the screen");
        co_return;
    }
    engine::Texture2D picture("ScreenCapture", r.width, r.height, engine::TextureFormat::RGB24, true);
    // Reading needs the screen as the active target, so the current one is remembered and put back
    // right after, or later drawing would go elsewhere.
    engine::render::RenderTexture* active = engine::render::RenderTexture::active();
    engine::render::RenderTexture::SetActive(nullptr);  // the screen
    engine::render::Graphics::ReadPixels(picture, {float(r.x), float(r.y), float(r.width), float(r.height)}, 0, 0);
    engine::render::RenderTexture::SetActive(active);
    picture.Apply();
    const std::string base64 = Util::Base64::Encode(picture.EncodeToPNG());
    // An empty std::function would throw when called. The string dies with the routine, so an
    // action that needs it later must copy it.
    if (action) action(base64);
}

}  // namespace BX
