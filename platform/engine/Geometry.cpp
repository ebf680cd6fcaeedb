/*
 * Intersects rays with planes by solving Dot(normal, origin + t * direction) + distance = 0 for t;
 * unit directions make t a length.
 */
#include "platform/engine/Geometry.h"

#include <cmath>

#include "platform/engine/Orientation.h"

namespace engine {

Ray::Ray(Vector3 o, Vector3 d) : origin(o), direction(Normalize(d)) {}

Plane::Plane(Vector3 n, Vector3 point) : normal(Normalize(n)), distance(-Vector3::Dot(normal, point)) {}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    const float along = Vector3::Dot(ray.direction, normal);
    const float from = -Vector3::Dot(ray.origin, normal) - distance;
    // Parallel within the engine's tolerance: no meeting point.
    if (std::fabs(along) < 1e-6f) {
        enter = 0;
        return false;
    }
    // A ray from (0, 5, 0) pointing straight down at the default plane gives -5 / -1 = 5.
    enter = from / along;
    return enter > 0;
}

}  // namespace engine
