#pragma once
// The device's screen: its size in pixels and its framebuffer, a render texture that
// cameras without a target and blits to no target draw into, and that ReadPixels reads
// when no render target is active. The host (or a test) sets the size; a new size
// gives a new, cleared framebuffer. Headless default: 1080 x 1920, portrait. The size is
// engine::Screen's (the one the cameras project with), read within RenderTexture::kMaxSize.
#include <memory>

#include "platform/render/RenderTexture.h"

namespace engine::render {

class Screen {
public:
    static int width();
    static int height();
    // Sides are clamped into 1..RenderTexture::kMaxSize (logged).
    static void SetResolution(int width, int height);
    static const std::shared_ptr<RenderTexture>& framebuffer();
};

}  // namespace engine::render
