// Camera::main: the camera the scene calls its main one.
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"

namespace engine {
namespace {

// Searches depth first, an object's own cameras before its children. An inactive or dying object
// ends the search of its whole subtree, so a tagged camera below it is not found.
Camera* FindMain(Transform& t) {
    SceneObject* o = t.sceneObject();
    if (!o->activeSelf() || o->destroying()) return nullptr;
    if (o->CompareTag("MainCamera"))
        for (Camera* c : o->GetComponents<Camera>())
            if (c->isActiveAndEnabled()) return c;
    for (Transform* child : t.children())
        if (Camera* hit = FindMain(*child)) return hit;
    return nullptr;
}

}  // namespace

Camera* Camera::main() {
    Engine* eng = Engine::TryCurrent();
    if (!eng) return nullptr;
    // Roots are tried in order and the first hit wins; depth plays no part.
    for (SceneObject* root : eng->RootObjects())
        if (Camera* hit = FindMain(root->transform())) return hit;
    return nullptr;
}

}  // namespace engine
