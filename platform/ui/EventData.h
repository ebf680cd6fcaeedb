#pragma once
// What the event system hands to the handlers of an event: BaseEventData for every
// event, PointerEventData for the pointer's events, and the ray-cast hit records they
// carry. Plain data; objects are held by handle, so a hit or a press target destroyed
// meanwhile reads as null. Main thread only.
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace ui {

class BaseRaycaster;
class EventSystem;

// One hit of a ray cast: the object hit and how it sorts against the other hits.
struct RaycastResult {
    engine::Handle<engine::SceneObject> sceneObject;
    engine::Handle<BaseRaycaster> module;  // the ray-caster that found it
    float distance = 0;      // from the event camera (0 without one)
    float index = 0;         // position among the ray-caster's own hits
    int depth = 0;           // draw order under its canvas: higher is drawn later, on top
    int sortingLayer = 0;    // the value of the sorting layer, higher on top
    int sortingOrder = 0;
    engine::Vector3 worldPosition;
    engine::Vector3 worldNormal;
    engine::Vector2 screenPosition;

    // An object was hit and its ray caster still exists.
    bool isValid() const;
    void Clear() { *this = RaycastResult{}; }
};

// Data of any event. A handler may mark it used; the event system does not read the
// mark itself, it is there for the handlers that follow.
class BaseEventData {
public:
    explicit BaseEventData(EventSystem* eventSystem = nullptr) : eventSystem_(eventSystem) {}
    virtual ~BaseEventData() = default;

    EventSystem* eventSystem() const { return eventSystem_; }
    // The event system's selected object at the time of the call.
    engine::SceneObject* selectedObject() const;

    bool used() const { return used_; }
    void Use() { used_ = true; }
    void Reset() { used_ = false; }

private:
    EventSystem* eventSystem_;
    bool used_ = false;
};

enum class InputButton : int { Left = 0, Right = 1, Middle = 2 };

// One pointer (a finger or the mouse) as the event system follows it from its press to
// its release: where it is, what it entered, pressed and drags.
class PointerEventData : public BaseEventData {
public:
    using BaseEventData::BaseEventData;

    int pointerId = 0;
    InputButton button = InputButton::Left;
    engine::Vector2 position;       // screen pixels, origin bottom left
    engine::Vector2 delta;          // since the last move
    engine::Vector2 pressPosition;  // where the press went down
    engine::Vector2 scrollDelta;
    int clickCount = 0;
    float clickTime = 0;            // unscaled time of the last click
    bool eligibleForClick = false;  // the press has not turned into a drag
    bool dragging = false;
    bool useDragThreshold = true;

    engine::Handle<engine::SceneObject> pointerEnter;    // the object the pointer is over
    engine::Handle<engine::SceneObject> pointerPress;    // the object that took the press
    engine::Handle<engine::SceneObject> rawPointerPress; // the object hit by the press
    engine::Handle<engine::SceneObject> lastPress;       // the press target of the last press
    engine::Handle<engine::SceneObject> pointerDrag;     // the object that takes the drag
    std::vector<engine::Handle<engine::SceneObject>> hovered;  // pointerEnter and its ancestors

    RaycastResult pointerCurrentRaycast;  // the first hit under the pointer now
    RaycastResult pointerPressRaycast;    // the first hit when it was pressed

    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
    bool IsScrolling() const { return scrollDelta.x != 0 || scrollDelta.y != 0; }
};

}  // namespace ui
