#include "presentation/ui/UIWidgetTypes.h"

#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/engine/ObjectTree.h"
#include "presentation/ui/BXDropdownItem.h"
#include "presentation/ui/CenterOn.h"
#include "presentation/ui/Empty4Raycast.h"
#include "presentation/ui/UIPanelUtility.h"
#include "presentation/ui/UITextTypeWriter.h"

namespace BX::Presentation {
namespace {

using json = nlohmann::json;

// Leaves `into` as it was when the key is missing or of the wrong kind.
template <class T>
void Read(const json& d, const char* key, T& into) {
    auto it = d.find(key);
    if (it == d.end()) return;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) into = it->get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        if (it->is_number_integer()) into = static_cast<T>(it->get<int>());
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) into = it->get<std::string>();
    } else {
        if (it->is_number()) into = it->get<T>();
    }
}

template <class T, class F>
void Factory(const char* type, F read) {
    engine::ComponentTypes::Register(type, [read](engine::SceneObject& o, const json& d) {
        T* c = o.AddComponent<T>();
        read(d, *c);
        return c;
    });
}

}  // namespace

void RegisterUIWidgetTypes() {
    Factory<UIPanelUtility>("UIPanelUtility", [](const json& d, UIPanelUtility& p) {
        Read(d, "OnEnableEffect", p.OnEnableEffect);
        Read(d, "OnDisableEffect", p.OnDisableEffect);
        Read(d, "delta", p.delta);
        Read(d, "time", p.time);
    });
    Factory<UITools::CenterOn>("CenterOn", [](const json& d, UITools::CenterOn& c) { Read(d, "scrollSpeed", c.scrollSpeed); });
    Factory<UI::UITextTypeWriter>("UITextTypeWriter", [](const json& d, UI::UITextTypeWriter& t) {
        Read(d, "pause", t.pause);
        Read(d, "BgIsVariable", t.BgIsVariable);
        Read(d, "InfoBgSpaceHeight", t.InfoBgSpaceHeight);
    });
    Factory<UI::Empty4RaycastOnly>("Empty4RaycastOnly",
                                   [](const json& d, UI::Empty4RaycastOnly& e) { Read(d, "raycastTarget", e.raycastTarget); });
    Factory<UI::Empty4RaycastWithClick>("Empty4RaycastWithClick", [](const json& d, UI::Empty4RaycastWithClick& e) {
        Read(d, "raycastTarget", e.raycastTarget);
        Read(d, "buttonEffect", e.buttonEffect);
        Read(d, "clickCooldown", e.clickCooldown);
    });
    Factory<UI::BXDropdownItem>("BXDropdownItem", [](const json& d, UI::BXDropdownItem& i) { Read(d, "interactable", i.interactable); });
    Factory<UI::BXDropdownItemBridge>("BXDropdownItemBridge",
                                      [](const json& d, UI::BXDropdownItemBridge& i) { Read(d, "interactable", i.interactable); });
}

}  // namespace BX::Presentation
