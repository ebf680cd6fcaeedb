#pragma once
// The event system: it ray-casts screen points through every enabled ray caster, keeps
// the selected object, and turns pointer input into the events of EventHandlers.h.
//
// Pointer input is fed to it: every frame (Update) it reads the engine's input when
// `readsEngineInput` is set (the default): each touch by its finger id (began: down;
// moved or stationary: move; ended or cancelled: up), or, when no finger is on the
// screen, the mouse (buttons 0, 1, 2 as pointers -1, -2, -3; a move of the position
// moves pointer -1). Tests and code may also feed synthetic presses (PointerDown /
// PointerMove / PointerUp / Scroll, each with the pointer's screen position). Each feed
// ray-casts at the position and then, as a touch screen does:
//   down  selection cleared when the press lands outside it; exit/enter; pointer-down up
//         the hierarchy from the hit (the object that took it, or else the nearest click
//         handler, is the press target); the nearest drag handler gets the potential-drag
//         call;
//   move  exit/enter; once the pointer has left the press position by
//         `pixelDragThreshold` pixels, begin-drag to the drag target, then (and on every
//         later move) pointer-up to a press target other than the drag target, and drag;
//   up    (no move or drag of its own: the release point only decides what it hits)
//         pointer-up to the press target; click when the release lands on the press
//         target (its nearest click handler) and no drag began, else drop up the
//         hierarchy from the hit during a drag; end-drag; exit from everything entered.
//   scroll  scroll to the nearest scroll handler of the hit.
// Enter and exit go to the object under the pointer and its ancestors, up to the root
// shared with the previous one. A press within 0.3 s of unscaled time of the last one on
// the same target counts up clickCount. A handler that destroys the event system must use
// the deferred engine::Destroy. Main thread only.
#include <map>
#include <memory>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/ui/EventData.h"

namespace ui {

class BaseRaycaster;

class EventSystem : public engine::Component {
public:
    // The first enabled event system, or null.
    static EventSystem* current();

    int pixelDragThreshold = 10;
    bool readsEngineInput = true;

    engine::SceneObject* currentSelectedObject() const { return selected_.Get(); }
    // Deselects the selected object and selects `selected` (deselect, then select
    // events); a call from inside a select or deselect handler is refused with a log.
    void SetSelectedObject(engine::SceneObject* selected, BaseEventData* eventData = nullptr);
    bool alreadySelecting() const { return selecting_; }

    // Every hit at the event's position, first the one on top: hits of different ray
    // casters by camera depth (higher first), then the casters' sort and render order
    // priorities; then sorting layer, sorting order (higher first), depth under one root
    // canvas (higher first), distance (nearer first) and the caster's own order.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results);
    // The same at a screen point.
    void RaycastAll(engine::Vector2 screen, std::vector<RaycastResult>& results);
    // Whether the pointer's last ray cast hit something (any pointer for -1).
    bool IsPointerOverObject(int pointerId = -1) const;

    // ---- pointer input ----
    void PointerDown(int pointerId, engine::Vector2 screen, InputButton button = InputButton::Left);
    void PointerMove(int pointerId, engine::Vector2 screen);
    void PointerUp(int pointerId, engine::Vector2 screen);
    void Scroll(engine::Vector2 screen, engine::Vector2 delta);
    // The pointer's data (made at its first use); null for an unknown pointer.
    PointerEventData* GetPointerData(int pointerId) const;
    bool IsPointerDown(int pointerId) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct PointerState {
        PointerEventData data;
        bool down = false;
        explicit PointerState(EventSystem* es) : data(es) {}
    };

    PointerState& Pointer(int pointerId);
    // Moves the pointer to `screen` and ray-casts there.
    void Locate(PointerEventData& data, engine::Vector2 screen);
    void Press(PointerEventData& data);
    void Release(PointerEventData& data);
    void Drag(PointerEventData& data);
    void ExitAndEnter(PointerEventData& data, engine::SceneObject* target);
    void SetPress(PointerEventData& data, engine::SceneObject* target);

    engine::Handle<engine::SceneObject> selected_;
    bool selecting_ = false;
    std::map<int, std::unique_ptr<PointerState>> pointers_;
    std::vector<RaycastResult> raycastScratch_;
    std::vector<BaseRaycaster*> raycasterScratch_;
    engine::Vector2 lastMouse_;
};

}  // namespace ui
