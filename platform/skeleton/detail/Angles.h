#pragma once
// Degrees as the skeleton runtime turns bones by them.
#include <cmath>

namespace skeleton::detail {

constexpr float kDegRad = 3.14159265358979f / 180.0f;
constexpr float kRadDeg = 180.0f / 3.14159265358979f;

// An angle brought into [-180, 180): the short way round.
inline float WrapDegrees(float degrees) {
    degrees = std::fmod(degrees + 180.0f, 360.0f);
    return (degrees < 0 ? degrees + 360.0f : degrees) - 180.0f;
}

}  // namespace skeleton::detail
