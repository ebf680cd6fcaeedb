#pragma once
#include <cstdint>

namespace BX {

// The device's quality tier, offered to the scripts as 0, 1 or 2. UnKnown means "not
// evaluated yet" and is never the result of an evaluation.
enum class DeviceQuality : int32_t {
    Low = 0,
    Middle = 1,
    High = 2,
    UnKnown = 2147483647,
};

}  // namespace BX
