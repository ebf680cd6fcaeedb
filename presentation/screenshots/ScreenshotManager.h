#pragma once
// BX::ScreenshotManager, visible to scripts: a full-screen capture handed to the scripts
// at the end of the frame, saving that capture into the device's gallery, a share
// capture of the map and UI cameras cut to a centred rectangle, and the screen's
// orientation switches. A component singleton on "SingletonManagers". Main thread only.
//
// Lifetimes: `ScreenTexture` holds the latest full-screen capture and the latest share
// texture is kept for the scripts; each lives until the next one of its kind replaces
// it, which destroys it (copy one to keep it longer). A share's render target is its
// own until its deferred half has run; the latest one stays in `rt` until the next
// share replaces it, and then goes back to the renderer's pool.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/singleton/SingletonManager.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ScreenOrientation.h"
#include "platform/render/RenderTexture.h"
#include "platform/script/ScriptFunction.h"

namespace BX {

using ScreenshotCallBack = std::function<void(const std::shared_ptr<engine::Texture2D>&)>;

class ScreenshotManager final : public SingletonManager<ScreenshotManager> {
public:
    // A share's target covers at least this size with the screen's aspect.
    static constexpr int kReferenceWidth = 1080;
    static constexpr int kReferenceHeight = 1920;
    static constexpr const char* kMapCameraPath = "Cameras/MapCamera";
    static constexpr const char* kUICameraPath = "Cameras/UICamera";
    static constexpr const char* kShareFileName = "/share.png";

    // The local date and time a file name is stamped with.
    struct LocalTime {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    };
    using LocalClock = std::function<LocalTime()>;
    // Replaces the system's local clock (tests); nullptr restores it.
    static void SetLocalClock(LocalClock clock);

    // Starts the capture routine with ScreenshotHandler as its callback.
    void Screenshot();
    // The capture routine: waits for the end of the frame, captures the screen into a new
    // texture, keeps it in ScreenTexture and calls callBack with it (when set).
    engine::Routine ScreenShotTex(ScreenshotCallBack callBack = nullptr);
    // Hands the texture to the scripts: the bridge call "CallScriptMethod"
    // ("ScreenshotHandler", tex); nothing before the bridge is bound.
    void ScreenshotHandler(const std::shared_ptr<engine::Texture2D>& tex);
    // The engine's capture of the screen into a file of that name, relative to the
    // persistent data folder; the full path written or "" (logged).
    std::string ScreenShotFile(const std::string& fileName);
    // Writes ScreenTexture as PNG into the first gallery folder that exists (or makes
    // root + subPath), named time stamp + fileName, and asks the media scanner to list
    // it. Without a capture, or a persistent data path holding "Android", or with a
    // subPath or fileName that would leave the storage root, nothing is written (logged).
    void SaveScreenshot(const std::string& subPath, const std::string& fileName);
    // Renders the map camera and/or the UI camera (the UI over the map) into a target of
    // the reference resolution one frame later, cuts the centred width x height, writes
    // it to the temporary-cache folder + "/share.png" when isSave, and calls cb with
    // (path, texture); path is "" when not saved. A width or height of 0 or less calls
    // back with ("", nil) one frame later.
    void ShareScreenshot(int width, int height, bool isMapCamera, bool isUICamera, bool isSave, ScriptFunctionRef cb);
    // Does nothing.
    void SavePhoto(const std::string& subPath, const std::string& fileName);

    void SetOrientation(engine::ScreenOrientation type);
    // Portrait (1).
    void SetOrientationPortrait();
    // Automatic rotation (5), then the four directions it may turn to, in this order.
    void SetAutoOrientation(bool isLeft, bool isRight, bool isPortrait, bool isPortraitDown);

    // Internal: the time stamp of file names. The local clock is read once.
    std::string GetCurTime() const;
    // Internal: asks the media scanner to list the files.
    void ScanFile(const std::vector<std::string>& path);

    const std::shared_ptr<engine::Texture2D>& screenTexture() const { return ScreenTexture; }
    const std::shared_ptr<engine::render::RenderTexture>& renderTarget() const { return rt; }
    const std::shared_ptr<engine::Texture2D>& shareTexture() const { return shareTexture_; }

protected:
    void OnDestroy() override;

private:
    struct ShareRequest;

    void FindCameras();
    void FinishShare(const std::shared_ptr<ShareRequest>& request);
    void ReleaseTarget(const std::shared_ptr<ShareRequest>& request);
    // Renders the cameras that are set and asked for into the target, over a cleared
    // picture, and reads the rectangle back into a new uploaded RGBA32 texture.
    std::shared_ptr<engine::Texture2D> RenderCut(const std::shared_ptr<engine::render::RenderTexture>& target, bool map,
                                                 bool ui, int x, int y, int width, int height);
    void KeepScreenTexture(std::shared_ptr<engine::Texture2D> texture);
    void KeepShareTexture(std::shared_ptr<engine::Texture2D> texture);

    engine::Handle<engine::Camera> mainCamera;
    engine::Handle<engine::Camera> mapUICamera;
    std::shared_ptr<engine::render::RenderTexture> rt;
    std::shared_ptr<engine::Texture2D> ScreenTexture;
    // The request whose target rt holds.
    std::shared_ptr<ShareRequest> latestShare_;
    std::shared_ptr<engine::Texture2D> shareTexture_;
};

}  // namespace BX
