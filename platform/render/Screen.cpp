#include "platform/render/Screen.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace engine::render {
namespace {

struct ScreenState {
    int width = 1080, height = 1920;
    std::shared_ptr<RenderTexture> framebuffer;
};

ScreenState& TheScreen() {
    static auto& screen = *new ScreenState;
    return screen;
}

}  // namespace

int Screen::width() { return TheScreen().width; }
int Screen::height() { return TheScreen().height; }

void Screen::SetResolution(int width, int height) {
    ScreenState& s = TheScreen();
    if (width < 1 || height < 1 || width > RenderTexture::kMaxSize || height > RenderTexture::kMaxSize)
        Log::Error("[Screen] a resolution of " + std::to_string(width) + "x" + std::to_string(height) +
                   " is outside 1.." + std::to_string(RenderTexture::kMaxSize) + "; clamped");
    s.width = std::clamp(width, 1, RenderTexture::kMaxSize);
    s.height = std::clamp(height, 1, RenderTexture::kMaxSize);
}

const std::shared_ptr<RenderTexture>& Screen::framebuffer() {
    ScreenState& s = TheScreen();
    if (!s.framebuffer || s.framebuffer->width() != s.width || s.framebuffer->height() != s.height)
        s.framebuffer = std::make_shared<RenderTexture>(s.width, s.height, 24, RenderTextureFormat::ARGB32, "Screen");
    return s.framebuffer;
}

}  // namespace engine::render
