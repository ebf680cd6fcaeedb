// Object-tree factories of the engine's own components: "Camera", "Text", "Slider",
// "Button", "InputField", "RectTransform", "CanvasGroup", "CanvasRenderer", "Light" and
// "ParticleSystem", registered with the registry's first use.
#include <nlohmann/json.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/JsonInteger.h"
#include "platform/engine/Light.h"
#include "platform/engine/ObjectTree.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/UI.h"

namespace engine::detail {
namespace {

// [x, y] into v; anything else leaves v as it was.
void ReadVector2(const nlohmann::json& d, const char* key, Vector2& v) {
    // A d that is not an object has no keys for find to match, so it ends here like a missing key.
    // Both elements are checked before either is converted, so [1, "a"] never changes only half of
    // v.
    auto it = d.find(key);
    if (it == d.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) return;
    v = {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

// [r, g, b] or [r, g, b, a] into c; anything else leaves c as it was.
void ReadColor(const nlohmann::json& d, const char* key, Color& c) {
    auto it = d.find(key);
    if (it == d.end() || !it->is_array() || (it->size() != 3 && it->size() != 4)) return;
    // Alpha starts at 1, so [1, 0, 0] gives (1, 0, 0, 1): a three-element colour is opaque and
    // does not keep the alpha c had.
    float v[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < it->size(); ++i) {
        // The channels gather in v and reach c only after the loop, so [1, 0, "x"] returns here
        // with c untouched.
        if (!(*it)[i].is_number()) return;
        v[i] = (*it)[i].get<float>();
    }
    c = {v[0], v[1], v[2], v[3]};
}

}  // namespace

// Each factory adds its component to the object it is given, applies the JSON fields and returns
// the component. d.value uses its fallback only when the key is absent: a present value of the
// wrong type, such as a string for "depth", throws a json type_error, whereas ReadVector2 and
// ReadColor skip malformed values.
void RegisterBuiltinComponentTypes() {
    using json = nlohmann::json;
    ComponentTypes::Register("Camera", [](SceneObject& o, const json& d) {
        auto* c = o.AddComponent<Camera>();
        // The fallbacks here repeat the initial values in Camera.h (depth 0, orthographic, size 5,
        // all mask bits set), so a change to one side needs the same change on the other.
        c->depth = d.value("depth", 0.0f);
        c->orthographic = d.value("orthographic", true);
        c->orthographicSize = d.value("orthographicSize", 5.0f);
        c->cullingMask = IntegerValue(d, "cullingMask", 0xffffffffu);
        return c;
    });
    ComponentTypes::Register("Text", [](SceneObject& o, const json& d) {
        auto* t = o.AddComponent<Text>();
        t->SetText(d.value("text", std::string()));
        return t;
    });
    ComponentTypes::Register("Slider", [](SceneObject& o, const json& d) {
        auto* s = o.AddComponent<Slider>();
        // The range goes in before the value so that SetValue runs with this slider's own limits
        // in place. Without "value", 0 is passed whatever the range is.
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
    // {"anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y], "sizeDelta": [w, h],
    //  "anchoredPosition": [x, y] or [x, y, z]}; the anchored position is applied last,
    // against the parent's rectangle (built before its children).
    ComponentTypes::Register("RectTransform", [](SceneObject& o, const json& d) {
        auto* r = o.AddComponent<RectTransform>();
        // Each property starts from the component's current value, so a missing or malformed key
        // hands the setter back what it already had.
        Vector2 v = r->anchorMin();
        ReadVector2(d, "anchorMin", v);
        r->SetAnchorMin(v);
        // v is shared by all four properties and must be reloaded before each read; otherwise a
        // missing "anchorMax" would receive the value of "anchorMin".
        v = r->anchorMax();
        ReadVector2(d, "anchorMax", v);
        r->SetAnchorMax(v);
        v = r->pivot();
        ReadVector2(d, "pivot", v);
        r->SetPivot(v);
        v = r->sizeDelta();
        ReadVector2(d, "sizeDelta", v);
        r->SetSizeDelta(v);
        if (auto p = d.find("anchoredPosition"); p != d.end() && p->is_array() && (p->size() == 2 || p->size() == 3)) {
            bool numeric = true;
            // All elements are checked first because get<float> throws on a string; [1, 2, "x"]
            // therefore leaves the position alone.
            for (const auto& n : *p) numeric = numeric && n.is_number();
            if (numeric) {
                // Two elements keep the object's local z: [10, 20] on an object at local z 3 gives
                // (10, 20, 3).
                const float z = p->size() == 3 ? (*p)[2].get<float>() : o.transform().localPosition().z;
                r->SetAnchoredPosition3D({(*p)[0].get<float>(), (*p)[1].get<float>(), z});
            }
        }
        return r;
    });
    ComponentTypes::Register("CanvasGroup", [](SceneObject& o, const json& d) {
        auto* g = o.AddComponent<CanvasGroup>();
        g->SetAlpha(d.value("alpha", 1.0f));
        g->interactable = d.value("interactable", true);
        g->blocksRaycasts = d.value("blocksRaycasts", true);
        g->ignoreParentGroups = d.value("ignoreParentGroups", false);
        return g;
    });
    ComponentTypes::Register("CanvasRenderer", [](SceneObject& o, const json& d) {
        auto* r = o.AddComponent<CanvasRenderer>();
        // The renderer's current colour is the fallback, so SetColor runs even when "color" is
        // missing.
        Color c = r->GetColor();
        ReadColor(d, "color", c);
        r->SetColor(c);
        return r;
    });
    ComponentTypes::Register("Light", [](SceneObject& o, const json& d) {
        auto* l = o.AddComponent<Light>();
        // The colour is read straight into the field, so without the key the light keeps the one
        // it was created with, while a missing intensity is set to 1.
        ReadColor(d, "color", l->color);
        l->intensity = d.value("intensity", 1.0f);
        return l;
    });
    ComponentTypes::Register("ParticleSystem", [](SceneObject& o, const json& d) {
        auto* p = o.AddComponent<ParticleSystem>();
        auto m = p->main();
        m.SetStartRotationXMultiplier(d.value("startRotationX", 0.0f));
        m.SetStartRotationYMultiplier(d.value("startRotationY", 0.0f));
        m.SetStartRotationZMultiplier(d.value("startRotationZ", 0.0f));
        return p;
    });
}

}  // namespace engine::detail
