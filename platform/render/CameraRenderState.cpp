/*
 * Keeps render settings for each camera in one map keyed by instance id, outside the camera
 * component itself. Of finds an entry or creates it with defaults, and DropDestroyed later erases
 * those whose camera handle has become null. Within an entry, colourTarget decides between buffer
 * and texture, and the pixel size follows that choice.
 */
#include "platform/render/CameraRenderState.h"

#include <algorithm>
#include <unordered_map>

#include "platform/render/Screen.h"

namespace engine::render {
namespace {

struct Entry {
    Handle<Camera> camera;
    CameraRenderState state;
};

// By instance id, which the engine never reuses; node-based, so a reference stays
// valid while other cameras come and go.
std::unordered_map<int, Entry>& States() {
    // Allocated once and not deleted, so the map stays usable while other static objects are being
    // destroyed at exit.
    static auto& states = *new std::unordered_map<int, Entry>;
    return states;
}

}  // namespace

CameraRenderState& CameraRenderState::Of(const Camera& camera) {
    auto& states = States();
    auto it = states.find(camera.GetInstanceID());
    // Even a read through a const camera creates the entry; the const_cast is there only to build
    // the handle.
    if (it == states.end())
        it = states.emplace(camera.GetInstanceID(), Entry{Handle<Camera>(const_cast<Camera*>(&camera)), {}}).first;
    return it->second.state;
}

void CameraRenderState::DropDestroyed() {
    std::erase_if(States(), [](const auto& e) { return e.second.camera == nullptr; });
}

void CameraRenderState::SetTargetTexture(std::shared_ptr<RenderTexture> texture) {
    targetTexture_ = std::move(texture);
    colourBuffer_.reset();
    depthBuffer_.reset();
}

void CameraRenderState::SetTargetBuffers(std::shared_ptr<RenderTexture> colour, std::shared_ptr<RenderTexture> depth) {
    // A null colour makes colourTarget fall back to the target texture, even when a depth buffer
    // is given.
    colourBuffer_ = std::move(colour);
    depthBuffer_ = std::move(depth);
}

const std::shared_ptr<RenderTexture>& CameraRenderState::colourTarget() const {
    return colourBuffer_ ? colourBuffer_ : targetTexture_;
}

int CameraRenderState::pixelWidth() const { return colourTarget() ? colourTarget()->width() : Screen::width(); }
int CameraRenderState::pixelHeight() const { return colourTarget() ? colourTarget()->height() : Screen::height(); }

void CameraRenderState::AddCommandBuffer(CameraEvent event, std::shared_ptr<CommandBuffer> buffer) {
    if (!buffer) return;
    (event == CameraEvent::AfterSkybox ? afterSkybox_ : afterOpaque_).push_back(std::move(buffer));
}

void CameraRenderState::RemoveCommandBuffer(CameraEvent event, const std::shared_ptr<CommandBuffer>& buffer) {
    auto& list = event == CameraEvent::AfterSkybox ? afterSkybox_ : afterOpaque_;
    // Matches by pointer, so a different buffer with the same commands stays.
    std::erase(list, buffer);
}

const std::vector<std::shared_ptr<CommandBuffer>>& CameraRenderState::commandBuffers(CameraEvent event) const {
    return event == CameraEvent::AfterSkybox ? afterSkybox_ : afterOpaque_;
}

}  // namespace engine::render
