#pragma once
// Copies of live scene objects (Instantiate of an original): the object and its whole
// subtree with names, tags, layers, own active flags, local placements and the
// components whose types know how to copy themselves.
//
// A component type joins by registering a cloner that copies its data onto a freshly
// added component of the same type; RectTransform is registered here. Components of
// other types are left out of the copy, with one warning per type and run.
//
// The copy is built inactive and takes the original's own active flag once complete,
// so Awake and OnEnable of its components run with the whole tree present, as in a tree
// instantiation. Main thread only.
#include <functional>
#include <typeindex>

#include "platform/engine/SceneObject.h"

namespace engine {

// Adds a component of the source's type to `target` and copies the source's data into
// it; returns it (null when it cannot).
using ComponentCloner = std::function<Component*(const Component& source, SceneObject& target)>;
void RegisterCloner(std::type_index type, ComponentCloner cloner);

// Registers a cloner for T from a function that copies the data of one T into another.
template <class T>
void RegisterCloner(std::function<void(const T& from, T& to)> copy) {
    RegisterCloner(std::type_index(typeid(T)), [copy = std::move(copy)](const Component& source, SceneObject& target) {
        T* made = target.AddComponent<T>();
        copy(static_cast<const T&>(source), *made);
        return static_cast<Component*>(made);
    });
}

// The copy under `parent` (a root object when null), keeping the original's local
// placement; the copy's root is named like the original with "(Clone)" appended.
// Null (logged) for an original that is being destroyed.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);

}  // namespace engine
