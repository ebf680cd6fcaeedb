#pragma once
// Rays and planes in world space (single precision, like the engine's).
#include "platform/engine/Math.h"

namespace engine {

// A half-line from an origin along a unit direction.
struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length (zero when made from a zero direction)

    Ray() = default;
    // The direction is normalised.
    Ray(Vector3 origin, Vector3 direction);
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The points p with Dot(normal, p) + distance == 0.
struct Plane {
    Vector3 normal{0, 1, 0};  // unit length
    float distance = 0;

    Plane() = default;
    // The plane through `point` with the given normal (normalised).
    Plane(Vector3 normal, Vector3 point);

    // Signed distance of the point from the plane, positive on the normal's side.
    float GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(normal, point) + distance; }

    // Where the ray's line meets the plane: `enter` is the distance along the ray, negative
    // when the plane lies behind the origin. True only for a meeting in front of the origin.
    // A ray parallel to the plane gives false and an `enter` of 0 (its origin).
    bool Raycast(const Ray& ray, float& enter) const;
};

}  // namespace engine
