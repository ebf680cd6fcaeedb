/*
 * Walks the current engine's root objects recursively and stops at the first tagged one; without
 * an engine the result is nullptr.
 */
#include "platform/engine/Tags.h"

#include "platform/engine/Engine.h"

namespace engine {
namespace {

SceneObject* FindIn(Transform& t, std::string_view tag) {
    SceneObject* o = t.sceneObject();
    // An inactive or dying object hides its whole subtree: its children are not visited either.
    if (!o->activeSelf() || o->destroying()) return nullptr;
    if (o->CompareTag(tag)) return o;
    for (Transform* child : t.children())
        if (SceneObject* hit = FindIn(*child, tag)) return hit;
    return nullptr;
}

}  // namespace

SceneObject* FindWithTag(std::string_view tag) {
    Engine* eng = Engine::TryCurrent();
    if (!eng) return nullptr;
    for (SceneObject* root : eng->RootObjects())
        if (SceneObject* hit = FindIn(root->transform(), tag)) return hit;
    return nullptr;
}

}  // namespace engine
