#pragma once
// BX::Util::SceneUtil: the active scene's top-level objects. Main thread only.
#include <vector>

#include "platform/engine/SceneObject.h"

namespace BX::Util {

class SceneUtil {
public:
    // The root objects of the active scene, in creation order; objects kept across
    // scene loads belong to no scene and are left out. Empty without an engine.
    static std::vector<engine::SceneObject*> SceneRoots();
};

}  // namespace BX::Util
