#pragma once
// Editor data names the objects a control works with by their path below the control's
// object ("List/Content"); the control looks them up when it wakes.
#include <string>

#include "platform/engine/SceneObject.h"

namespace BX::UI::detail {

// The T on the object at `path` below `from`; null for an empty path or none there.
template <class T>
T* FindBelow(const engine::Transform& from, const std::string& path) {
    engine::Transform* t = path.empty() ? nullptr : from.Find(path);
    return t ? t->sceneObject()->GetComponent<T>() : nullptr;
}

}  // namespace BX::UI::detail
