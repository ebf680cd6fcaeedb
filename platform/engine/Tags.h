#pragma once
// Finding scene objects by tag. Main thread only.
#include <string_view>

#include "platform/engine/SceneObject.h"

namespace engine {

// The first active object with that tag, roots in creation order and each root's tree
// depth first; nullptr when none has it.
SceneObject* FindWithTag(std::string_view tag);

}  // namespace engine
