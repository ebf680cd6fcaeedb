#pragma once
// The engine's text form of vectors, as log lines show them: floats with one decimal,
// "(1.0, -2.5)" and "(1.0, -2.5, 0.0)"; integer cells as "(3, -2, 0)".
#include <cstdio>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Vector3Int.h"

namespace engine {

inline std::string ToString(Vector2 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", v.x, v.y);
    return buf;
}
inline std::string ToString(Vector3 v) {
    char buf[144];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", v.x, v.y, v.z);
    return buf;
}
inline std::string ToString(Vector3Int v) {
    char buf[48];  // not "(" + std::to_string(...): GCC 12 warns falsely (-Wrestrict) on that form
    std::snprintf(buf, sizeof buf, "(%d, %d, %d)", v.x, v.y, v.z);
    return buf;
}

}  // namespace engine
