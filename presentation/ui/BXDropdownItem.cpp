/*
 * Keeps the index, header flag and dropdown a row was given, and turns clicks and cancels on the
 * row into calls on that dropdown. The bridge variant passes the same data on to Lua.
 */
#include "presentation/ui/BXDropdownItem.h"

#include "foundation/debug/Debug.h"
#include "platform/ui/EventSystem.h"
#include "shell/components/LuaEngineObject.h"

namespace BX::UI {

// The handle stores a component, so the interface is reached by a cross cast; an empty handle
// gives null.
IDropdown* BXDropdownItem::dropdown() const { return dynamic_cast<IDropdown*>(dropdown_.Get()); }

void BXDropdownItem::SetData(int index, bool header, IDropdown* dropdown) {
    idx = index;
    isHeader = header;
    auto* component = dynamic_cast<engine::Component*>(dropdown);
    if (dropdown && !component) BX::Debug::LogError("[BXDropdownItem] a dropdown must be a component; kept none");
    dropdown_ = component;
}

void BXDropdownItem::OnPointerEnter(ui::PointerEventData& eventData) {
    Selectable::OnPointerEnter(eventData);
    if (ui::EventSystem* es = ui::EventSystem::current()) es->SetSelectedObject(sceneObject());
}

void BXDropdownItem::OnPointerClick(ui::PointerEventData&) {
    IDropdown* d = dropdown();
    if (!d) return;
    if (isHeader) {
        d->Show();
        return;
    }
    d->SetValue(idx);
    // The value's handlers may have destroyed the dropdown.
    if (IDropdown* still = dropdown()) still->Hide();
}

void BXDropdownItem::OnCancel(ui::BaseEventData&) {
    if (IDropdown* d = dropdown()) d->Hide();
}

void BXDropdownItemBridge::SetData(int index, bool header, IDropdown* dropdown) {
    // Must come first: dropdownComponent() below reads what the base has just stored.
    BXDropdownItem::SetData(index, header, dropdown);
    // Looked up once and kept; while none is found, each call tries again.
    if (!behavior.Get()) behavior = sceneObject()->GetComponent<BxLuaComponent>();
    if (BxLuaComponent* b = behavior.Get())
        b->BridgeFunction("SetData", callBack, index, header, LuaEngineObject{dropdownComponent()});
}

}  // namespace BX::UI
