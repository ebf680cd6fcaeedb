/*
 * Builds the path from below a root down to a child by collecting name pointers upwards in a fixed
 * array and joining them in reverse.
 */
#include "foundation/extensions/SceneObjectUtil.h"

#include "foundation/debug/Debug.h"

namespace BX::Util {

bool SceneObjectUtil::GetRelativePath(engine::Transform* child, engine::Transform* root, std::string& relativePath) {
    relativePath.clear();
    if (!child) {
        Debug::LogError("[SceneObjectUtil] GetRelativePath: the child is missing");
        return false;
    }
    // Names from the child upwards, joined from the top down at the end.
    const std::string* names[s_MaxHierarchyLevel + 1];
    int count = 0;
    // The child takes one entry and each climb at most one more, so 1 + 10 names just fit the
    // array.
    names[count++] = &child->sceneObject()->name();
    engine::Transform* current = child;
    for (int level = 0; level < s_MaxHierarchyLevel; ++level) {
        engine::Transform* p = current->parent();
        if (p == root || !p) break;
        names[count++] = &p->sceneObject()->name();
        current = p;
    }
    for (int i = count - 1; i >= 0; --i) {
        relativePath.append(*names[i]);
        if (i > 0) relativePath.push_back('/');
    }
    // Tells a climb that met root from one ended by the top or the limit.
    return current->parent() == root;
}

}  // namespace BX::Util
