#pragma once
// The start-up states of GameMain: Splash (configuration) → Update (hot update) →
// Loading (Lua host, bundles, main script, main scene) → Map (the running game). No
// state follows Map. Main thread only.
#include <memory>
#include <string>

#include "foundation/events/GameEventArgs.h"
#include "foundation/fsm/FSMState.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Handle.h"

namespace BX::Util {
class IUpdateHandler;
}

namespace varnelo {
class GameMain;
}

namespace varnelo::GameFSM {

class BaseState : public FSM::FSMState<GameMain> {
public:
    // The owning machine's context: the boot component.
    GameMain* Context() const;
};

class SplashState final : public BaseState {
public:
    void OnEnter(BX::EventArgs* args) override;
};

class UpdateState final : public BaseState {
public:
    static constexpr const char* kPanelPath = "UIRoot/UpdatePanel";

    void OnEnter(BX::EventArgs* args) override;
    void OnUpdate(fixed::FP deltaTime) override;
    void OnExit() override;

    bool updateCompleted() const { return m_UpdateCompleted; }
    bool hooked() const { return m_Hooked; }

private:
    // Finds the panel and its screen and starts the updater; false (logged once) while
    // either is missing, and the state waits for them.
    bool TryHookUp();
    void OnUpdateCompleted(BX::EventArgs* args);

    engine::Handle<engine::SceneObject> m_UpdatePanel;
    engine::Handle<engine::Component> m_UpdateScreen;  // the panel's update screen component
    BX::Util::IUpdateHandler* m_UpdateMgr = nullptr;   // the same component, as the updater's handler
    bool m_UpdateCompleted = false;
    bool m_Hooked = false;
    bool m_Reported = false;
};

class LoadingState final : public BaseState {
public:
    void OnEnter(BX::EventArgs* args) override;

    // Sends event 13 with the text, then event 14 with the percentage.
    void UpdateUIMessage(int progress, const std::string& message);
    void TakeArgs();
    void RecycleArgs();

private:
    std::unique_ptr<Event::GameLoadProgressArgs> m_ProgressArgs;
    std::unique_ptr<Event::GameLoadStateArgs> m_StateArgs;
};

class MapState final : public BaseState {
public:
    void OnEnter(BX::EventArgs* args) override;
    void OnUpdate(fixed::FP deltaTime) override;
    void OnLateUpdate(fixed::FP deltaTime) override;
    void OnFixedUpdate(fixed::FP deltaTime) override;
    void OnEvent(int eventID, BX::EventArgs* args) override;

    bool inited() const { return m_Inited; }
    engine::Camera* uiCamera() const { return m_UICamera.Get(); }
    engine::Camera* uiTopCamera() const { return m_UITopCamera.Get(); }

private:
    // Finds "Cameras" and its two UI cameras and shows them; logs once while missing.
    bool TryFindCameras();

    engine::Handle<engine::Camera> m_UICamera;
    engine::Handle<engine::Camera> m_UITopCamera;
    bool m_Inited = false;
    bool m_CamerasFound = false;
    bool m_Reported = false;
};

}  // namespace varnelo::GameFSM
