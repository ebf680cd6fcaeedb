/*
 * Tells the object-tree loader how to fill each panel and widget component from its JSON record.
 * Every registration pairs the type name used in records with a function that copies named fields
 * into the component, and the scroll lists and controls follow through RegisterControlTypes.
 */
#include "presentation/ui/UIWidgetTypes.h"

#include <nlohmann/json.hpp>

#include "platform/engine/EditorData.h"
#include "platform/engine/ObjectTree.h"
#include "presentation/ui/BXDropdownItem.h"
#include "presentation/ui/CenterOn.h"
#include "presentation/ui/ControlTypes.h"
#include "presentation/ui/Empty4Raycast.h"
#include "presentation/ui/UIPanelUtility.h"
#include "presentation/ui/UITextTypeWriter.h"

namespace BX::Presentation {

using json = nlohmann::json;
using engine::editor::Read;
using engine::editor::RegisterComponent;

// A new field that records should carry needs its own Read line here; without one the value in the
// record is ignored.
void RegisterUIWidgetTypes() {
    RegisterComponent<UIPanelUtility>("UIPanelUtility", [](const json& d, UIPanelUtility& p) {
        Read(d, "OnEnableEffect", p.OnEnableEffect);
        Read(d, "OnDisableEffect", p.OnDisableEffect);
        Read(d, "delta", p.delta);
        Read(d, "time", p.time);
    });
    RegisterComponent<UITools::CenterOn>("CenterOn", [](const json& d, UITools::CenterOn& c) { Read(d, "scrollSpeed", c.scrollSpeed); });
    RegisterComponent<UI::UITextTypeWriter>("UITextTypeWriter", [](const json& d, UI::UITextTypeWriter& t) {
        // currentPause and InfoBg are not read, so they start at 0 and empty until SetSpeed,
        // SpeedUpDisplay or SetInfoBg changes them.
        Read(d, "pause", t.pause);
        Read(d, "BgIsVariable", t.BgIsVariable);
        Read(d, "InfoBgSpaceHeight", t.InfoBgSpaceHeight);
    });
    RegisterComponent<UI::Empty4RaycastOnly>("Empty4RaycastOnly",
                                   [](const json& d, UI::Empty4RaycastOnly& e) { Read(d, "raycastTarget", e.raycastTarget); });
    RegisterComponent<UI::Empty4RaycastWithClick>("Empty4RaycastWithClick", [](const json& d, UI::Empty4RaycastWithClick& e) {
        Read(d, "raycastTarget", e.raycastTarget);
        Read(d, "buttonEffect", e.buttonEffect);
        Read(d, "clickCooldown", e.clickCooldown);
    });
    RegisterComponent<UI::BXDropdownItem>("BXDropdownItem", [](const json& d, UI::BXDropdownItem& i) { Read(d, "interactable", i.interactable); });
    RegisterComponent<UI::BXDropdownItemBridge>("BXDropdownItemBridge",
                                      [](const json& d, UI::BXDropdownItemBridge& i) { Read(d, "interactable", i.interactable); });
    // Called from here so that start-up needs a single call for both groups.
    RegisterControlTypes();
}

}  // namespace BX::Presentation
