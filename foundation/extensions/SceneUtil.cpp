/*
 * Lists the active scene's top-level objects by filtering the engine's root objects.
 */
#include "foundation/extensions/SceneUtil.h"

#include "foundation/debug/Debug.h"
#include "platform/engine/Engine.h"

namespace BX::Util {

std::vector<engine::SceneObject*> SceneUtil::SceneRoots() {
    engine::Engine* eng = engine::Engine::TryCurrent();
    if (!eng) {
        Debug::LogError("[SceneUtil] SceneRoots: no engine is running");
        return {};
    }
    std::vector<engine::SceneObject*> roots = eng->RootObjects();
    // Objects already being destroyed are dropped as well; erase_if keeps the order of the rest.
    std::erase_if(roots, [](engine::SceneObject* o) { return o->dontDestroyOnLoad() || o->destroying(); });
    return roots;
}

}  // namespace BX::Util
