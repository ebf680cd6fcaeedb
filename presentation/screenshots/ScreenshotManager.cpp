/*
 * Captures the screen or two scene cameras, hands the pictures to the scripts and stores them as
 * PNG files. The full-screen path waits for the end of the frame and keeps its result in
 * ScreenTexture, which SaveScreenshot needs to find there. The share path has two halves:
 * ShareScreenshot sizes and takes a pooled render target, and FinishShare, one frame later,
 * renders, cuts, writes if asked and calls back. A ShareRequest carries the state between the
 * halves, while rt and latestShare_ remember the newest target until it goes back to the pool.
 */
#include "presentation/screenshots/ScreenshotManager.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>
#include <tuple>
#include <utility>

#include "content/files/FileManager.h"
#include "foundation/debug/Debug.h"
#include "foundation/framedriver/CoroutineManager.h"
#include "foundation/paths/PathUtil.h"
#include "platform/android/JavaClass.h"
#include "platform/android/MediaScanner.h"
#include "platform/android/StandardClasses.h"
#include "platform/render/CameraRenderState.h"
#include "platform/render/Graphics.h"
#include "platform/render/Rendering.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/Screen.h"
#include "shell/lua/LuaFacade.h"

namespace BX {
namespace {

using engine::render::RenderTexture;

// The gallery folders, tried in this order after the storage root.
constexpr const char* kGalleryFolders[] = {"/DCIM/Camera/", "/DCIM/Screenshots/", "/Pictures/Screenshots/"};

// The clock lives on the heap and is never destroyed, so it stays usable while other statics are
// torn down. An empty function stands for the system clock.
ScreenshotManager::LocalClock& TheClock() {
    static auto& clock = *new ScreenshotManager::LocalClock;
    return clock;
}

ScreenshotManager::LocalTime SystemLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0: March 2024 arrives as 124 and 2 and leaves
    // as 2024 and 3.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    // The error_code overload does not throw for a missing or unreadable path; it answers false,
    // so the caller just tries the next folder.
    return std::filesystem::is_directory(path, ec);
}

// A text from the scripts that is appended to a folder must not climb out of it.
bool ClimbsOut(const std::string& part) {
    // Whole path components are compared, so "a/../b" is refused while "a..b" passes.
    for (const auto& piece : std::filesystem::path(part))
        if (piece == "..") return true;
    return false;
}

engine::Camera* CameraAt(const char* path) {
    engine::Engine* engine = engine::Engine::TryCurrent();
    engine::SceneObject* object = engine ? engine->Find(path) : nullptr;
    return object ? object->GetComponent<engine::Camera>() : nullptr;
}

// Renders the camera into the target and puts its own target back afterwards.
void RenderInto(engine::Camera& camera, const std::shared_ptr<RenderTexture>& target) {
    engine::render::CameraRenderState& state = engine::render::CameraRenderState::Of(camera);
    // This copy shares ownership of the camera's own target, so the target stays alive while the
    // camera points elsewhere.
    std::shared_ptr<RenderTexture> own = state.targetTexture();
    state.SetTargetTexture(target);
    engine::render::Rendering::Render(camera);
    engine::render::CameraRenderState::Of(camera).SetTargetTexture(std::move(own));
}

}  // namespace

// What one share asked for, kept until its deferred half has run: two shares that
// overlap each finish with their own target, size and callback.
struct ScreenshotManager::ShareRequest {
    int width = 0, height = 0;              // after clamping
    int targetWidth = 0, targetHeight = 0;
    bool isMapCamera = false, isUICamera = false, isSave = false;
    ScriptFunctionRef callback;
    std::shared_ptr<RenderTexture> target;  // none for a refused size
    // Set when the deferred half starts. While it is false that half still needs the target, so
    // neither a newer share nor OnDestroy may release it.
    bool done = false;
};

void ScreenshotManager::SetLocalClock(LocalClock clock) { TheClock() = std::move(clock); }

void ScreenshotManager::Screenshot() {
    // The lambda holds a raw this, which is sound because the routine checks its own handle before
    // it calls back.
    StartCoroutine(ScreenShotTex([this](const std::shared_ptr<engine::Texture2D>& tex) { ScreenshotHandler(tex); }));
}

engine::Routine ScreenshotManager::ScreenShotTex(ScreenshotCallBack callBack) {
    // The manager can be destroyed while the routine waits for the end of the frame. The handle
    // reveals that afterwards, where a raw this would dangle.
    const engine::Handle<ScreenshotManager> self(this);
    co_yield engine::WaitForEndOfFrame{};
    if (!self) co_return;
    // Stored before the callback runs, because the callback is given the ScreenTexture member
    // itself. The capture before it is destroyed here.
    KeepScreenTexture(engine::render::ScreenCapture::CaptureAsTexture());
    if (callBack) callBack(ScreenTexture);
}

void ScreenshotManager::ScreenshotHandler(const std::shared_ptr<engine::Texture2D>& tex) {
    // Only the raw pointer goes into the argument; for a capture, ScreenTexture is what keeps the
    // texture alive during the call.
    const ScriptValue args[] = {"ScreenshotHandler", NativeObject::Of(tex.get())};
    varnelo::Lua::LuaFacade::CallMethod("CallScriptMethod", args);
}

std::string ScreenshotManager::ScreenShotFile(const std::string& fileName) {
    return engine::render::ScreenCapture::CaptureToFile(fileName);
}

std::string ScreenshotManager::GetCurTime() const {
    // One reading of the clock, so a stamp taken across a second's (or a day's) turn
    // cannot mix two moments. The parts stay unpadded (9:05:07 on 3 March gives
    // year + "339" + "57"), as the names of files saved so far are.
    const LocalTime t = TheClock() ? TheClock()() : SystemLocalTime();
    return std::to_string(t.year) + std::to_string(t.month) + std::to_string(t.day) + std::to_string(t.hour) +
           std::to_string(t.minute) + std::to_string(t.second);
}

void ScreenshotManager::SaveScreenshot(const std::string& subPath, const std::string& fileName) {
    // The shared pointer can outlive the engine's asset, so a non-null ScreenTexture is also
    // checked for being live before it is encoded.
    if (!ScreenTexture || !engine::IsLive(ScreenTexture.get())) {
        Debug::LogError("[ScreenshotManager] SaveScreenshot: there is no capture to save; take a Screenshot first");
        return;
    }
    const std::string persistent = Util::PathUtil::GetPersistentPath();
    // Everything before the first "Android" is taken as the shared storage root:
    // "/storage/emulated/0/Android/data/app/files" gives "/storage/emulated/0/".
    const size_t android = persistent.find("Android");
    if (android == std::string::npos) {
        Debug::LogErrorFormat("[ScreenshotManager] SaveScreenshot: the persistent data path \"{0}\" holds no "
                              "\"Android\" folder, so the shared storage is unknown; nothing is written",
                              persistent);
        return;
    }
    // subPath may name several nested folders as long as none is "..". fileName must be a single
    // component, since a "/" in it would turn the time stamp into part of a folder name.
    if (ClimbsOut(subPath) || fileName.empty() || fileName.find('/') != std::string::npos || fileName == "..") {
        Debug::LogErrorFormat("[ScreenshotManager] SaveScreenshot: \"{0}\" + \"{1}\" would leave the storage folder; "
                              "nothing is written",
                              subPath, fileName);
        return;
    }
    const std::vector<uint8_t> png = ScreenTexture->EncodeToPNG();
    // The root keeps its trailing "/" and every folder starts with one: the path holds a
    // doubled "/" after the root, as the files saved so far name it.
    const std::string root = persistent.substr(0, android);
    std::string folder;
    // The first existing folder wins, so subPath counts only on a device that has none of the
    // three.
    for (const char* gallery : kGalleryFolders)
        if (IsFolder(root + gallery)) {
            folder = root + gallery;
            break;
        }
    if (folder.empty() && IsFolder(root + subPath)) folder = root + subPath;
    // No candidate exists yet, so one is made: a Screenshots folder under DCIM or else under
    // Pictures if that parent is there, and the caller's subPath only when both parents are
    // missing.
    if (folder.empty()) {
        std::string sub = subPath;
        if (IsFolder(root + "/DCIM/")) {
            sub = "/DCIM/Screenshots/";
        } else if (IsFolder(root + "/Pictures/")) {
            sub = "/Pictures/Screenshots/";
        }
        folder = root + sub;
        std::error_code ec;
        // Missing parents are made too. A failure is logged, and the write below is still
        // attempted.
        std::filesystem::create_directories(folder, ec);
        if (ec) Debug::LogErrorFormat("[ScreenshotManager] SaveScreenshot: cannot make \"{0}\": {1}", folder, ec.message());
    }
    // With the root "/storage/emulated/0/", the Camera folder, 9:05:07 on 3 March 2024 and
    // "a.png", this gives "/storage/emulated/0//DCIM/Camera/202433957a.png".
    const std::string file = folder + GetCurTime() + fileName;
    // A failed write ends here, so the scanner is not asked to list a file that was not written.
    if (!FileManager::Instance()->WriteFile(file, png)) return;
    // The written file, so the gallery lists it (not the storage root).
    ScanFile({file});
}

void ScreenshotManager::ScanFile(const std::vector<std::string>& path) {
    // Every handle is released, whichever call fails.
    std::optional<android::JavaClass> player, scanner;
    android::JavaObject activity, connection;
    try {
        player.emplace(android::kPlayerClass);
        activity = android::JavaObject(android::AsObject(player->GetStatic("currentActivity")));
        connection = android::JavaObject::New(android::kMediaScannerClass, {activity.Raw(), nullptr});
        scanner.emplace(android::kMediaScannerClass);
        // The two nulls of Android's scanFile are the MIME types, which it then derives from the
        // file extensions, and the completion listener, so no result is reported back.
        scanner->CallStatic("scanFile", {activity.Raw(), android::Strings(path), nullptr, nullptr});
    } catch (const android::JavaException& e) {
        Debug::LogErrorFormat("[ScreenshotManager] the media scan failed: {0}", e.what());
    }
    connection.Dispose();
    activity.Dispose();
    // These are empty when an exception came before their construction, hence the tests.
    if (scanner) scanner->Dispose();
    if (player) player->Dispose();
}

// Cameras are looked up only while their handle is empty or its camera is gone, so later shares
// reuse them. One that is still missing is reported by RenderCut, not here.
void ScreenshotManager::FindCameras() {
    if (!mainCamera) mainCamera = CameraAt(kMapCameraPath);
    if (!mapUICamera) mapUICamera = CameraAt(kUICameraPath);
}

void ScreenshotManager::ShareScreenshot(int width, int height, bool isMapCamera, bool isUICamera, bool isSave,
                                        ScriptFunctionRef cb) {
    auto request = std::make_shared<ShareRequest>();
    request->callback = std::move(cb);
    request->isMapCamera = isMapCamera;
    request->isUICamera = isUICamera;
    request->isSave = isSave;
    FindCameras();
    if (width > 0 && height > 0) {
        const int screenWidth = engine::render::Screen::width(), screenHeight = engine::render::Screen::height();
        // The larger ratio is used so that both sides reach the reference size. A 1440 x 2960
        // screen gives max(0.75, 0.649) = 0.75 and a target of 1080 x 2220.
        const float s = std::max(float(kReferenceWidth) / float(screenWidth), float(kReferenceHeight) / float(screenHeight));
        request->targetWidth = static_cast<int>(float(screenWidth) * s);
        request->targetHeight = static_cast<int>(float(screenHeight) * s);
        // A request of the screen's size means the whole target; others only shrink to it.
        request->width = width == screenWidth ? request->targetWidth : std::min(width, request->targetWidth);
        // On that 2960-high screen a height of 2960 becomes 2220, 1000 stays 1000 and 2500 is cut
        // to 2220. The cut therefore never exceeds the target.
        request->height = height == screenHeight ? request->targetHeight : std::min(height, request->targetHeight);
        // The previous target goes back to the pool first, so this share may reuse it.
        if (latestShare_ && latestShare_->done) ReleaseTarget(latestShare_);
        request->target = RenderTexture::GetTemporary(request->targetWidth, request->targetHeight, 24);
        // An unfinished earlier share loses its place here but keeps its target; FinishShare
        // releases that target once it sees it is no longer the latest.
        latestShare_ = request;
        rt = request->target;
    } else {
        Debug::LogErrorFormat("[ScreenshotManager] ShareScreenshot: a size of {0} x {1} has nothing to cut; the "
                              "callback gets no picture",
                              width, height);
    }
    CoroutineManager* later = CoroutineManager::Instance();
    if (!later) {  // the application is quitting: nothing runs next frame
        // The script callback is not called on this path; only the target goes back.
        ReleaseTarget(request);
        return;
    }
    const engine::Handle<ScreenshotManager> self(this);
    // The lambda owns the request, so its target and callback last until the next frame even if a
    // newer share replaces latestShare_.
    later->PlayAfterFrames(1, [self, request] {
        if (ScreenshotManager* manager = self.Get()) {
            manager->FinishShare(request);
        } else if (request->target) {
            // With the manager gone there is no rt left to clear, so the target goes straight back
            // to the pool.
            RenderTexture::ReleaseTemporary(request->target);
        }
    });
}

void ScreenshotManager::FinishShare(const std::shared_ptr<ShareRequest>& request) {
    // Marked before the callback, so a script that starts another share from inside it can already
    // have this target released and reused.
    request->done = true;
    if (!request->target) {
        CallScript(request->callback, "", nullptr);
        return;
    }
    // Half of what is left over goes on each side: a 1080 x 1080 cut from a 1080 x 2220 target
    // starts at x 0, y 570. An odd remainder rounds down.
    const int x = (request->targetWidth - request->width) >> 1;
    const int y = (request->targetHeight - request->height) >> 1;
    std::shared_ptr<engine::Texture2D> texture =
        RenderCut(request->target, request->isMapCamera, request->isUICamera, x, y, request->width, request->height);
    // A newer share has taken over rt, so nothing else would return this target. It must come
    // after RenderCut, which reads from it.
    if (latestShare_ != request) ReleaseTarget(request);
    std::string path;
    if (request->isSave) {
        engine::Engine* engine = engine::Engine::TryCurrent();
        const std::string cache = engine ? engine->application().temporaryCachePath : std::string();
        // Without a cache folder, or after a failed write, path stays "" but the script still
        // receives the texture.
        if (cache.empty()) {
            Debug::LogError("[ScreenshotManager] ShareScreenshot: there is no temporary-cache folder; the picture is not saved");
        } else if (FileManager::Instance()->WriteFile(cache + kShareFileName, texture->EncodeToPNG())) {
            path = cache + kShareFileName;
        }
    }
    // Keeping the texture destroys the previous share's picture, so scripts must be done with that
    // one before this callback arrives.
    KeepShareTexture(texture);
    CallScript(request->callback, path, NativeObject::Of(texture.get()));
}

std::shared_ptr<engine::Texture2D> ScreenshotManager::RenderCut(const std::shared_ptr<RenderTexture>& target, bool map,
                                                                bool ui, int x, int y, int width, int height) {
    target->DiscardContents();
    // A target from the pool holds an older picture: start from a cleared one, so a
    // share of the UI alone shows only the UI.
    std::fill(target->pixels().begin(), target->pixels().end(), uint8_t{0});
    // The order matters: the map is drawn first and the UI over it. A missing camera is logged and
    // the other one is still drawn.
    for (auto [wanted, camera, path] : {std::tuple{map, mainCamera, kMapCameraPath}, std::tuple{ui, mapUICamera, kUICameraPath}}) {
        if (!wanted) continue;
        if (camera) {
            RenderInto(*camera, target);
        } else {
            Debug::LogErrorFormat("[ScreenshotManager] there is no camera at \"{0}\"; the picture leaves it out", path);
        }
    }
    auto texture = std::make_shared<engine::Texture2D>("Screenshot", width, height, engine::TextureFormat::RGBA32, false);
    // ReadPixels takes no source argument and reads the active target, so ours is made active for
    // the read and the former one is put back.
    RenderTexture* previous = RenderTexture::active();
    RenderTexture::SetActive(target.get());
    engine::render::Graphics::ReadPixels(*texture, engine::Rect{float(x), float(y), float(width), float(height)}, 0, 0);
    RenderTexture::SetActive(previous);
    texture->Apply(false, false);
    return texture;
}

// Clearing the request's target makes a second call harmless. rt is emptied only if it still shows
// this target, so a newer share's stays in place.
void ScreenshotManager::ReleaseTarget(const std::shared_ptr<ShareRequest>& request) {
    if (!request->target) return;
    if (rt == request->target) rt = nullptr;
    RenderTexture::ReleaseTemporary(request->target);
    request->target = nullptr;
}

void ScreenshotManager::KeepScreenTexture(std::shared_ptr<engine::Texture2D> texture) {
    // Storing the same texture again must not destroy it, hence the comparison.
    if (ScreenTexture && ScreenTexture != texture) engine::DestroyAsset(ScreenTexture);
    ScreenTexture = std::move(texture);
}

void ScreenshotManager::KeepShareTexture(std::shared_ptr<engine::Texture2D> texture) {
    if (shareTexture_ && shareTexture_ != texture) engine::DestroyAsset(shareTexture_);
    shareTexture_ = std::move(texture);
}

void ScreenshotManager::SavePhoto(const std::string&, const std::string&) {}

void ScreenshotManager::SetOrientation(engine::ScreenOrientation type) { engine::ScreenRotation::SetOrientation(type); }

void ScreenshotManager::SetOrientationPortrait() { SetOrientation(engine::ScreenOrientation::Portrait); }

void ScreenshotManager::SetAutoOrientation(bool isLeft, bool isRight, bool isPortrait, bool isPortraitDown) {
    SetOrientation(engine::ScreenOrientation::AutoRotation);
    engine::ScreenRotation::SetAutorotateToLandscapeLeft(isLeft);
    engine::ScreenRotation::SetAutorotateToLandscapeRight(isRight);
    engine::ScreenRotation::SetAutorotateToPortrait(isPortrait);
    engine::ScreenRotation::SetAutorotateToPortraitUpsideDown(isPortraitDown);
}

void ScreenshotManager::OnDestroy() {
    // A share still waiting keeps its target; its deferred lambda finds the manager gone and
    // releases it.
    if (latestShare_ && latestShare_->done) ReleaseTarget(latestShare_);
    SingletonManager<ScreenshotManager>::OnDestroy();
}

}  // namespace BX
