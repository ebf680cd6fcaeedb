/*
 * Formats a scene object's name with its type name, and accepts a null pointer.
 */
#include "platform/engine/TypeNames.h"

#include "platform/engine/SceneObject.h"

namespace engine {

std::string ToString(const engine::SceneObject* object) {
    if (!object) return "null";
    return object->name() + " (" + std::string(TypeNames::SceneObject) + ")";
}

}  // namespace engine
