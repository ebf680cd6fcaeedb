#pragma once
// Single-precision helpers for scalars, in the engine's own arithmetic.
namespace engine {

// The engine's clamp: below min gives min, else above max gives max. With crossed limits
// (min > max) the answer is still defined: min for values below min, max for the rest
// (std::clamp would be undefined there).
constexpr float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

constexpr float Clamp01(float value) { return Clamp(value, 0, 1); }

// a + (b - a) * t with t clamped to 0..1.
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

}  // namespace engine
