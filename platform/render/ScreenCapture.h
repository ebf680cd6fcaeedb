#pragma once
// Captures of what the screen shows now (the framebuffer, as the frame pass and blits
// to no target left it): into a new texture, or into a PNG file. The screen has no
// alpha, so a capture is opaque RGB24 whatever the framebuffer's alpha holds. Callers
// that want the finished frame capture at the end of the frame (a step routine waiting
// for it). Main thread only.
#include <memory>
#include <string>

#include "platform/engine/AssetBundle.h"

namespace engine::render {

class ScreenCapture {
public:
    // A new readable, uploaded texture of the screen's size named "ScreenCapture".
    static std::shared_ptr<Texture2D> CaptureAsTexture();
    // Writes the screen as PNG to fileName, a path relative to the persistent data folder
    // (as a device resolves it). An empty name, an absolute path, a ".." part, or no
    // persistent data folder is refused with a log. Missing folders on the way are made.
    // The full path written, or "" when nothing was.
    static std::string CaptureToFile(const std::string& fileName);
};

}  // namespace engine::render
