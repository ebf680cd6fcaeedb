// Object-tree factories of the engine's own components: "Camera", "Text", "Slider",
// "Button" and "InputField", registered with the registry's first use.
#include <nlohmann/json.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/ObjectTree.h"
#include "platform/engine/UI.h"

namespace engine::detail {

void RegisterBuiltinComponentTypes() {
    using json = nlohmann::json;
    ComponentTypes::Register("Camera", [](SceneObject& o, const json& d) {
        auto* c = o.AddComponent<Camera>();
        c->depth = d.value("depth", 0.0f);
        c->orthographic = d.value("orthographic", true);
        c->orthographicSize = d.value("orthographicSize", 5.0f);
        c->cullingMask = d.value("cullingMask", 0xffffffffu);
        return c;
    });
    ComponentTypes::Register("Text", [](SceneObject& o, const json& d) {
        auto* t = o.AddComponent<Text>();
        t->SetText(d.value("text", std::string()));
        return t;
    });
    ComponentTypes::Register("Slider", [](SceneObject& o, const json& d) {
        auto* s = o.AddComponent<Slider>();
        s->SetRange(d.value("min", 0.0f), d.value("max", 1.0f));
        s->SetValue(d.value("value", 0.0f));
        return s;
    });
    ComponentTypes::Register("Button", [](SceneObject& o, const json& d) {
        auto* b = o.AddComponent<Button>();
        b->interactable = d.value("interactable", true);
        return b;
    });
    ComponentTypes::Register("InputField", [](SceneObject& o, const json& d) {
        auto* f = o.AddComponent<InputField>();
        f->SetText(d.value("text", std::string()));
        return f;
    });
}

}  // namespace engine::detail
