/*
 * Deep-copies a scene object by walking its transform tree and, for each component not being
 * destroyed, calling a copying function looked up by the component's exact type. Instantiate
 * drives CopyTree, then renames the root and sets its active flag last. RegisterCloner adds to the
 * table that CopyTree reads, replacing an earlier entry for the same type.
 */
#include "platform/engine/Instantiate.h"

#include <set>
#include <unordered_map>

#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"

namespace engine {
namespace {

// Built on first use, so a registration from another file's static initialiser already finds the
// table in place.
std::unordered_map<std::type_index, ComponentCloner>& Cloners() {
    static std::unordered_map<std::type_index, ComponentCloner> cloners = [] {
        std::unordered_map<std::type_index, ComponentCloner> built;
        built.emplace(std::type_index(typeid(RectTransform)), [](const Component& source, SceneObject& target) {
            auto* rect = target.AddComponent<RectTransform>();
            rect->CopyLayout(static_cast<const RectTransform&>(source));
            return static_cast<Component*>(rect);
        });
        return built;
    }();
    return cloners;
}

// The set is never emptied, so a type is reported once per process, naming the object that met it
// first.
void WarnOnce(const std::type_index& type, const std::string& object) {
    static std::set<std::type_index> warned;
    if (!warned.insert(type).second) return;
    Log::Warning("Instantiate: components of type " + std::string(type.name()) + " (first on '" + object +
                 "') cannot be copied; left out");
}

// Copies one object (inactive for now) and its children under `parent`. `rootCopy` is
// the copy of the tree's root: placed under its original (or under one of its
// descendants) it is a child there, and is never copied into itself.
SceneObject* CopyTree(const SceneObject& original, Transform* parent, bool root, const SceneObject* rootCopy = nullptr) {
    SceneObject* copy = SceneObject::Create(original.name(), parent ? parent->sceneObject() : nullptr);
    if (root) rootCopy = copy;
    // Done before any component or child is added: a child whose own flag is set below stays
    // inactive through its root.
    if (root) copy->SetActive(false);
    copy->SetTag(original.tag());
    copy->SetLayer(original.layer());
    const Transform& from = original.transform();
    copy->transform().SetLocalPosition(from.localPosition());
    copy->transform().SetLocalRotation(from.localRotation());
    copy->transform().SetLocalScale(from.localScale());
    if (!root) copy->SetActive(original.activeSelf());
    for (const auto& component : original.components()) {
        if (component->destroying()) continue;
        const Component& c = *component;
        // typeid of a polymorphic reference gives the dynamic type, so a class derived from a
        // registered one needs its own cloner.
        const std::type_index type(typeid(c));
        auto it = Cloners().find(type);
        if (it == Cloners().end()) {
            WarnOnce(type, original.name());
            continue;
        }
        if (Component* made = it->second(*component, *copy)) made->SetEnabled(component->enabled());
    }
    // If A has child B and is copied under itself, its list here holds B and the new copy; only B
    // is followed. Recursion attaches new objects under the copy, so this list does not grow
    // during the walk.
    for (const Transform* child : from.children())
        if (child->sceneObject() != rootCopy && !child->sceneObject()->destroying())
            CopyTree(*child->sceneObject(), &copy->transform(), false, rootCopy);
    return copy;
}

}  // namespace

void RegisterCloner(std::type_index type, ComponentCloner cloner) { Cloners()[type] = std::move(cloner); }

SceneObject* Instantiate(const SceneObject& original, Transform* parent) {
    if (original.destroying()) {
        Log::Error("Instantiate: '" + original.name() + "' is being destroyed");
        return nullptr;
    }
    SceneObject* copy = CopyTree(original, parent, true);
    copy->SetName(original.name() + "(Clone)");
    // Taken before activation, because the raw pointer cannot tell whether the object outlived its
    // hooks.
    Handle<SceneObject> h(copy);
    copy->SetActive(original.activeSelf());
    return h.Get();  // null when a hook of the copy's wake destroyed it
}

}  // namespace engine
