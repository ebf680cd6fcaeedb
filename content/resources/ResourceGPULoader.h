#pragma once
// BX::Resource::ResourceGPULoader: a component that warms queued scene objects up on the
// graphics processor by rendering them once, at the origin and active, into a 16 x 16
// off-screen texture with the camera on its own scene object. PreLoadObjects() runs the
// warm-up once and removes the loader's object; later objects are ignored. Nothing in the
// client queues objects or runs it; scripts do not see it. Main thread only.
//
// The headless engine has no graphics processor and its camera holds no render target,
// so the camera and render-texture calls go through IGpuWarmupDevice. A port to a real
// engine binds them to its camera and temporary render textures; the default,
// HeadlessGpuWarmupDevice, keeps the state those calls change (camera switch and target,
// active texture, temporaries outstanding, renders) so the sequence can be checked.
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace BX::Resource {

using RenderTextureId = int;  // 0: none

class IGpuWarmupDevice {
public:
    virtual ~IGpuWarmupDevice() = default;
    // The camera on the loader's own scene object.
    virtual void SetCameraEnabled(bool enabled) = 0;
    virtual void SetCameraTarget(RenderTextureId target) = 0;
    // The camera renders once into its target.
    virtual void Render() = 0;
    // A temporary render texture (width x height pixels, depthBits of depth buffer).
    virtual RenderTextureId GetTemporary(int width, int height, int depthBits) = 0;
    virtual void ReleaseTemporary(RenderTextureId texture) = 0;
    virtual RenderTextureId ActiveRenderTexture() const = 0;
    virtual void SetActiveRenderTexture(RenderTextureId texture) = 0;
};

class HeadlessGpuWarmupDevice : public IGpuWarmupDevice {
public:
    void SetCameraEnabled(bool enabled) override { cameraEnabled = enabled; }
    void SetCameraTarget(RenderTextureId target) override { cameraTarget = target; }
    void Render() override {
        ++renders;
        if (onRender) onRender();
    }
    RenderTextureId GetTemporary(int width, int height, int depthBits) override;
    void ReleaseTemporary(RenderTextureId texture) override { temporaries.erase(texture); }
    RenderTextureId ActiveRenderTexture() const override { return activeTexture; }
    void SetActiveRenderTexture(RenderTextureId texture) override { activeTexture = texture; }

    bool cameraEnabled = true;
    RenderTextureId cameraTarget = 0;
    RenderTextureId activeTexture = 0;
    int renders = 0;
    std::set<RenderTextureId> temporaries;  // handed out, not released
    int lastWidth = 0, lastHeight = 0, lastDepthBits = 0;
    // Called inside each Render (tests look at the scene as it is drawn).
    std::function<void()> onRender;

private:
    RenderTextureId next_ = 1;
};

class ResourceGPULoader : public engine::Component {
public:
    static constexpr int kTextureSize = 16;
    static constexpr int kDepthBits = 16;

    // Queues obj for the warm-up; ignored without a loader, for null, or once it ran.
    static void PreLoadObject(engine::SceneObject* obj);
    // Runs the warm-up on the loader, then destroys the loader's scene object.
    static void PreLoadObjects();
    static ResourceGPULoader* Instance() { return s_Instance; }

    // The device new loaders take (null: a new HeadlessGpuWarmupDevice each).
    static void SetDeviceForNewLoaders(std::shared_ptr<IGpuWarmupDevice> device);

    // Places the camera 0.5 above obj, looking down at it, and renders once.
    void SnapshotObject(engine::SceneObject* obj);

    bool LoadingFinished() const { return m_bLoadingFinish; }
    size_t QueuedCount() const { return m_ListObjects.size(); }
    IGpuWarmupDevice& device() const { return *device_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct ObjState {
        bool bActive;
        engine::Vector3 Position;
    };
    void WarmUp();
    RenderTextureId Texture();
    void RenderOnce();

    static inline ResourceGPULoader* s_Instance = nullptr;
    std::shared_ptr<IGpuWarmupDevice> device_;
    RenderTextureId m_RenderTexture = 0;
    bool m_bLoadingFinish = false;
    std::vector<engine::Handle<engine::SceneObject>> m_ListObjects;
};

}  // namespace BX::Resource
