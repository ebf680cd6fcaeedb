#pragma once
// Readers of the editor data in object-tree component records (ObjectTree.h), and the
// registration of a factory that uses them. Each reader leaves its target as it was
// when the key is missing or of the wrong kind. Booleans,
// enumerations (integers), texts and numbers by their JSON kinds; vectors as arrays of
// numbers; colours as [r, g, b] or [r, g, b, a]. An integer target reads as GetInteger
// does (JsonInteger.h); a float beyond its range leaves it as it was rather than being cast.
#include <cstddef>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/engine/JsonInteger.h"
#include "platform/engine/Math.h"
#include "platform/engine/ObjectTree.h"

namespace engine::editor {

template <class T>
void Read(const nlohmann::json& d, const char* key, T& into) {
    auto it = d.find(key);
    if (it == d.end()) return;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) into = it->get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        if (it->is_number_integer()) into = static_cast<T>(it->get<int>());
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) into = it->get<std::string>();
    } else if constexpr (std::is_integral_v<T>) {
        // A float beyond T's range is refused (GetInteger) rather than cast.
        if (it->is_number()) {
            try {
                into = GetInteger<T>(*it);
            } catch (const nlohmann::json::exception&) {
            }
        }
    } else {
        if (it->is_number()) into = it->get<T>();
    }
}

// The n numbers of an array of exactly n numbers.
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
    float v[4] = {0, 0, 0, 1};
    auto it = d.find(key);
    if (it != d.end() && (Floats(*it, v, 4) || Floats(*it, v, 3))) into = {v[0], v[1], v[2], v[3]};
}

// Registers the object-tree factory of `type`: it adds a T and hands it, with the record,
// to read(record, component).
template <class T, class F>
void RegisterComponent(const char* type, F read) {
    ComponentTypes::Register(type, [read](SceneObject& o, const nlohmann::json& d) {
        T* c = o.AddComponent<T>();
        read(d, *c);
        return c;
    });
}

}  // namespace engine::editor
