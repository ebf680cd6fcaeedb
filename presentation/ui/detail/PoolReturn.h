#pragma once
// Hands a pooled UI object back to the pool manager. An object no pool lent is destroyed
// at the end of the frame; it leaves its parent now all the same, so a list that walks
// its children while returning them always makes progress.
#include "content/pools/PoolManager.h"

namespace BX::UI::detail {

inline void LeaveParent(engine::Transform& object, const engine::Transform* parent) {
    if (parent && object.parent() == parent) object.SetParent(nullptr, false);
}

inline void ReturnToPool(engine::Transform& object) {
    const engine::Transform* parent = object.parent();
    PoolManager::Instance()->ReturnTransformToPool(&object);
    LeaveParent(object, parent);
}

}  // namespace BX::UI::detail
