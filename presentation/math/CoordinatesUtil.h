#pragma once
// BX::Math::CoordinatesUtil: unit directions and latitude-longitude texture coordinates.
// u runs round the vertical axis (0.5 looks down -z), v from the top (0, +y) to the
// bottom (1, -y).
#include "platform/engine/Math.h"

namespace BX::Math {

class CoordinatesUtil {
public:
    static constexpr float kPi = 3.1415927f;

    // (u, v) of a unit direction; a y just outside -1..1 (rounding) counts as -1 or 1.
    static engine::Vector2 CartesianToLatLongTexcoord(engine::Vector3 p);
    static engine::Vector3 LatLongTexcoordToCartesian(engine::Vector2 uv);
    // The solid angle (steradians) of the texel rectangle between uv0 and uv1.
    static float LatLongTexelArea(engine::Vector2 uv0, engine::Vector2 uv1);
};

}  // namespace BX::Math
