/*
 * Draws queued scene objects once off screen, then puts back the active flag and position saved
 * for them. Awake publishes the loader in a static pointer which the static entry points go
 * through, so objects queued before it are ignored. The render texture is made at the first render
 * and kept until OnDestroy.
 */
#include "content/resources/ResourceGPULoader.h"

#include <utility>

namespace BX::Resource {

namespace {

// The static is built on the first call, so a device can be set before a loader exists.
std::shared_ptr<IGpuWarmupDevice>& DeviceForNewLoaders() {
    static std::shared_ptr<IGpuWarmupDevice> device;
    return device;
}

}  // namespace

RenderTextureId HeadlessGpuWarmupDevice::GetTemporary(int width, int height, int depthBits) {
    lastWidth = width;
    lastHeight = height;
    lastDepthBits = depthBits;
    // Ids count up from 1 and are not reused, which keeps 0 free to mean no texture.
    const RenderTextureId id = next_++;
    temporaries.insert(id);
    return id;
}

void ResourceGPULoader::SetDeviceForNewLoaders(std::shared_ptr<IGpuWarmupDevice> device) {
    DeviceForNewLoaders() = std::move(device);
}

void ResourceGPULoader::Awake() {
    s_Instance = this;
    m_bLoadingFinish = false;
    device_ = DeviceForNewLoaders();
    if (!device_) device_ = std::make_shared<HeadlessGpuWarmupDevice>();
    device_->SetCameraEnabled(false);
}

void ResourceGPULoader::OnDestroy() {
    if (m_RenderTexture != 0) {
        // The texture is taken out of use as the active one before it is released, so the device
        // is not left pointing at it.
        if (device_->ActiveRenderTexture() == m_RenderTexture) device_->SetActiveRenderTexture(0);
        device_->ReleaseTemporary(m_RenderTexture);
        m_RenderTexture = 0;
    }
    // A later loader's Awake may have taken the pointer over; that one must stay registered.
    if (s_Instance == this) s_Instance = nullptr;
}

void ResourceGPULoader::PreLoadObject(engine::SceneObject* obj) {
    if (!s_Instance || !obj || s_Instance->m_bLoadingFinish) return;
    s_Instance->m_ListObjects.emplace_back(obj);
}

void ResourceGPULoader::PreLoadObjects() {
    ResourceGPULoader* loader = s_Instance;
    if (!loader) return;
    loader->WarmUp();
    engine::Destroy(loader->sceneObject());
}

RenderTextureId ResourceGPULoader::Texture() {
    if (m_RenderTexture == 0) m_RenderTexture = device_->GetTemporary(kTextureSize, kTextureSize, kDepthBits);
    return m_RenderTexture;
}

void ResourceGPULoader::RenderOnce() {
    const RenderTextureId texture = Texture();
    device_->SetCameraTarget(texture);
    device_->SetCameraEnabled(true);
    device_->Render();
    device_->SetActiveRenderTexture(texture);
    device_->SetCameraTarget(0);
    device_->SetActiveRenderTexture(0);
    device_->SetCameraEnabled(false);
}

void ResourceGPULoader::WarmUp() {
    // Objects destroyed since they were queued are passed over. Activating one runs its
    // components, which may destroy others (queued or not yet restored): held by handle.
    std::vector<std::pair<engine::Handle<engine::SceneObject>, ObjState>> saved;
    saved.reserve(m_ListObjects.size());
    for (size_t i = 0; i < m_ListObjects.size(); ++i) {  // they may queue more meanwhile
        // The handle is copied and the loop goes by index because activation may queue objects,
        // and growing the vector would invalidate iterators and references into it.
        const engine::Handle<engine::SceneObject> handle = m_ListObjects[i];
        engine::SceneObject* obj = handle.Get();
        if (!obj) continue;
        saved.push_back({handle, ObjState{obj->activeSelf(), obj->transform().position()}});
        obj->SetActive(true);
        // Activation may have destroyed the object, which leaves obj dangling, so the handle is
        // asked again before the pointer is used.
        if (!handle.Get()) continue;
        obj->transform().SetPosition(engine::Vector3::zero());
    }
    RenderOnce();
    for (auto& [handle, state] : saved) {
        engine::SceneObject* obj = handle.Get();
        if (!obj) continue;
        obj->SetActive(state.bActive);
        if (!handle.Get()) continue;
        obj->transform().SetPosition(state.Position);
    }
    m_ListObjects.clear();
    m_bLoadingFinish = true;
}

void ResourceGPULoader::SnapshotObject(engine::SceneObject* obj) {
    if (!obj) return;
    const engine::Vector3 target = obj->transform().position();
    // For an object at (3, 2, 1) the camera goes to (3, 2.5, 1).
    transform().SetPosition(target + engine::Vector3(0, 0.5f, 0));
    // Straight down at the object: forward (0, 0, 1) turned onto (0, -1, 0).
    transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
    RenderOnce();
}

}  // namespace BX::Resource
