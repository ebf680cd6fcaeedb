#pragma once
// How the development walkers read the input axes "Horizontal" and "Vertical" (-1..1).
// The engine stand-in has no axes yet: a walker reads 0 (it stands) until its reader is
// set, by a test, a host feeding keys, or the engine's axes once they exist.
#include <cmath>
#include <functional>
#include <string_view>

namespace BX::Map {

using AxisReader = std::function<float(std::string_view axis)>;

// The axis value, 0 when there is no reader or the reader gives no number.
inline float ReadAxis(const AxisReader& reader, std::string_view axis) {
    const float v = reader ? reader(axis) : 0.0f;
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace BX::Map
