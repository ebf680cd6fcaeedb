#include "foundation/extensions/SceneObjectUtil.h"

#include "foundation/debug/Debug.h"

namespace BX::Util {

bool SceneObjectUtil::GetRelativePath(engine::Transform* child, engine::Transform* root, std::string& relativePath) {
    relativePath.clear();
    if (!child) {
        Debug::LogError("[SceneObjectUtil] GetRelativePath: the child is missing");
        return false;
    }
    relativePath = child->sceneObject()->name();
    engine::Transform* current = child;
    for (int level = 0; level < s_MaxHierarchyLevel; ++level) {
        engine::Transform* p = current->parent();
        if (p == root || !p) break;
        relativePath.insert(0, "/");
        relativePath.insert(0, p->sceneObject()->name());
        current = p;
    }
    return current->parent() == root;
}

}  // namespace BX::Util
