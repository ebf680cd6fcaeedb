#pragma once
// Where a camera shows a world point: pixels of what it draws into (its target texture,
// else the screen), origin at the bottom left, and the distance in front of the camera
// as z; the projection the cameras draw with (orthographic, half the target's height
// spanning orthographicSize world units). A camera whose orthographicSize is not
// positive maps every point to the target's centre. Main thread only.
#include "platform/engine/Camera.h"
#include "platform/engine/Math.h"

namespace engine::render {

Vector3 WorldToScreenPoint(const Camera& camera, Vector3 world);

}  // namespace engine::render
