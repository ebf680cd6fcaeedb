#include "platform/engine/EulerAngles.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kRadToDeg = 57.2957795130823f;

float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    return r >= 360.0f ? 0.0f : r;
}

}  // namespace

Vector3 ToEulerAngles(Quaternion q) {
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (n == 0) return {};
    const float x = q.x / n, y = q.y / n, z = q.z / n, w = q.w / n;
    // Rows of R = Ry * Rx * Rz: R12 = -sin(ax), R02 = cos(ax) sin(ay), R22 = cos(ax) cos(ay),
    // R10 = cos(ax) sin(az), R11 = cos(ax) cos(az).
    const float sinX = std::clamp(2.0f * (w * x - y * z), -1.0f, 1.0f);
    float ax, ay, az;
    if (std::fabs(sinX) > 0.99999f) {
        ax = std::copysign(90.0f, sinX);
        ay = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
        az = 0;
    } else {
        ax = std::asin(sinX) * kRadToDeg;
        ay = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
        az = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
    }
    return {Wrap360(ax), Wrap360(ay), Wrap360(az)};
}

}  // namespace engine
