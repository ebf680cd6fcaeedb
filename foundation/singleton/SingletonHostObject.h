#pragma once
// The shared host object "SingletonManagers": carries every component singleton,
// survives scene loads, and receives the Android side's answers by that name.
#include "platform/engine/SceneObject.h"

namespace BX {

class SingletonHostObject {
public:
    static constexpr const char* kName = "SingletonManagers";
    // The host object, made on first use at (9999, 9999, 9999).
    static engine::SceneObject* sharedSceneObject();
};

}  // namespace BX
