#pragma once
// A camera's orthographic projection onto what it draws into: half the target's height
// spans orthographicSize world units, the camera's position is the target's centre, and
// its rotation turns the world into its view (z: the distance in front of it).
#include "platform/engine/Camera.h"
#include "platform/engine/Math.h"

namespace engine::render::detail {

struct Projection {
    Vector3 position;
    Quaternion inverseRotation;
    float pixelsPerUnit = 0, halfWidth = 0, halfHeight = 0;

    Projection() = default;
    Projection(const Camera& camera, int targetWidth, int targetHeight)
        : position(camera.transform().position()),
          inverseRotation(camera.transform().rotation().Inverse()),
          pixelsPerUnit(
              camera.orthographicSize > 0 ? static_cast<float>(targetHeight) / (2.0f * camera.orthographicSize) : 0.0f),
          halfWidth(static_cast<float>(targetWidth) * 0.5f),
          halfHeight(static_cast<float>(targetHeight) * 0.5f) {}

    Vector2 Point(Vector3 world) const {
        const Vector3 v = inverseRotation * (world - position);
        return {v.x * pixelsPerUnit + halfWidth, v.y * pixelsPerUnit + halfHeight};
    }
    // With the distance in front of the camera as z.
    Vector3 ScreenPoint(Vector3 world) const {
        const Vector3 v = inverseRotation * (world - position);
        return {v.x * pixelsPerUnit + halfWidth, v.y * pixelsPerUnit + halfHeight, v.z};
    }
    Vector2 Vector(Vector3 world) const {
        const Vector3 v = inverseRotation * world;
        return {v.x * pixelsPerUnit, v.y * pixelsPerUnit};
    }
};

}  // namespace engine::render::detail
