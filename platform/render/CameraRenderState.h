#pragma once
// What a camera renders into and how, kept beside the engine's camera component: its
// target texture (none: the screen), target buffers that override it, the clear, and
// the command buffers at its events. Made on first use of a camera and dropped by the
// frame pass once the camera is destroyed; reach it through Of() each time rather than
// keeping the reference across frames. Main thread only.
#include <memory>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Math.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/RenderTexture.h"

namespace engine::render {

// How a camera starts its picture. There is no sky headless: a skybox clear fills the
// background colour, as a solid-colour clear does; Depth and Nothing keep the colours.
enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class CameraRenderState {
public:
    static CameraRenderState& Of(const Camera& camera);
    // Forgets the state of destroyed cameras (the frame pass calls it).
    static void DropDestroyed();

    const std::shared_ptr<RenderTexture>& targetTexture() const { return targetTexture_; }
    // Setting the target texture also drops target buffers set before.
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture);
    // Draws go to `colour` (depth is kept for the passes that read it) until the next
    // SetTargetTexture; targetTexture() is not changed by this.
    void SetTargetBuffers(std::shared_ptr<RenderTexture> colour, std::shared_ptr<RenderTexture> depth);
    // What the camera draws into now: the colour buffer, else the target texture;
    // nullptr for the screen.
    const std::shared_ptr<RenderTexture>& colourTarget() const;
    const std::shared_ptr<RenderTexture>& depthTarget() const { return depthBuffer_; }
    // The size of what it draws into.
    int pixelWidth() const;
    int pixelHeight() const;

    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};

    void AddCommandBuffer(CameraEvent event, std::shared_ptr<CommandBuffer> buffer);
    // Removes every installation of that buffer at the event.
    void RemoveCommandBuffer(CameraEvent event, const std::shared_ptr<CommandBuffer>& buffer);
    const std::vector<std::shared_ptr<CommandBuffer>>& commandBuffers(CameraEvent event) const;

private:
    std::shared_ptr<RenderTexture> targetTexture_, colourBuffer_, depthBuffer_;
    std::vector<std::shared_ptr<CommandBuffer>> afterOpaque_, afterSkybox_;
};

}  // namespace engine::render
