/*
 * Copies the framebuffer into a texture and, for a file, encodes that texture as PNG and writes it
 * below the persistent data folder. The name and the folder are checked before any pixels are
 * copied, so a refusal costs no capture.
 */
#include "platform/render/ScreenCapture.h"

#include <filesystem>
#include <fstream>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Screen.h"

namespace engine::render {
namespace {

// A relative path that stays inside the folder it is resolved against.
bool StaysInside(const std::filesystem::path& p) {
    // On Windows "C:a.png" and "\a.png" are not absolute, yet joining one to the root could
    // discard part of it, so root parts are tested too.
    if (p.empty() || p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // Whole parts are compared: "a..b.png" passes, while "x/../a.png" is refused although it would
    // resolve inside.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

}  // namespace

std::shared_ptr<Texture2D> ScreenCapture::CaptureAsTexture() {
    const std::shared_ptr<RenderTexture>& screen = Screen::framebuffer();
    auto texture = std::make_shared<Texture2D>("ScreenCapture", screen->width(), screen->height(), TextureFormat::RGB24,
                                               false);
    texture->SetPixels32(screen->width(), screen->height(), screen->pixels());  // RGB24 drops the alpha
    texture->Apply(false, false);
    return texture;
}

std::string ScreenCapture::CaptureToFile(const std::string& fileName) {
    const std::filesystem::path name(fileName);
    if (!StaysInside(name)) {
        Log::Error("[ScreenCapture] \"" + fileName + "\" is not a relative path inside the persistent data folder; nothing is written");
        return {};
    }
    Engine* engine = Engine::TryCurrent();
    const std::string root = engine ? engine->application().persistentDataPath : std::string();
    if (root.empty()) {
        Log::Error("[ScreenCapture] there is no persistent data folder; \"" + fileName + "\" is not written");
        return {};
    }
    const std::filesystem::path path = std::filesystem::path(root) / name;
    const std::vector<uint8_t> png = CaptureAsTexture()->EncodeToPNG();
    std::error_code ec;
    // The error code keeps this from throwing; a folder that is still missing makes the open below
    // fail.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes the buffer, so the test below catches late write errors as well as a failed
    // open.
    out.close();
    if (!out) {
        Log::Error("[ScreenCapture] could not write \"" + path.string() + "\"");
        return {};
    }
    return path.string();
}

}  // namespace engine::render
