/*
 * Projects a world point using the pixel size the camera's render state reports at the call, so a
 * new target counts immediately.
 */
#include "platform/render/CameraProjection.h"

#include "platform/render/CameraRenderState.h"
#include "platform/render/detail/Projection.h"

namespace engine::render {

Vector3 WorldToScreenPoint(const Camera& camera, Vector3 world) {
    const CameraRenderState& state = CameraRenderState::Of(camera);
    return detail::Projection(camera, state.pixelWidth(), state.pixelHeight()).ScreenPoint(world);
}

}  // namespace engine::render
