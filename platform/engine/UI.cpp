/*
 * Keeps a slider's value inside its range when either of them changes.
 */
#include "platform/engine/UI.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Slider::SetValue(float v) {
    // std::clamp would let NaN through.
    if (std::isnan(v)) v = min_;
    value_ = std::clamp(v, min_, max_);
}

void Slider::SetRange(float min, float max) {
    if (max < min) std::swap(min, max);
    min_ = min;
    max_ = max;
    SetValue(value_);
}

}  // namespace engine
