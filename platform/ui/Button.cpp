/*
 * Pointer clicks and submits both end in Press, which runs onClick only while the button is active
 * and interactable.
 */
#include "platform/ui/Button.h"

namespace ui {

bool Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left) return;
    Press();
}

void Button::OnSubmit(BaseEventData&) { Press(); }

}  // namespace ui
