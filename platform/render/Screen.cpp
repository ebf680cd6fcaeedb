/*
 * Presents the engine's screen size, capped at the largest render texture, and owns the
 * framebuffer that stands in for a null target. Setting a resolution only stores the size; the
 * framebuffer is compared with it and replaced on the next request.
 */
#include "platform/render/Screen.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"

namespace engine::render {
namespace {

// The size itself is the engine's (engine::Screen, which the cameras project with); the
// framebuffer follows it, within the largest render texture.
struct ScreenState {
    std::shared_ptr<RenderTexture> framebuffer;
};

ScreenState& TheScreen() {
    static auto& screen = *new ScreenState;
    return screen;
}

}  // namespace

// The engine's size can also be set past SetResolution, so the cap is applied on reading too:
// 10000 reads as 8192.
int Screen::width() { return std::min(engine::Screen::width(), RenderTexture::kMaxSize); }
int Screen::height() { return std::min(engine::Screen::height(), RenderTexture::kMaxSize); }

void Screen::SetResolution(int width, int height) {
    if (width < 1 || height < 1 || width > RenderTexture::kMaxSize || height > RenderTexture::kMaxSize)
        Log::Error("[Screen] a resolution of " + std::to_string(width) + "x" + std::to_string(height) +
                   " is outside 1.." + std::to_string(RenderTexture::kMaxSize) + "; clamped");
    engine::Screen::SetResolution(std::clamp(width, 1, RenderTexture::kMaxSize),
                                  std::clamp(height, 1, RenderTexture::kMaxSize));
}

// The reference names the static slot, so after a size change it shows the new texture. Whoever
// needs the old one must hold a copy of the pointer.
const std::shared_ptr<RenderTexture>& Screen::framebuffer() {
    ScreenState& s = TheScreen();
    const int w = width(), h = height();
    if (!s.framebuffer || s.framebuffer->width() != w || s.framebuffer->height() != h)
        s.framebuffer = std::make_shared<RenderTexture>(w, h, 24, RenderTextureFormat::ARGB32, "Screen");
    return s.framebuffer;
}

}  // namespace engine::render
