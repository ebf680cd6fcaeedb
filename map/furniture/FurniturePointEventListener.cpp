/*
 * Judges a press in two places: Update watches the clock for the press-start signal and the long
 * press, and OnPointerUp settles a press that is still open as a click. isPressing marks the open
 * press, and startPress records that onPressStart still has to be matched by onPressOver. The
 * flags are cleared before onPressOver is invoked, so each start is matched once.
 */
#include "map/furniture/FurniturePointEventListener.h"

#include <string>

#include "map/furniture/FurnitureArrangeStateManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "shell/lua/LuaFacade.h"

namespace BX::Map {
namespace {

constexpr auto kReady = static_cast<int32_t>(FurnitureArrangeState::Ready);
constexpr auto kNone = static_cast<int32_t>(FurnitureArrangeState::None);
constexpr auto kArranging = static_cast<int32_t>(FurnitureArrangeState::Arranging);

}  // namespace

void FurniturePointEventListener::OnPointerDown() {
    isPressing = true;
    startPressTime = engine::Time::time();
}

void FurniturePointEventListener::Update() {
    if (!isPressing) return;
    if (engine::Time::time() - startPressTime >= kPressStartDelay && !startPress) {
        startPress = true;
        onPressStart.Invoke();
    }
    // In a long frame both can happen at once: the press-start signal comes first.
    if (engine::Time::time() - startPressTime >= pressInterval &&
        FurnitureArrangeStateManager::Instance().furnitureArrangeState != kArranging) {
        // Closing the press here makes the later OnPointerUp return at once, so a long press is
        // not followed by a click. While the state is Arranging the press stays open, and it can
        // still become a long press if the state changes before the release.
        startPress = false;
        isPressing = false;
        onPressOver.Invoke();
        Send("OnFurnitureLongPress", FurnitureObject());
    }
}

void FurniturePointEventListener::OnPointerUp() {
    if (!isPressing) return;
    isPressing = false;
    if (startPress) {
        startPress = false;
        onPressOver.Invoke();
    }
    // The state is read after onPressOver has run, so a handler that changes it decides which
    // click is sent.
    FurnitureArrangeStateManager& manager = FurnitureArrangeStateManager::Instance();
    if (manager.furnitureArrangeState == kReady) {
        // A destroyed object counts as none.
        if (!manager.arrangingFurniture) Send("OnFurnitureArrangeClick", FurnitureObject());
    } else if (manager.furnitureArrangeState == kNone) {
        Send("OnFurnitureClick", FurnitureObject());
    }
}

void FurniturePointEventListener::OnPointerExit() { EndPress(); }

void FurniturePointEventListener::OnDisable() { EndPress(); }

void FurniturePointEventListener::EndPress() {
    isPressing = false;
    if (startPress) {
        startPress = false;
        onPressOver.Invoke();
    }
}

engine::SceneObject* FurniturePointEventListener::FurnitureObject() const {
    const engine::Transform* container = transform().parent();
    engine::Transform* furniture = container ? container->parent() : nullptr;
    if (!furniture) {
        engine::Log::Warning("FurniturePointEventListener: " + sceneObject()->name() +
                             " is not under a sprite container of a furniture object");
        return nullptr;
    }
    return furniture->sceneObject();
}

void FurniturePointEventListener::Send(const char* event, engine::SceneObject* furniture) {
    // Without a furniture object there is nothing to tell the scripts about.
    if (!furniture) return;
    // The event name is sent without arguments, so the object must be stored first. Storing it
    // also holds back arrange clicks until the field is emptied or the object is destroyed.
    FurnitureArrangeStateManager::Instance().arrangingFurniture = furniture;
    varnelo::Lua::LuaFacade::CallMethod(event);
}

}  // namespace BX::Map
