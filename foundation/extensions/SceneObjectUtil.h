#pragma once
// BX::Util::SceneObjectUtil: relative paths of scene objects. Main thread only.
#include <string>

#include "platform/engine/SceneObject.h"

namespace BX::Util {

class SceneObjectUtil {
public:
    // How many parents GetRelativePath climbs at most.
    static constexpr int s_MaxHierarchyLevel = 10;

    // The names from below root down to child, joined by "/" (A/B/child for root, A,
    // B, child), climbing at most s_MaxHierarchyLevel parents. True when the last
    // object reached has root as its parent; otherwise the partial path and false. A
    // null root stands for the top of the hierarchy. A missing child gives "" and false.
    static bool GetRelativePath(engine::Transform* child, engine::Transform* root, std::string& relativePath);
};

}  // namespace BX::Util
