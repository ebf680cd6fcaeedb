/*
 * Converts colours to and from RGBM and makes transformed copies of textures. Crop, Scale and
 * RotateClockwise90 check their arguments and describe the job as a Transform; Run then draws the
 * source into a temporary target and reads a rectangle of it back into a new texture. The checks
 * have to come before Run, which changes the source's sampling settings at once.
 */
#include "presentation/textures/TextureUtil.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Material.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"

namespace BX::Util {
namespace {

using engine::render::RenderTexture;

float Clamp01(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }  // NaN gives 0

float Gamma(float v, float gamma) { return gamma > 0 ? std::pow(v, gamma) : v; }

// How a transform draws: the target's size, the rectangle read back from it, the
// result's name suffix and the material (none: a plain stretched copy).
struct Transform {
    // For Scale and the rotation the read rectangle is the whole target; only Crop can read a part
    // of it.
    int targetWidth, targetHeight;
    int readX, readY, width, height;
    const char* suffix;
    const engine::Material* material = nullptr;
};

std::shared_ptr<engine::Texture2D> Run(engine::Texture& source, const Transform& t) {
    source.wrapMode = engine::TextureWrapMode::Clamp;
    source.filterMode = engine::FilterMode::Bilinear;
    std::shared_ptr<RenderTexture> target = RenderTexture::GetTemporary(t.targetWidth, t.targetHeight, 0);
    target->DiscardContents();
    engine::render::Graphics::Blit(&source, target.get(), t.material, -1);
    auto result = std::make_shared<engine::Texture2D>(source.name() + t.suffix, t.width, t.height,
                                                      engine::TextureFormat::RGBA32, false);
    // ReadPixels takes its pixels from the active target, so the temporary is made active for the
    // read and the previous one is put back before the temporary is released.
    RenderTexture* previous = RenderTexture::active();
    RenderTexture::SetActive(target.get());
    engine::render::Graphics::ReadPixels(
        *result, engine::Rect{float(t.readX), float(t.readY), float(t.width), float(t.height)}, 0, 0);
    // Uploads the pixels without mipmaps and drops the readable copy, so it must follow
    // ReadPixels.
    result->Apply(false, true);
    RenderTexture::SetActive(previous);
    RenderTexture::ReleaseTemporary(target);
    return result;
}

}  // namespace

engine::Color TextureUtil::DecodeRGBM(engine::Color c, float multiplier, float gamma) {
    const float k = c.a * multiplier;
    return {Gamma(c.r * k, gamma), Gamma(c.g * k, gamma), Gamma(c.b * k, gamma), 1};
}

engine::Color TextureUtil::DecodeRGBM(engine::Color32 c, float multiplier, float gamma) {
    // 65025 is 255 * 255, which brings both bytes to 0..1 in one division: 255 with alpha 51 gives
    // 0.2, and times a multiplier of 5 that is 1.
    auto channel = [&](uint8_t v) { return Gamma(float(v) * float(c.a) / 65025.0f * multiplier, gamma); };
    return {channel(c.r), channel(c.g), channel(c.b), 1};
}

engine::Color TextureUtil::EncodeRGBM(engine::Color c, float multiplier, float gamma) {
    // With a multiplier of 5, (2, 1, 0) gives m = 0.4 and channels 1, 0.5 and 0 before gamma. Past
    // the multiplier m stays at 1 and the channels clip: (10, 5, 0) becomes (1, 1, 0).
    const float m = Clamp01(std::max({c.r, c.g, c.b}) / multiplier);
    if (!(m > 0)) return {0, 0, 0, 0};  // no colour to keep: every channel would be 0 / 0
    auto channel = [&](float v) {
        const float e = Clamp01(v / (m * multiplier));
        return gamma > 0 ? std::pow(e, 1 / gamma) : e;
    };
    return {channel(c.r), channel(c.g), channel(c.b), m};
}

std::shared_ptr<engine::Texture2D> TextureUtil::Crop(engine::Texture* texture, int x, int y, int width, int height) {
    if (!texture || x < 0 || y < 0 || width <= 0 || height <= 0) return nullptr;
    // In 64 bits, so a huge width cannot wrap past the check.
    if (int64_t(x) + width > texture->width() || int64_t(y) + height > texture->height()) return nullptr;
    // The target has the source's size, so the draw doesn't rescale and x and y address source
    // texels directly.
    return Run(*texture, {texture->width(), texture->height(), x, y, width, height, "(Crop)"});
}

std::shared_ptr<engine::Texture2D> TextureUtil::Scale(engine::Texture* texture, int newWidth, int newHeight) {
    if (!texture || newWidth <= 0 || newHeight <= 0) return nullptr;
    return Run(*texture, {newWidth, newHeight, 0, 0, newWidth, newHeight, "(Scale)"});
}

std::shared_ptr<engine::Texture2D> TextureUtil::RotateClockwise90(engine::Texture* texture) {
    if (!texture) return nullptr;
    const engine::Material rotate(engine::Shader::Find("Hidden/RotateClockwise90"));
    // The sides swap: a 512 x 256 source gives a 256 x 512 result.
    const int w = texture->height(), h = texture->width();
    return Run(*texture, {w, h, 0, 0, w, h, "(Rotate)", &rotate});
}

}  // namespace BX::Util
