/*
 * Switches scene objects on and off, shows or hides their renderers and assigns layers; the last
 * two walk the whole subtree by recursion and log a missing target instead of failing.
 */
#include "foundation/extensions/BXSceneObjectExtension.h"

#include "foundation/debug/Debug.h"
#include "platform/engine/Renderer.h"

void BXSceneObjectExtension::LogMissing(const char* operation) {
    BX::Debug::LogErrorFormat("[BXSceneObjectExtension] {0}: the object is missing", operation);
}

void BXSceneObjectExtension::BXSetActive(engine::SceneObject* target, bool isActive) {
    // Compares the object's own flag, not its effective state: under an inactive parent, an object
    // whose flag is already set is left as it is.
    if (target && target->activeSelf() != isActive) target->SetActive(isActive);
}

void BXSceneObjectExtension::SetVisible(engine::SceneObject* target, bool isVisible) {
    if (!target) {
        LogMissing("SetVisible");
        return;
    }
    SetVisibleRecursively(&target->transform(), isVisible);
}

void BXSceneObjectExtension::SetVisibleRecursively(engine::Transform* transform, bool isVisible) {
    if (!transform) {
        LogMissing("SetVisibleRecursively");
        return;
    }
    // An object without a renderer does not end the walk; its children are still visited.
    if (auto* renderer = transform->sceneObject()->GetComponent<engine::Renderer>()) renderer->SetEnabled(isVisible);
    for (engine::Transform* child : transform->children()) SetVisibleRecursively(child, isVisible);
}

void BXSceneObjectExtension::SetLayerRecursively(engine::SceneObject* target, int layer) {
    if (!target) {
        LogMissing("SetLayerRecursively");
        return;
    }
    target->SetLayer(layer);
    for (engine::Transform* child : target->transform().children()) SetLayerRecursively(child->sceneObject(), layer);
}
