#pragma once
// BX::Util::GeometryUtil: side-of-line and point-in-triangle tests in the plane, in
// single precision. Points on the line or on an edge count as on the same side / inside.
#include "platform/engine/Math.h"

namespace BX::Util {

class GeometryUtil {
public:
    using Vector2 = engine::Vector2;

    static float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

    // Whether p1 and p2 lie on the same side of the line through a and b, or one of
    // them on it.
    static bool SameSide(Vector2 a, Vector2 b, Vector2 p1, Vector2 p2) {
        const Vector2 d = b - a;
        return Cross(d, p1 - a) * Cross(d, p2 - a) >= 0;
    }

    static bool PointInTriangle(Vector2 a, Vector2 b, Vector2 c, Vector2 p) {
        return SameSide(a, b, c, p) && SameSide(a, c, b, p) && SameSide(b, c, a, p);
    }
};

}  // namespace BX::Util
