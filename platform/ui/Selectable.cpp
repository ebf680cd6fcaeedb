/*
 * The pointer and selection callbacks just set or clear three flags, and currentSelectionState
 * works the state out from them and from interactability at each call, so a change of a canvas
 * group shows at once. Selecting goes through the current event system; hasSelection_ follows its
 * OnSelect and OnDeselect calls, not the request itself.
 */
#include "platform/ui/Selectable.h"

#include "platform/ui/CanvasGroups.h"
#include "platform/ui/EventSystem.h"

namespace ui {

// A cast sideways to the other base of the mixed object; on a reference it throws std::bad_cast
// when the object is no Component.
const engine::Component& SelectableBehaviour::Owner() const { return dynamic_cast<const engine::Component&>(*this); }

bool SelectableBehaviour::IsInteractable() const {
    return interactableFlag() && CanvasGroups::AllowInteraction(*Owner().sceneObject());
}

SelectionState SelectableBehaviour::currentSelectionState() const {
    // The order is the priority: a selected control held down reads Pressed.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void SelectableBehaviour::Select() {
    EventSystem* es = EventSystem::current();
    // A request made during a selection change is dropped, not queued.
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedObject(Owner().sceneObject());
}

void SelectableBehaviour::OnPointerEnter(PointerEventData&) { pointerInside_ = true; }

void SelectableBehaviour::OnPointerExit(PointerEventData&) { pointerInside_ = false; }

void SelectableBehaviour::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left) return;
    if (IsInteractable()) {
        if (EventSystem* es = EventSystem::current(); es && !es->alreadySelecting())
            es->SetSelectedObject(Owner().sceneObject(), &eventData);
    }
    pointerDown_ = true;
}

void SelectableBehaviour::OnPointerUp(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left) return;
    pointerDown_ = false;
}

void SelectableBehaviour::OnSelect(BaseEventData&) { hasSelection_ = true; }

void SelectableBehaviour::OnDeselect(BaseEventData&) { hasSelection_ = false; }

void SelectableBehaviour::ResetSelectionState() {
    pointerInside_ = false;
    pointerDown_ = false;
    hasSelection_ = false;
}

}  // namespace ui
