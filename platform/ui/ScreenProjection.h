#pragma once
// Screen space and the cameras' projection onto it, as the UI and the input code see
// them. Screen points are pixels with the origin at the bottom left. Every camera
// projects orthographically from its position and rotation, half the screen's height
// spanning its orthographicSize in world units (the renderer draws the same way); the
// screen's z is the distance in front of the camera. Without a camera a screen point is
// a world point with z 0 (a screen-space overlay canvas lives in pixel space).
// Main thread only.
#include "platform/engine/Camera.h"
#include "platform/engine/Math.h"

namespace ui {

// The screen's size in pixels (the renderer's screen: engine::render::Screen, which the
// host or a test sizes with SetResolution).
engine::Vector2 ScreenSize();

struct Ray {
    engine::Vector3 origin;
    engine::Vector3 direction;  // unit length
    engine::Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class ScreenProjection {
public:
    // (x, y) in pixels, z the distance in front of the camera.
    static engine::Vector3 WorldToScreenPoint(const engine::Camera* camera, engine::Vector3 world);
    // The world point at screen (x, y) and distance z in front of the camera.
    static engine::Vector3 ScreenToWorldPoint(const engine::Camera* camera, engine::Vector3 screen);
    // The ray through a screen point: from the camera's plane along its forward axis; without
    // a camera from (x, y, -1000) along +z.
    static Ray ScreenPointToRay(const engine::Camera* camera, engine::Vector2 screen);
};

}  // namespace ui
