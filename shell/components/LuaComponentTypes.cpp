/*
 * Builds components from the JSON data of an object tree and resolves the references between them.
 * Factories registered by type name add a component to a scene object and, where the type has
 * settings, fill them from the data, using defaults for what is absent. References cannot be
 * followed while the tree is still being built, so AddLuaComponent records them as paths in a
 * callback on the component. When that runs, ResolveReference walks each path and picks a
 * component by position or type name.
 */
#include "shell/components/LuaComponentTypes.h"

#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "foundation/debug/Debug.h"
#include "platform/engine/Animator.h"
#include "platform/engine/JsonInteger.h"
#include "platform/engine/ObjectMessage.h"
#include "platform/engine/ObjectTree.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/RichText.h"
#include "platform/engine/UI.h"
#include "shell/components/BxLuaSeldomComponent.h"
#include "shell/components/InfiniteScrollCellLuaBridge.h"
#include "shell/components/KeyDown.h"
#include "shell/ui/BXImage.h"

namespace BxLuaComponentTypes {
namespace {

using json = nlohmann::json;
using Finder = std::function<engine::Component*(engine::SceneObject&)>;

// T is fixed at compile time, so the lambda captures nothing and entries for different component
// types share one signature. A name added twice keeps its first entry.
template <class T>
void AddFinder(std::map<std::string, Finder, std::less<>>& m, const char* name) {
    m.emplace(name, [](engine::SceneObject& o) -> engine::Component* { return o.GetComponent<T>(); });
}

// Built on the first call and shared afterwards. The transparent std::less<> lets a string_view be
// looked up without making a string. SceneObject and Transform are absent because ResolveReference
// handles them itself.
const std::map<std::string, Finder, std::less<>>& Finders() {
    static const auto finders = [] {
        std::map<std::string, Finder, std::less<>> m;
        AddFinder<engine::Text>(m, "Text");
        AddFinder<engine::RichText>(m, "RichText");
        AddFinder<engine::Button>(m, "Button");
        AddFinder<engine::Slider>(m, "Slider");
        AddFinder<engine::InputField>(m, "InputField");
        AddFinder<engine::Image>(m, "Image");
        AddFinder<BX::UI::BXImage>(m, "BXImage");
        AddFinder<engine::Animator>(m, "Animator");
        AddFinder<engine::Renderer>(m, "Renderer");
        AddFinder<engine::Collider>(m, "Collider");
        AddFinder<engine::Collider2D>(m, "Collider2D");
        AddFinder<BxLuaComponent>(m, "BxLuaComponent");
        AddFinder<BxLuaSeldomComponent>(m, "BxLuaSeldomComponent");
        AddFinder<InfiniteScrollCellLuaBridge>(m, "InfiniteScrollCellLuaBridge");
        AddFinder<KeyDown>(m, "KeyDown");
        return m;
    }();
    return finders;
}

// Walks the path from the given object. A leading '/' starts at the root, whose own name is not
// part of the path: from C in A/B/C, "/B" gives B, and "../D" gives B's child D. An empty path
// gives the starting object; a missing child or parent gives null.
engine::SceneObject* FindObject(engine::SceneObject& from, std::string_view path) {
    engine::Transform* t = &from.transform();
    if (!path.empty() && path.front() == '/') {
        t = t->root();
        path.remove_prefix(1);
    }
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        // For "a/b" the first pass takes "a" and leaves "b"; the second finds no slash, takes "b"
        // and leaves nothing, which ends the loop.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (seg.empty() || seg == ".") continue;
        if (seg == "..") {
            t = t->parent();
        } else {
            engine::Transform* next = nullptr;
            // Only direct children are compared, and the first of several with the same name wins.
            for (engine::Transform* c : t->children())
                if (c->sceneObject()->name() == seg) {
                    next = c;
                    break;
                }
            t = next;
        }
        if (!t) return nullptr;
    }
    return t->sceneObject();
}

// A missing key gives the fallback silently; a value of the wrong kind gives it with a log entry.
template <class T>
T Value(const json& d, const char* key, T fallback) {
    auto it = d.find(key);
    if (it == d.end()) return fallback;
    try {
        // In C++ bool counts as an integral type, so it is excluded here to be read as a JSON
        // boolean.
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) return engine::GetInteger<T>(*it);
        else return it->get<T>();
    } catch (const json::exception&) {
        BX::Debug::LogErrorFormat("[BxLuaComponent] editor data '{0}' has the wrong kind; its default is used", key);
        return fallback;
    }
}

// A missing or wrongly typed list gives an empty result, and entries that are not integers are
// skipped: [1, "x", 3] yields two values. The numbers are cast directly, so they must match the
// enumerators of E.
template <class E>
std::vector<E> Methods(const json& d) {
    std::vector<E> out;
    auto params = d.find("m_luaParameters");
    if (params == d.end() || !params->is_object()) return out;
    auto list = params->find("m_cMethods");
    if (list == params->end() || !list->is_array()) return out;
    for (const json& v : *list)
        if (v.is_number_integer()) out.push_back(static_cast<E>(v.get<int>()));
    return out;
}

// Succeeds only for an array of exactly n numbers. On failure out may be partly written: [1, "x"]
// with n = 2 sets out[0] first, so callers use out only after true.
bool ReadFloats(const json& d, const char* key, float* out, size_t n) {
    auto it = d.find(key);
    if (it == d.end() || !it->is_array() || it->size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (!(*it)[i].is_number()) return false;
        out[i] = (*it)[i].get<float>();
    }
    return true;
}

// Reads the value fields whatever the type says. An entry that is not an object gives nullopt,
// which the caller still stores, so positions follow the array.
std::optional<BxLuaParameterSlot> ReadParameter(const json& d) {
    if (!d.is_object()) return std::nullopt;
    BxLuaParameterSlot s;
    s.name = Value<std::string>(d, "name", "");
    s.type = static_cast<BxLuaParameterType>(Value<int>(d, "type", 0));
    s.intValue = Value<int32_t>(d, "intValue", 0);
    s.floatValue = Value<float>(d, "floatValue", 0.0f);
    s.boolValue = Value<bool>(d, "boolValue", false);
    s.stringValue = Value<std::string>(d, "stringValue", "");
    float v[3] = {0, 0, 0};
    if (ReadFloats(d, "vector2Value", v, 2)) s.vector2Value = {v[0], v[1]};
    if (ReadFloats(d, "vector3Value", v, 3)) s.vector3Value = {v[0], v[1], v[2]};
    return s;
}

// Keeps the slot's position instead of a pointer, since the slot list is still growing and may
// move its elements.
struct PendingReference {
    size_t slot;
    std::string path, component;
    int index;
};

engine::Component* AddLuaComponent(engine::SceneObject& o, const json& d) {
    auto* c = o.AddComponent<BxLuaComponent>();
    if (auto params = d.find("m_luaParameters"); params != d.end() && params->is_object())
        c->m_luaParameters.m_strLuaClassName = Value<std::string>(*params, "m_strLuaClassName", "");
    c->m_luaParameters.m_cMethods = Methods<EComponentMethod>(d);
    std::vector<PendingReference> pending;
    if (auto slots = d.find("m_componentSlots"); slots != d.end() && slots->is_array()) {
        for (const json& s : *slots) {
            // An entry that is not an object still takes an empty slot, so later ones keep their
            // positions.
            if (!s.is_object()) {
                c->m_componentSlots.emplace_back();
                continue;
            }
            c->m_componentSlots.emplace_back(BxLuaComponentSlot{Value<std::string>(s, "name", ""), nullptr});
            auto ref = s.find("comp");
            if (ref == s.end() || !ref->is_object()) continue;  // a null reference
            PendingReference p{c->m_componentSlots.size() - 1, Value<std::string>(*ref, "path", ""), "", -1};
            // With neither a string nor an integer, the name stays empty and the index -1, which
            // ResolveReference reads as the scene object itself.
            if (auto comp = ref->find("component"); comp != ref->end()) {
                if (comp->is_string()) p.component = comp->get<std::string>();
                else if (comp->is_number_integer()) p.index = comp->get<int>();
            }
            pending.push_back(std::move(p));
        }
    }
    if (auto slots = d.find("m_parameterSlots"); slots != d.end() && slots->is_array())
        for (const json& s : *slots) c->m_parameterSlots.push_back(ReadParameter(s));
    // References resolve once the tree is complete: when the component is created.
    if (!pending.empty())
        c->m_resolveSlots = [pending = std::move(pending)](BxLuaComponent& self) {
            // The stored positions hold only if no slot was removed or reordered since loading. A
            // reference that fails to resolve leaves comp null.
            for (const auto& p : pending)
                if (auto& slot = self.m_componentSlots[p.slot])
                    slot->comp = ResolveReference(*self.sceneObject(), p.path, p.component, p.index);
        };
    return c;
}

}  // namespace

// An index of 0 or more takes precedence and the name is then ignored, even when the index is past
// the end. The result still belongs to the tree.
engine::Object* ResolveReference(engine::SceneObject& from, std::string_view path, std::string_view component,
                                 int componentIndex) {
    engine::SceneObject* o = FindObject(from, path);
    if (!o) {
        BX::Debug::LogErrorFormat("[BxLuaComponent] no object at '{0}' from {1}", path, from.name());
        return nullptr;
    }
    if (componentIndex >= 0) {
        const auto& comps = o->components();
        if (static_cast<size_t>(componentIndex) < comps.size()) return comps[componentIndex].get();
        BX::Debug::LogErrorFormat("[BxLuaComponent] '{0}' has no component {1}", o->name(), componentIndex);
        return nullptr;
    }
    if (component.empty() || component == "SceneObject") return o;
    if (component == "Transform") return &o->transform();
    const auto& finders = Finders();
    auto it = finders.find(component);
    // An unknown type name and a known type that the object lacks end the same way: null and one
    // log entry.
    engine::Component* c = it != finders.end() ? it->second(*o) : nullptr;
    if (!c) BX::Debug::LogErrorFormat("[BxLuaComponent] '{0}' has no {1} component", o->name(), component);
    return c;
}

// The registered names are the ones the tree data must use, so this has to run before such a tree
// is loaded.
void RegisterLuaComponentTypes() {
    engine::ComponentTypes::Register("BxLuaComponent", AddLuaComponent);
    engine::ComponentTypes::Register("BxLuaSeldomComponent", [](engine::SceneObject& o, const json& d) {
        auto* c = o.AddComponent<BxLuaSeldomComponent>();
        c->m_luaParameters.m_cMethods = Methods<ESeldomComponentMethod>(d);
        return c;
    });
    engine::ComponentTypes::Register("BxLuaSeldomComponentBase", [](engine::SceneObject& o, const json&) {
        return o.AddComponent<BxLuaSeldomComponentBase>();
    });
    engine::ComponentTypes::Register("InfiniteScrollCellLuaBridge", [](engine::SceneObject& o, const json&) {
        return o.AddComponent<InfiniteScrollCellLuaBridge>();
    });
    engine::ComponentTypes::Register("KeyDown", [](engine::SceneObject& o, const json&) {
        return o.AddComponent<KeyDown>();
    });
    engine::ComponentTypes::Register("RichText", [](engine::SceneObject& o, const json& d) {
        auto* t = o.AddComponent<engine::RichText>();
        t->SetText(Value<std::string>(d, "text", ""));
        return t;
    });
    engine::ComponentTypes::Register("BXImage", [](engine::SceneObject& o, const json& d) {
        auto* image = o.AddComponent<BX::UI::BXImage>();
        std::string mask = Value<std::string>(d, "maskTexture", "");
        // An empty name creates no texture and leaves MaskTexture as the component set it.
        if (!mask.empty()) image->MaskTexture = std::make_shared<engine::Texture>(mask);
        image->MaskInUV2 = Value<bool>(d, "maskInUV2", false);
        return image;
    });
}

}  // namespace BxLuaComponentTypes
