/*
 * Teaches the object tree to build the scroll lists and controls from JSON records and to carry
 * their settings over to copies. Two sets of rules are registered: one ties a record's type name
 * to a function that reads its fields into a component, the other ties a component type to a
 * function that copies settings from one instance to another. A setting has to appear in both for
 * a copied button, toggle or slider to match its source.
 */
#include "presentation/ui/ControlTypes.h"

#include <nlohmann/json.hpp>

#include "platform/engine/EditorData.h"
#include "platform/engine/Instantiate.h"
#include "platform/ui/UITypes.h"
#include "presentation/ui/BXButton.h"
#include "presentation/ui/BXDropdown.h"
#include "presentation/ui/BXSlider.h"
#include "presentation/ui/BXToggle.h"
#include "presentation/ui/InfiniteScroll.h"
#include "presentation/ui/PassDragToInfiniteScroll.h"
#include "presentation/ui/RaycastItemDrag.h"

namespace BX::Presentation {
namespace {

using json = nlohmann::json;
using engine::editor::Floats;
using engine::editor::Read;
using engine::editor::RegisterComponent;
using engine::RegisterCloner;

// Shared by the vertical and the horizontal list, whose own field names are the same. The plain
// scroll-view fields are read first, then those the lists add.
template <class List>
void ReadList(const json& d, List& list) {
    ui::ReadScrollRect(d, list);
    Read(d, "totalCount", list.totalCount);
    Read(d, "newObjectsPerFrame", list.newObjectsPerFrame);
    Read(d, "threshold", list.threshold);
    Read(d, "reverseDirection", list.reverseDirection);
    std::string folder, templateName;
    int poolSize = 0;
    Read(d, "folderPath", folder);
    Read(d, "templateName", templateName);
    Read(d, "poolSize", poolSize);
    // Folder and pool size matter only together with a template name. Without one templateSource
    // stays as it was, and a list that has none cannot fill itself.
    if (!templateName.empty())
        list.templateSource = std::make_shared<UI::InfiniteScrollTemplateSource>(folder, templateName, poolSize);
}

// Takes the base type on both sides, so the same function serves as the copy rule of each graphic
// that adds no settings of its own.
void CopyGraphic(const ui::Graphic& f, ui::Graphic& t) {
    t.color = f.color;
    t.raycastTarget = f.raycastTarget;
    t.material = f.material;
}

void RegisterFactories() {
    RegisterComponent<UI::InfiniteVerticalScroll>("InfiniteVerticalScroll", ReadList<UI::InfiniteVerticalScroll>);
    RegisterComponent<UI::InfiniteHorizontalScroll>("InfiniteHorizontalScroll", ReadList<UI::InfiniteHorizontalScroll>);
    RegisterComponent<UI::PassDragToInfiniteScroll>(
        "PassDragToInfiniteScroll", [](const json& d, UI::PassDragToInfiniteScroll& p) { Read(d, "Threshold", p.Threshold); });
    RegisterComponent<UI::BXButton>("BXButton", [](const json& d, UI::BXButton& b) {
        Read(d, "interactable", b.interactable);
        Read(d, "pressScale", b.pressScale);
        Read(d, "buttonEffect", b.buttonEffect);
        Read(d, "buttonEffectDuration", b.buttonEffectDuration);
        Read(d, "timeThreshold", b.timeThreshold);
        Read(d, "longPressStatus", b.longPressStatus);
        Read(d, "clickCooldown", b.clickCooldown);
        // v has no starting values, so it is used only after Floats has reported success;
        // otherwise the button keeps its own delta.
        float v[4];
        if (auto it = d.find("raycastAreaDelta"); it != d.end() && Floats(*it, v, 4))
            b.raycastAreaDelta = {v[0], v[1], v[2], v[3]};
    });
    RegisterComponent<UI::BXToggle>("BXToggle", [](const json& d, UI::BXToggle& t) {
        // The local starts from the toggle's current state, so that state is written back if the
        // read stores nothing. Listeners are not told of the loaded state.
        bool on = t.isOn();
        Read(d, "isOn", on);
        t.SetIsOnWithoutNotify(on);
        Read(d, "interactable", t.interactable);
        Read(d, "objIsOnFalse", t.objIsOnFalsePath);
        Read(d, "objIsOnTrue", t.objIsOnTruePath);
    });
    RegisterComponent<UI::BXSlider>("BXSlider", [](const json& d, UI::BXSlider& s) {
        Read(d, "fillRect", s.fillRectPath);
        UI::BXSlider::Direction direction = s.direction();
        Read(d, "direction", direction);
        s.SetDirection(direction);
        // One local is reused, loaded from the slider before each read. The range goes in before
        // the value, so with maxValue 100 and value 30 the limit is already 100 when 30 is set.
        float v = s.minValue();
        Read(d, "minValue", v);
        s.SetMinValue(v);
        v = s.maxValue();
        Read(d, "maxValue", v);
        s.SetMaxValue(v);
        v = s.value();
        Read(d, "value", v);
        s.SetValue(v);
    });
    RegisterComponent<UI::BXDropdown>("BXDropdown", [](const json& d, UI::BXDropdown& dd) {
        Read(d, "interactable", dd.interactable);
        Read(d, "content", dd.contentPath);
        Read(d, "dropdownItem", dd.dropdownItemPath);
        Read(d, "totalCount", dd.totalCount);
        int value = dd.value();
        Read(d, "value", value);
        dd.SetValue(value);
    });
    RegisterComponent<UI::RaycastItemDrag>("RaycastItemDrag",
                                           [](const json& d, UI::RaycastItemDrag& r) { Read(d, "raycastTarget", r.raycastTarget); });
}

void RegisterCloners() {
    // Mirrors the fields read for BXButton above; a setting left out here would not reach a copied
    // button.
    RegisterCloner<UI::BXButton>([](const UI::BXButton& f, UI::BXButton& t) {
        t.interactable = f.interactable;
        t.pressScale = f.pressScale;
        t.buttonEffect = f.buttonEffect;
        t.buttonEffectDuration = f.buttonEffectDuration;
        t.timeThreshold = f.timeThreshold;
        t.longPressStatus = f.longPressStatus;
        t.clickCooldown = f.clickCooldown;
        t.raycastAreaDelta = f.raycastAreaDelta;
    });
    RegisterCloner<UI::BXToggle>([](const UI::BXToggle& f, UI::BXToggle& t) {
        t.interactable = f.interactable;
        t.SetIsOnWithoutNotify(f.isOn());
        // Paths are copied rather than the objects they lead to, since a path is meant to be
        // looked up below the copy itself.
        t.objIsOnFalsePath = f.objIsOnFalsePath;
        t.objIsOnTruePath = f.objIsOnTruePath;
    });
    RegisterCloner<UI::BXSlider>([](const UI::BXSlider& f, UI::BXSlider& t) {
        t.fillRectPath = f.fillRectPath;
        t.SetDirection(f.direction());
        t.SetMinValue(f.minValue());
        t.SetMaxValue(f.maxValue());
        t.SetValue(f.value());
    });
    RegisterCloner<UI::BXDropdownItem>([](const UI::BXDropdownItem& f, UI::BXDropdownItem& t) { t.interactable = f.interactable; });
    RegisterCloner<UI::BXDropdownItemBridge>(
        [](const UI::BXDropdownItemBridge& f, UI::BXDropdownItemBridge& t) { t.interactable = f.interactable; });
    RegisterCloner<UI::Empty4RaycastOnly>(CopyGraphic);
    // lastClickTime is left out, so a copy does not inherit a cooldown that is still running on
    // its source.
    RegisterCloner<UI::Empty4RaycastWithClick>([](const UI::Empty4RaycastWithClick& f, UI::Empty4RaycastWithClick& t) {
        CopyGraphic(f, t);
        t.buttonEffect = f.buttonEffect;
        t.clickCooldown = f.clickCooldown;
    });
    RegisterCloner<UI::RaycastItemDrag>(CopyGraphic);
}

}  // namespace

void RegisterControlTypes() {
    RegisterFactories();
    RegisterCloners();
}

}  // namespace BX::Presentation
