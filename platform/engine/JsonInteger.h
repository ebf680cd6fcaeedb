#pragma once
// Integers read from JSON data that comes from outside (bundles, scenes, templates,
// settings records). nlohmann's get<T>() converts a floating value with a plain cast,
// which is undefined behaviour once the value lies outside T's range (1e300 read as an
// int). These read integers as get<T>() does (an integer value narrows modulo 2^N, a
// floating one in range truncates) and throw the library's out_of_range error for a
// floating value out of range, so callers that already catch its errors stay as they are.
#include <nlohmann/json.hpp>

#include <limits>
#include <string_view>

namespace engine {

template <class T>
T GetInteger(const nlohmann::json& v) {
    static_assert(std::is_integral_v<T>, "an integer type");
    if (v.is_number_float()) {
        const double d = v.get<double>();
        constexpr double lo = static_cast<double>(std::numeric_limits<T>::min()) - 1.0;
        constexpr double hi = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
        if (!(d > lo && d < hi)) throw nlohmann::json::out_of_range::create(406, "number out of range", &v);
    }
    return v.get<T>();
}

// d.value(key, fallback) for an integer: the fallback when the key is absent.
template <class T>
T IntegerValue(const nlohmann::json& d, std::string_view key, T fallback) {
    auto it = d.find(key);
    return it == d.end() ? fallback : GetInteger<T>(*it);
}

}  // namespace engine
