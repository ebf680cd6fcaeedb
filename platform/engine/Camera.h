#pragma once
// A camera as the scene knows it: headless, it keeps what scripts and the boot read and
// set (depth, culling mask, orthographic size) and projects between the world and the
// screen. The object tree type is "Camera".
#include <cstdint>

#include "platform/engine/Geometry.h"
#include "platform/engine/SceneObject.h"

namespace engine {

class Camera : public Component {
public:
    // The first enabled camera on an active object tagged "MainCamera"; nullptr when
    // there is none (CameraMain.cpp).
    static Camera* main();

    float depth = 0;
    uint32_t cullingMask = 0xffffffffu;
    bool orthographic = true;
    float orthographicSize = 5;

    // ---- projection (CameraProjection.cpp) ----
    // The camera projects orthographically from its world position and rotation over the
    // whole screen (engine::Screen): half the screen's height spans orthographicSize world
    // units, the width follows the screen's aspect. Viewport points run 0..1 from the
    // bottom left, screen points are pixels; the z of both is the distance in front of
    // the camera along its forward axis. The transform's scale plays no part.
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;

    // Screen width / height.
    float aspect() const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // The ray through a point, starting on the near plane and running along the camera's
    // forward axis.
    Ray ViewportPointToRay(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;
};

}  // namespace engine
