#pragma once
// Controls the pointer can press and the event system can select.
//
// SelectableBehaviour holds what every such control shares, once: its selection state
// (normal, highlighted while the pointer is over it, pressed while the pointer is down
// on it, selected while the event system has it selected, disabled while it does not
// take input), and the rule that it takes input only when its own flag is set and no
// canvas group above it forbids interaction. A press with the primary button on an
// interactable control selects its object. It is mixed into a component:
//   ui::Selectable   the bare selectable component (the base of toggles and lists);
//   ui::Button       engine::Button with this behaviour (Button.h);
//   ui::Toggle       a Selectable that flips a value (Toggle.h).
// Main thread only.
#include "platform/engine/SceneObject.h"
#include "platform/ui/EventHandlers.h"

namespace ui {

enum class SelectionState : int { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

class SelectableBehaviour : public IPointerEnterHandler,
                            public IPointerExitHandler,
                            public IPointerDownHandler,
                            public IPointerUpHandler,
                            public ISelectHandler,
                            public IDeselectHandler {
public:
    // Its own flag and every canvas group above allow input.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    bool hasSelection() const { return hasSelection_; }
    // Makes the current event system select this control's object.
    void Select();

    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

protected:
    // The control's own interactable flag.
    virtual bool interactableFlag() const = 0;
    // What a disabled control forgets.
    void ResetSelectionState();

private:
    // The component the behaviour is mixed into (every user of it is one).
    const engine::Component& Owner() const;

    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;
};

class Selectable : public engine::Component, public SelectableBehaviour {
public:
    bool interactable = true;

    void OnDisable() override { ResetSelectionState(); }

protected:
    bool interactableFlag() const override { return interactable; }
};

}  // namespace ui
