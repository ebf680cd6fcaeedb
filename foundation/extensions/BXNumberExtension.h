#pragma once
// BXNumberExtension: whether a number is a usable value.
#include <cmath>

class BXNumberExtension {
public:
    // Neither not-a-number nor infinite.
    static bool HasValue(double value) { return std::isfinite(value); }
    static bool HasValue(float value) { return std::isfinite(value); }
};
