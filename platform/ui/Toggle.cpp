/*
 * Clicks and submits meet in Flip, which checks interactability; SetIsOn itself does not.
 */
#include "platform/ui/Toggle.h"

namespace ui {

void Toggle::SetIsOn(bool on) {
    if (isOn_ == on) return;
    // Stored before the call, so listeners read the new value.
    isOn_ = on;
    onValueChanged.Invoke(on);
}

void Toggle::Flip() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button == InputButton::Left) Flip();
}

void Toggle::OnSubmit(BaseEventData&) { Flip(); }

}  // namespace ui
