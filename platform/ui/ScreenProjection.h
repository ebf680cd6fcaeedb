#pragma once
// Screen space and the cameras' projection onto it, as the UI and the input code see
// them: the engine camera's own projection (engine::Camera, CameraProjection.cpp), plus
// the case of no camera, where a screen point is a world point with z 0 (a screen-space
// overlay canvas lives in pixel space). Main thread only.
#include "platform/engine/Camera.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Math.h"

namespace ui {

// The screen's size in pixels (engine::Screen, which the host or a test sizes, also
// through the renderer's engine::render::Screen).
engine::Vector2 ScreenSize();

using Ray = engine::Ray;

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
