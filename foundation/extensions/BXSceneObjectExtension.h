#pragma once
// BXSceneObjectExtension: activity, visibility, layer and component helpers on scene
// objects. Main thread only.
#include "platform/engine/SceneObject.h"

class BXSceneObjectExtension {
public:
    // Sets the object's own active flag only when the object exists and the flag
    // differs, so an object already in that state sees no activation calls.
    static void BXSetActive(engine::SceneObject* target, bool isActive);

    static void SetVisible(engine::SceneObject* target, bool isVisible);
    // Enables or disables the object's renderer, when it has one, then does the same
    // for every child, depth first.
    static void SetVisibleRecursively(engine::Transform* transform, bool isVisible);

    // The object and all its descendants, depth first.
    static void SetLayerRecursively(engine::SceneObject* target, int layer);

    // The object's component of type T, or a newly added one; null (logged) for a
    // missing object.
    template <class T>
    static T* GetOrAddComponent(engine::SceneObject* target) {
        if (!target) {
            LogMissing("GetOrAddComponent");
            return nullptr;
        }
        if (T* found = target->GetComponent<T>()) return found;
        return target->AddComponent<T>();
    }

private:
    static void LogMissing(const char* operation);
};
