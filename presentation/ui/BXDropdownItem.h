#pragma once
// BX::UI::BXDropdownItem: one row of the game's dropdown list, and the row shown in the
// closed dropdown (its header). It talks to its dropdown through IDropdown, which the
// dropdown component implements; it holds the dropdown by handle, so a destroyed one is
// absent.
//   enter   the selectable's own enter handling (highlight), then the event system
//           selects the row's object;
//   click   nothing without a dropdown; a header opens the list (Show); any other row
//           sets the dropdown's value to its index and closes the list (Hide);
//   cancel  closes the list when there is a dropdown.
// BXDropdownItemBridge also hands SetData to the Lua instance of its object's
// BxLuaComponent ("SetData" with the instance, the index, the header flag and the
// dropdown); without a bound component only the base data is kept. Main thread only.
#include "platform/ui/Selectable.h"
#include "shell/components/BxLuaComponent.h"

namespace BX::UI {

// What a dropdown offers its rows. The implementer is an engine component.
class IDropdown {
public:
    virtual ~IDropdown() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetValue(int value) = 0;
};

class BXDropdownItem : public ui::Selectable, public ui::IPointerClickHandler, public ui::ICancelHandler {
public:
    int idx = -1;
    bool isHeader = false;

    // The dropdown; null when absent or destroyed.
    IDropdown* dropdown() const;
    engine::Component* dropdownComponent() const { return dropdown_.Get(); }

    virtual void SetData(int index, bool header, IDropdown* dropdown);

    void OnPointerEnter(ui::PointerEventData& eventData) override;
    void OnPointerClick(ui::PointerEventData& eventData) override;
    void OnCancel(ui::BaseEventData& eventData) override;

private:
    engine::Handle<engine::Component> dropdown_;
};

class BXDropdownItemBridge : public BXDropdownItem {
public:
    void SetData(int index, bool header, IDropdown* dropdown) override;

private:
    engine::Handle<BxLuaComponent> behavior;
    BxLuaFunctionCache callBack;
};

}  // namespace BX::UI
