/*
 * Turns touch and mouse input into handler calls on scene objects. Update feeds it to PointerDown,
 * PointerMove and PointerUp, which ray-cast through Locate and then run Press, ExitAndEnter, Drag
 * or Release on that pointer's own event data. The data lasts between feeds, so each step reads
 * the press target, drag target and hovered list left by the one before. The ray-cast scratch
 * lists are shared by all pointers, so a hit is copied into the event data before handlers run.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/Raycasters.h"
#include "platform/ui/detail/EnabledList.h"

namespace ui {
namespace {

using engine::Handle;
using engine::SceneObject;
using engine::Vector2;

// A function-local static, so the list exists by its first use whatever the order of static
// initialisation.
detail::EnabledList<EventSystem>& Systems() {
    static detail::EnabledList<EventSystem> s;
    return s;
}

// True when a goes before b.
bool HitBefore(const RaycastResult& a, const RaycastResult& b) {
    const BaseRaycaster* ma = a.module.Get();
    const BaseRaycaster* mb = b.module.Get();
    // Caster-level keys decide only between two different live casters; otherwise the per-hit keys
    // below do. Camera depths 5 and 1 put the hit at depth 5 first, while equal depths or a
    // missing camera leave it to the priorities.
    if (ma != mb && ma && mb) {
        const engine::Camera* ca = ma->eventCamera();
        const engine::Camera* cb = mb->eventCamera();
        if (ca && cb && ca->depth != cb->depth) return ca->depth > cb->depth;
        if (ma->sortOrderPriority() != mb->sortOrderPriority()) return ma->sortOrderPriority() > mb->sortOrderPriority();
        if (ma->renderOrderPriority() != mb->renderOrderPriority())
            return ma->renderOrderPriority() > mb->renderOrderPriority();
    }
    if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    // Depth counts only when both casters have the same root; otherwise distance decides.
    if (a.depth != b.depth && ma && mb && ma->rootRaycaster() == mb->rootRaycaster()) return a.depth > b.depth;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
}

// Null for a null object and for a root, which ends the upward walks.
SceneObject* Parent(SceneObject* o) {
    engine::Transform* p = o ? o->transform().parent() : nullptr;
    return p ? p->sceneObject() : nullptr;
}

// The nearest object that is `a` or an ancestor of it and also `b` or an ancestor of b.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
    // For two siblings this gives their parent; when a is itself an ancestor of b, it gives a.
    // Objects in separate trees share nothing and give null.
    for (SceneObject* x = a; x; x = Parent(x))
        for (SceneObject* y = b; y; y = Parent(y))
            if (x == y) return x;
    return nullptr;
}

// Seconds of unscaled time; the gap between two presses must be shorter than this.
constexpr float kMultiClickTime = 0.3f;

}  // namespace

// Both are handles, so a stored hit turns invalid once its object or its caster is gone.
bool RaycastResult::isValid() const { return sceneObject.Get() != nullptr && module.Get() != nullptr; }

SceneObject* BaseEventData::selectedObject() const {
    return eventSystem_ ? eventSystem_->currentSelectedObject() : nullptr;
}

EventSystem* EventSystem::current() {
    for (const auto& h : Systems().items())
        if (EventSystem* es = h.Get(); es && es->isActiveAndEnabled()) return es;
    return nullptr;
}

void EventSystem::OnEnable() {
    // Starts from the present mouse position, so the first Update does not report a move the mouse
    // never made.
    const engine::Vector3 m = engine::Input::mousePosition();
    lastMouse_ = {m.x, m.y};
    Systems().Add(this);
}

void EventSystem::OnDisable() { Systems().Remove(this); }

void EventSystem::Update() {
    using engine::Input;
    if (!readsEngineInput) return;
    const int touches = Input::touchCount();
    for (int i = 0; i < touches; ++i) {
        const engine::Touch t = Input::GetTouch(i);
        switch (t.phase) {
            case engine::TouchPhase::Began: PointerDown(t.fingerId, t.position); break;
            case engine::TouchPhase::Moved:
            case engine::TouchPhase::Stationary: PointerMove(t.fingerId, t.position); break;
            case engine::TouchPhase::Ended:
            case engine::TouchPhase::Canceled: PointerUp(t.fingerId, t.position); break;
        }
    }
    // Touches simulate the mouse: with a finger down the mouse is not read as well, and
    // its position is taken, so a lifted finger leaves no hovering mouse behind.
    const engine::Vector3 m = Input::mousePosition();
    const Vector2 at{m.x, m.y};
    const Vector2 last = lastMouse_;
    lastMouse_ = at;
    if (touches > 0) return;
    // The move goes before the buttons: on a frame that both moves and releases, pointer -1 drags
    // to the new point first, since PointerUp sends no drag.
    if (at != last) PointerMove(-1, at);
    for (int b = 0; b < 3; ++b) {
        const int id = -1 - b;
        // Down and up are tested separately, so a press and release within one frame give both, in
        // that order. The held-button move skips button 0, whose pointer was already moved above.
        if (Input::GetMouseButtonDown(b)) PointerDown(id, at, static_cast<InputButton>(b));
        if (Input::GetMouseButtonUp(b)) PointerUp(id, at);
        else if (b > 0 && Input::GetMouseButton(b)) PointerMove(id, at);
    }
}

void EventSystem::SetSelectedObject(SceneObject* selected, BaseEventData* eventData) {
    if (selecting_) {
        engine::Log::Error("[EventSystem] Attempting to select while already selecting an object.");
        return;
    }
    // Selecting the object already selected sends no events.
    if (selected_.Get() == selected) return;
    BaseEventData own(this);
    BaseEventData& data = eventData ? *eventData : own;
    selecting_ = true;
    // The old object is still the current selection while its deselect handlers run; the new one
    // is in place before its select handlers run.
    ExecuteEvents::Execute(selected_.Get(), data, &IDeselectHandler::OnDeselect);
    selected_ = selected;
    ExecuteEvents::Execute(selected_.Get(), data, &ISelectHandler::OnSelect);
    // Reached even when a handler throws, because Execute logs the exception and does not pass it
    // on.
    selecting_ = false;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    results.clear();
    BaseRaycaster::Active(raycasterScratch_);
    for (BaseRaycaster* r : raycasterScratch_) r->Raycast(eventData, results);
    // Stable, so hits that tie on every key keep the order in which they were gathered.
    std::stable_sort(results.begin(), results.end(), HitBefore);
}

void EventSystem::RaycastAll(Vector2 screen, std::vector<RaycastResult>& results) {
    PointerEventData probe(this);
    probe.position = screen;
    RaycastAll(probe, results);
}

// Reads pointerEnter and makes no new ray cast, so a released pointer counts as over nothing until
// it moves or presses again.
bool EventSystem::IsPointerOverObject(int pointerId) const {
    for (const auto& [id, p] : pointers_)
        if ((pointerId == -1 || id == pointerId) && p->data.pointerEnter.Get()) return true;
    return false;
}

PointerEventData* EventSystem::GetPointerData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second->data;
}

bool EventSystem::IsPointerDown(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second->down;
}

// Entries stay after the release, so the last press target and click count are there for the next
// press with the same id. The returned reference stays good when a handler adds another pointer.
EventSystem::PointerState& EventSystem::Pointer(int pointerId) {
    auto& slot = pointers_[pointerId];
    if (!slot) {
        slot = std::make_unique<PointerState>(this);
        slot->data.pointerId = pointerId;
    }
    return *slot;
}

void EventSystem::Locate(PointerEventData& data, Vector2 screen) {
    data.Reset();
    // Taken before position is overwritten: going from {100, 50} to {104, 50} gives {4, 0}.
    data.delta = screen - data.position;
    data.position = screen;
    data.scrollDelta = {};
    RaycastAll(data, raycastScratch_);
    // Cleared first, so a miss leaves no old hit behind. The list is sorted, so the first hit
    // whose object still exists is the topmost.
    data.pointerCurrentRaycast.Clear();
    for (const RaycastResult& r : raycastScratch_)
        if (r.sceneObject.Get()) {
            data.pointerCurrentRaycast = r;
            break;
        }
    raycastScratch_.clear();
}

void EventSystem::PointerDown(int pointerId, Vector2 screen, InputButton button) {
    PointerState& p = Pointer(pointerId);
    // The old press gets its pointer-up and any end-drag at its last position before the new one
    // overwrites its targets.
    if (p.down) PointerUp(pointerId, p.data.position);  // a press without its release
    p.data.button = button;
    // Set before Locate, so the jump from the pointer's last place does not count as movement.
    p.data.position = screen;
    Locate(p.data, screen);
    p.data.delta = {};
    // Set before Press, so handlers that ask IsPointerDown get true.
    p.down = true;
    Press(p.data);
}

void EventSystem::PointerMove(int pointerId, Vector2 screen) {
    PointerState& p = Pointer(pointerId);
    Locate(p.data, screen);
    ExitAndEnter(p.data, p.data.pointerCurrentRaycast.sceneObject.Get());
    // Read after the enter and exit handlers: if one of them released the pointer, no drag
    // follows.
    if (p.down) Drag(p.data);
}

void EventSystem::PointerUp(int pointerId, Vector2 screen) {
    PointerState& p = Pointer(pointerId);
    if (!p.down) return;
    // As on a touch screen, the release frame moves nothing: its hit decides the click.
    Locate(p.data, screen);
    // Cleared before Release, so a handler that feeds the same release again is stopped by the
    // check above.
    p.down = false;
    Release(p.data);
}

void EventSystem::Scroll(Vector2 screen, Vector2 delta) {
    // Uses data of its own, so scrolling leaves every pointer's hover, press and drag as they
    // were.
    PointerEventData data(this);
    data.position = screen;
    RaycastAll(data, raycastScratch_);
    for (const RaycastResult& r : raycastScratch_)
        if (r.sceneObject.Get()) {
            data.pointerCurrentRaycast = r;
            break;
        }
    raycastScratch_.clear();
    data.scrollDelta = delta;
    SceneObject* target = ExecuteEvents::GetEventHandler<IScrollHandler>(data.pointerCurrentRaycast.sceneObject.Get());
    ExecuteEvents::ExecuteHierarchy(target, data, &IScrollHandler::OnScroll);
}

void EventSystem::SetPress(PointerEventData& data, SceneObject* target) {
    // An unchanged target leaves lastPress alone. When Drag has already cleared the press, the
    // second clear in Release therefore does not wipe the remembered target.
    if (data.pointerPress.Get() == target) return;
    data.lastPress = data.pointerPress;
    data.pointerPress = target;
}

void EventSystem::Press(PointerEventData& data) {
    SceneObject* over = data.pointerCurrentRaycast.sceneObject.Get();
    data.eligibleForClick = true;
    data.dragging = false;
    // Set before the potential-drag call below, so that handler can turn the threshold off for
    // this press.
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;

    // The selection survives only if the nearest select handler at or above the hit is the
    // selected object itself.
    if (ExecuteEvents::GetEventHandler<ISelectHandler>(over) != currentSelectedObject())
        SetSelectedObject(nullptr, &data);
    if (data.pointerEnter.Get() != over) ExitAndEnter(data, over);

    SceneObject* pressed = ExecuteEvents::ExecuteHierarchy(over, data, &IPointerDownHandler::OnPointerDown);
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    const float now = engine::Time::unscaledTime();
    // Must come before SetPress, which overwrites lastPress. Presses on one target at 1.0, 1.2 and
    // 1.6 s count 1, 2 and 1, as the last gap of 0.4 s is too long.
    if (pressed && pressed == data.lastPress.Get())
        data.clickCount = now - data.clickTime < kMultiClickTime ? data.clickCount + 1 : 1;
    else
        data.clickCount = 1;
    SetPress(data, pressed);
    data.rawPointerPress = over;
    data.clickTime = now;

    // Searched apart from the press target: a press on a child can have a drag target further up
    // the hierarchy.
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    if (SceneObject* drag = data.pointerDrag.Get())
        ExecuteEvents::Execute(drag, data, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void EventSystem::Drag(PointerEventData& data) {
    SceneObject* drag = data.pointerDrag.Get();
    if (!data.IsPointerMoving() || !drag) return;
    if (!data.dragging) {
        const Vector2 d = data.pressPosition - data.position;
        const float threshold = static_cast<float>(pixelDragThreshold);
        // Compares squares to avoid a root. With a threshold of 10, an offset of {6, 8} gives 100
        // and starts the drag, while {6, 7} gives 85 and does not.
        if (!data.useDragThreshold || d.x * d.x + d.y * d.y >= threshold * threshold) {
            ExecuteEvents::Execute(drag, data, &IBeginDragHandler::OnBeginDrag);
            data.dragging = true;
        }
    }
    if (!data.dragging) return;
    // The drag takes over from a different press target, which gets its pointer-up and loses the
    // click. When one object is both, the press is kept and a release over it can still click.
    if (data.pointerPress.Get() != data.pointerDrag.Get()) {
        ExecuteEvents::Execute(data.pointerPress.Get(), data, &IPointerUpHandler::OnPointerUp);
        data.eligibleForClick = false;
        SetPress(data, nullptr);
        data.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute(data.pointerDrag.Get(), data, &IDragHandler::OnDrag);
}

void EventSystem::Release(PointerEventData& data) {
    SceneObject* over = data.pointerCurrentRaycast.sceneObject.Get();
    ExecuteEvents::Execute(data.pointerPress.Get(), data, &IPointerUpHandler::OnPointerUp);
    SceneObject* clickTarget = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // Read again after the pointer-up call, whose handler may have destroyed the target.
    SceneObject* press = data.pointerPress.Get();
    if (press && press == clickTarget && data.eligibleForClick)
        ExecuteEvents::Execute(press, data, &IPointerClickHandler::OnPointerClick);
    else if (data.pointerDrag.Get() && data.dragging)
        ExecuteEvents::ExecuteHierarchy(over, data, &IDropHandler::OnDrop);
    data.eligibleForClick = false;
    SetPress(data, nullptr);
    data.rawPointerPress = nullptr;
    // The drag target and flag are cleared only after this, so drop and end-drag handlers can
    // still read them.
    if (data.pointerDrag.Get() && data.dragging)
        ExecuteEvents::Execute(data.pointerDrag.Get(), data, &IEndDragHandler::OnEndDrag);
    data.dragging = false;
    data.pointerDrag = nullptr;
    // A touch leaves the screen: everything it was over gets its exit.
    ExitAndEnter(data, nullptr);
}

void EventSystem::ExitAndEnter(PointerEventData& data, SceneObject* target) {
    SceneObject* entered = data.pointerEnter.Get();
    // With no target, everything hovered is exited and the work ends; with nothing entered before,
    // the target's whole chain is entered below.
    if (!target || !entered) {
        // Copied first: an exit handler may move the pointer again.
        std::vector<Handle<SceneObject>> hovered;
        hovered.swap(data.hovered);
        for (const auto& h : hovered) ExecuteEvents::Execute(h.Get(), data, &IPointerExitHandler::OnPointerExit);
        if (!target) {
            data.pointerEnter = nullptr;
            return;
        }
        entered = nullptr;
    }
    if (entered == target) return;
    // Moving from C under B under A to D under A exits C, then B, and enters D; the shared A gets
    // neither event.
    SceneObject* common = CommonRoot(entered, target);
    for (SceneObject* o = entered; o && o != common; o = Parent(o)) {
        Handle<SceneObject> keep(o);
        ExecuteEvents::Execute(o, data, &IPointerExitHandler::OnPointerExit);
        std::erase_if(data.hovered, [o](const auto& h) { return h.Get() == o || h.Get() == nullptr; });
        // Once a handler has destroyed the object, its parent link can no longer be followed.
        if (!keep.Get()) break;
    }
    // Set before the enter calls, so their handlers already see the new object as the one entered.
    data.pointerEnter = target;
    for (SceneObject* o = target; o && o != common; o = Parent(o)) {
        Handle<SceneObject> keep(o);
        ExecuteEvents::Execute(o, data, &IPointerEnterHandler::OnPointerEnter);
        // This list is what a later release or miss goes through to send the exits.
        data.hovered.emplace_back(o);
        if (!keep.Get()) break;
    }
}

}  // namespace ui
