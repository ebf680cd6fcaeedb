#include "platform/fixed/FP.h"

#include <charconv>
#include <cmath>

#include "platform/engine/Log.h"

namespace fixed {

FP::FP(float value) {
    // Single precision on purpose: the product is rounded to a float before truncation,
    // so FP(1.0f / 30) is 143165584 where the exact product would truncate to 143165583.
    const float scaled = value * 4294967296.0f;
    if (std::isnan(scaled)) {
        engine::Log::Error("[FP] Cannot make a fixed-point number from NaN; using 0.");
        return;
    }
    // 2^63 is exactly representable as a float; anything at or above it does not fit.
    constexpr float kLimit = 9223372036854775808.0f;
    if (scaled >= kLimit) {
        engine::Log::Error("[FP] Value above the fixed-point range; saturated.");
        raw_ = INT64_MAX;
        return;
    }
    if (scaled < -kLimit) {
        engine::Log::Error("[FP] Value below the fixed-point range; saturated.");
        raw_ = INT64_MIN;
        return;
    }
    raw_ = static_cast<int64_t>(scaled);  // truncates toward zero
}

std::string FP::ToString() const {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, AsDouble());
    return std::string(buf, res.ptr);
}

}  // namespace fixed
