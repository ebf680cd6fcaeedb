#pragma once
// Readers of the fields of authored records (object-tree components, settings): each
// leaves its target as it was when the key is missing or its value is of the wrong
// kind. Integers (and enumerations, read as integers) take integral numbers that fit the
// target; a fraction or a value out of range leaves the target unchanged, never a cast
// of an unrepresentable value. Vectors are [x, y(, z)], colours [r, g, b(, a)].
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/engine/Math.h"

namespace engine::record {

// The number as an integer of type T, when it is one and fits.
template <class T>
bool IntegerOf(const nlohmann::json& v, T& out) {
    using Limits = std::numeric_limits<T>;
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(Limits::max())) return false;
        out = static_cast<T>(u);
        return true;
    }
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        if constexpr (std::is_unsigned_v<T>) {
            if (i < 0) return false;
            if (static_cast<uint64_t>(i) > static_cast<uint64_t>(Limits::max())) return false;
        } else {
            if (i < static_cast<int64_t>(Limits::min()) || i > static_cast<int64_t>(Limits::max())) return false;
        }
        out = static_cast<T>(i);
        return true;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d)) return false;
        if (d < static_cast<double>(Limits::min()) || d > static_cast<double>(Limits::max())) return false;
        out = static_cast<T>(d);
        return true;
    }
    return false;
}

template <class T>
void Read(const nlohmann::json& d, const char* key, T& into) {
    auto it = d.find(key);
    if (it == d.end()) return;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) into = it->template get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) into = it->template get<std::string>();
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> v;
        if (IntegerOf(*it, v)) into = static_cast<T>(v);
    } else if constexpr (std::is_integral_v<T>) {
        IntegerOf(*it, into);
    } else {
        if (it->is_number()) into = it->template get<T>();
    }
}

// n numbers into out; false (out partly written) for anything else.
inline bool Floats(const nlohmann::json& v, float* out, size_t n) {
    if (!v.is_array() || v.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

inline void Read(const nlohmann::json& d, const char* key, Vector2& into) {
    float v[2];
    if (auto it = d.find(key); it != d.end() && Floats(*it, v, 2)) into = {v[0], v[1]};
}

inline void Read(const nlohmann::json& d, const char* key, Vector3& into) {
    float v[3];
    if (auto it = d.find(key); it != d.end() && Floats(*it, v, 3)) into = {v[0], v[1], v[2]};
}

inline void Read(const nlohmann::json& d, const char* key, Color& into) {
    auto it = d.find(key);
    if (it == d.end()) return;
    float v[4] = {0, 0, 0, 1};
    if (Floats(*it, v, 4) || Floats(*it, v, 3)) into = {v[0], v[1], v[2], v[3]};
}

}  // namespace engine::record
