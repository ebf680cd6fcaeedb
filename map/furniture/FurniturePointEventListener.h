#pragma once
// The press listener of a furniture sprite: it turns pointer input into a press-start
// signal (once a press has lasted 0.2 s), a press-over signal (when such a press ends in
// any way) and the furniture events the arrange state allows, sent to the scripts by name
// through LuaFacade with the furniture object in
// FurnitureArrangeStateManager::Instance().arrangingFurniture, set just before each call:
//   "OnFurnitureLongPress"     the press lasted pressInterval and the state is not 2;
//   "OnFurnitureArrangeClick"  a release in state 1 while nothing is being arranged;
//   "OnFurnitureClick"         a release in state 0.
// Any release before the long press fires is a click, however long the press was. Times
// are the scaled game clock (a time scale of 0 holds presses). The furniture object is the
// parent of the sprite container, which is the parent of the listener's object. A press
// also ends, like the pointer leaving the sprite, when the listener is disabled (its
// sprite goes back to a pool). Main thread only.
#include "platform/engine/SceneObject.h"
#include "platform/engine/UI.h"
#include "platform/ui/EventHandlers.h"

namespace BX::Map {

class FurniturePointEventListener : public engine::Component,
                                    public ui::IPointerDownHandler,
                                    public ui::IPointerUpHandler,
                                    public ui::IPointerExitHandler {
public:
    static constexpr float kPressStartDelay = 0.2f;

    float startPressTime = 0;  // the scaled clock when the pointer went down
    bool startPress = false;   // the press-start signal has been given for this press
    bool isPressing = false;
    float pressInterval = 1.2f;  // a press this long is a long press
    engine::ClickEvent onPressStart;
    engine::ClickEvent onPressOver;

    // The pointer's events, from the event system (the sprite needs something its ray
    // casters hit, such as a 2-D polygon collider) or called directly; the data is not read.
    void OnPointerDown(ui::PointerEventData&) override { OnPointerDown(); }
    void OnPointerUp(ui::PointerEventData&) override { OnPointerUp(); }
    void OnPointerExit(ui::PointerEventData&) override { OnPointerExit(); }
    void OnPointerDown();
    void OnPointerUp();
    void OnPointerExit();

    // The parent of the parent of this object; none (logged) without them.
    engine::SceneObject* FurnitureObject() const;

    void Update() override;
    void OnDisable() override;

private:
    // Ends a press without a furniture event: the press-over signal if it had started.
    void EndPress();
    void Send(const char* event, engine::SceneObject* furniture);
};

}  // namespace BX::Map
