#pragma once
// BXTransformExtension: component-wise setters of positions, rotations and scales, and
// hierarchy helpers. Each setter reads the current value, replaces the named
// components and writes it back; "world" and "local" are the engine's world and
// parent-relative values. A missing transform is logged and nothing happens.
// Main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/SceneObject.h"

class BXTransformExtension {
public:
    using Transform = engine::Transform;

    // World position.
    static void SetX(Transform* t, float x);
    static void SetY(Transform* t, float y);
    static void SetZ(Transform* t, float z);
    static void SetXY(Transform* t, float x, float y);
    static void SetXZ(Transform* t, float x, float z);
    static void SetXYZ(Transform* t, float x, float y, float z);
    static void SetAnotherXYZ(Transform* t, Transform* another);
    static void AddX(Transform* t, float dx);
    static void AddY(Transform* t, float dy);
    static void AddZ(Transform* t, float dz);

    // Local position.
    static void SetLocalX(Transform* t, float x);
    static void SetLocalY(Transform* t, float y);
    static void SetLocalZ(Transform* t, float z);
    static void SetLocalXY(Transform* t, float x, float y);
    static void SetLocalXZ(Transform* t, float x, float z);
    static void SetLocalXYZ(Transform* t, float x, float y, float z);
    static void SetLocalXYZZero(Transform* t);
    static void AddLocalX(Transform* t, float dx);
    static void AddLocalY(Transform* t, float dy);
    static void AddLocalZ(Transform* t, float dz);
    static void AddLocalXZ(Transform* t, float dx, float dz);

    // Local Euler angles, degrees.
    static void SetLocalEulerAngleX(Transform* t, float x);
    static void SetLocalEulerAngleY(Transform* t, float y);
    static void SetLocalEulerAngleZ(Transform* t, float z);
    static void SetLocalEulerAngleXYZ(Transform* t, float x, float y, float z);
    static void AddLocalEulerAngleX(Transform* t, float dx);
    static void AddLocalEulerAngleY(Transform* t, float dy);
    static void AddLocalEulerAngleZ(Transform* t, float dz);

    // Rotations from quaternion components.
    static void SetRotation(Transform* t, float x, float y, float z, float w);
    static void SetLocalRotation(Transform* t, float x, float y, float z, float w);
    static void SetLocalRotationIdentity(Transform* t);

    // Local scale.
    static void SetLocalScaleX(Transform* t, float x);
    static void SetLocalScaleY(Transform* t, float y);
    static void SetLocalScaleZ(Transform* t, float z);
    static void SetLocalScaleXYZ(Transform* t, float x, float y, float z);
    static void SetLocalScaleAll(Transform* t, float scale);
    static void SetLocalScaleOne(Transform* t);

    // "/" and the names from the top of the hierarchy down to this object, joined by
    // "/" (/R/A/B); empty for a missing transform.
    static std::string GetPath(Transform* t);

    // BXSetActive when the object exists.
    static void SetActive(engine::SceneObject* target, bool isActive);
    // Direct children whose own active flag is set.
    static int GetActiveChildCount(Transform* t);
    // Position among the parent's children, 0 first; -1 without a parent.
    static int IndexInParent(Transform* t);
    // BXSetActive on every direct child's object.
    static void SetActiveInChildren(Transform* t, bool isActive);
    // Destroys every direct child's object at the end of the frame.
    static void DestroyChildren(Transform* t);

    // Among the components of type T of the object and its descendants (inactive ones
    // when asked), in the engine's order (the object first, then depth first), the
    // first whose object's name equals name (ordinal); null when none.
    template <class T>
    static T* GetComponentInChildrenWithName(Transform* t, std::string_view name, bool includeInactive) {
        if (!t) {
            LogMissing("GetComponentInChildrenWithName");
            return nullptr;
        }
        std::vector<T*> found;
        t->sceneObject()->GetComponentsInChildren<T>(found, includeInactive);
        for (T* c : found)
            if (NameEquals(c->sceneObject()->name(), name)) return c;
        return nullptr;
    }

    // Parents child under parent without keeping its world position, then local
    // position zero and local rotation identity; the scale stays.
    static void SetParentAndAlign(Transform* child, Transform* parent);
    // Local position zero and local rotation identity; the scale stays.
    static void ResetTransform(Transform* t);

private:
    static void LogMissing(const char* operation);
    static bool NameEquals(std::string_view a, std::string_view b);
};
