#pragma once
// The UI's button: the engine's button (its onClick, interactable flag and Click())
// taking pointer input as a selectable. A click with the primary button, or a submit,
// on an active and interactable button (canvas groups included) runs onClick.
// Object trees built after ui::RegisterUITypes() make this button for "Button".
// Main thread only.
#include "platform/engine/UI.h"
#include "platform/ui/Selectable.h"

namespace ui {

class Button : public engine::Button, public SelectableBehaviour, public IPointerClickHandler, public ISubmitHandler {
public:
    // What a click does: onClick, when the button is active and interactable. True when
    // the click reached the handlers.
    bool Press();

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnDisable() override { ResetSelectionState(); }

protected:
    bool interactableFlag() const override { return interactable; }
};

}  // namespace ui
