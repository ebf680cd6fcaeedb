/*
 * Maps unit directions to texture coordinates and back, and measures texels on the sphere, with
 * pure functions that share no state.
 */
#include "presentation/math/CoordinatesUtil.h"

#include <algorithm>
#include <cmath>

namespace BX::Math {

engine::Vector2 CoordinatesUtil::CartesianToLatLongTexcoord(engine::Vector3 p) {
    // Straight along +x, atan2 gives half of kPi, so u is 0.75.
    const float u = (std::atan2(p.x, -p.z) / kPi + 1.0f) * 0.5f;
    // A direction normalised in single precision can come out at 1.0000001; acos of it
    // would be NaN.
    const float v = std::acos(std::clamp(p.y, -1.0f, 1.0f)) / kPi;
    return {u, v};
}

engine::Vector3 CoordinatesUtil::LatLongTexcoordToCartesian(engine::Vector2 uv) {
    const float theta = uv.y * kPi;
    const float phi = (2.0f * uv.x - 1.0f) * kPi;
    const float s = std::sin(theta);
    return {s * std::sin(phi), std::cos(theta), -s * std::cos(phi)};
}

float CoordinatesUtil::LatLongTexelArea(engine::Vector2 uv0, engine::Vector2 uv1) {
    const float dPhi = std::fabs((2.0f * uv1.x - 1.0f) * kPi - (2.0f * uv0.x - 1.0f) * kPi);
    // This sine equals minus the cosine of the polar angle; the full map gives 2 * kPi * 2 = 4 *
    // kPi.
    const float dCos = std::fabs(std::sin((uv1.y - 0.5f) * kPi) - std::sin((uv0.y - 0.5f) * kPi));
    return dPhi * dCos;
}

}  // namespace BX::Math
