/*
 * Takes one picture of the screen shortly after the map state begins and saves it as a PNG. The
 * work is spread over frames: a delayed call starts the capture coroutine, whose callback writes
 * the file and then fills in the path. The view and the summary read that path, and an empty one
 * means that no picture has been written.
 */
#include "app/demo/MapScreenshotDemo.h"

#include <filesystem>
#include <memory>
#include <string>

#include "app/ClientHost.h"
#include "app/demo/ShopMapScene.h"
#include "content/files/FileManager.h"
#include "foundation/framedriver/CoroutineManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "presentation/screenshots/ScreenshotManager.h"

namespace {

// Frames of the map state before the capture (1.5 s): the map is placed, the girl has
// set out, and the scripted taps have closed the tutorial's welcome popup, which would
// hide the shop.
constexpr int kFramesIntoMapState = 45;

struct MapScreenshot {
    std::string path;     // set once written
    std::string size;
    bool printed = false;

    static std::string RunFolderFile() {
        const std::filesystem::path data(engine::Engine::Current().application().persistentDataPath);
        // A path ending in a slash has no file name, so it takes one more step up: "run/data" and
        // "run/data/" both give "run".
        const std::filesystem::path folder = data.has_filename() ? data.parent_path() : data.parent_path().parent_path();
        return (folder / "map-state.png").string();
    }

    // The caller passes its own shared pointer so that the capture's callback, which runs later,
    // keeps this object alive.
    void Capture(const std::shared_ptr<MapScreenshot>& self) {
        BX::ScreenshotManager* screenshots = BX::ScreenshotManager::Instance();
        if (!screenshots) return;
        screenshots->StartCoroutine(screenshots->ScreenShotTex([self](const std::shared_ptr<engine::Texture2D>& tex) {
            if (!tex) return;
            const std::string file = RunFolderFile();
            const std::vector<uint8_t> png = tex->EncodeToPNG();
            if (!BX::FileManager::Instance()->WriteFile(file, png)) {
                engine::Log::Error("demo: the map-state picture cannot be written to " + file);
                return;
            }
            // Set only after the write succeeds, so a failed one is never announced as a picture.
            self->path = file;
            self->size = std::to_string(tex->width()) + " x " + std::to_string(tex->height());
        }));
    }
};

}  // namespace

void AttachMapScreenshotDemo(ClientHost& host) {
    auto shot = std::make_shared<MapScreenshot>();
    host.AtMapState([shot](ClientHost&) {
        if (!DemoShopMap()) return;  // logged there
        if (BX::CoroutineManager* later = BX::CoroutineManager::Instance())
            later->PlayAfterFrames(kFramesIntoMapState, [shot] { shot->Capture(shot); });
    });
    host.view().Watch([shot](ClientView& view) {
        if (shot->path.empty() || shot->printed) return;
        shot->printed = true;
        view.Print("screenshot", shot->path + " (" + shot->size + ")");
    });
    host.AddSummarySource([shot](ClientSummary& s) {
        s.Note("screenshot", shot->path.empty() ? "no screenshot" : "screenshot " + shot->path);
    });
}
