#pragma once
// The engine's full type names of its object types, as data and logs name them (an
// object's text form is "<name> (<full type name>)").
#include <string>
#include <string_view>

namespace engine {

class SceneObject;

namespace TypeNames {
inline constexpr std::string_view SceneObject = "engine.SceneObject";
inline constexpr std::string_view Transform = "engine.Transform";
inline constexpr std::string_view ParticleSystem = "engine.ParticleSystem";
}  // namespace TypeNames

// "<name> (engine.SceneObject)"; "null" for no object.
std::string ToString(const engine::SceneObject* object);

}  // namespace engine
