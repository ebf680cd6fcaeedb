#pragma once
// A toggle: a selectable that flips its value on a click with the primary button (or a
// submit) while active and interactable, and tells onValueChanged with the new value.
// Main thread only.
#include "platform/engine/UI.h"
#include "platform/ui/Selectable.h"

namespace ui {

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    engine::Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // A new value is told to onValueChanged.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;

private:
    void Flip();
    bool isOn_ = true;
};

}  // namespace ui
