#pragma once
// varnelo::GameMain: the boot component. One sits in the first scene; its creation
// configures the engine and starts the start-up state machine, and every frame runs, in
// this order, the foundation services (performance, budgeted routines, timers), the
// game-server pump and the current state. Pause, focus, quit and low memory become
// state-machine events, a bridge call and a memory clean-up. Main thread only.
#include <memory>

#include "foundation/fsm/FStateMachine.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

namespace varnelo {

class GameMain : public engine::Component {
public:
    using StateMachine = FSM::FStateMachine<GameMain>;

    ~GameMain() override;

    // The boot component, or null once it is destroyed.
    static GameMain* Instance() { return s_Instance.Get(); }

    StateMachine* StateMgr() const { return m_StateMgr.get(); }

    // The start-up states' step routines, started on this component.
    engine::Routine Initialize();
    engine::Routine CoroutineLoadData();
    engine::Routine CoroutineLoadGameData();
    // The low-memory clean-up; each signal starts one.
    engine::Routine ClearDeviceMemory();
    void OnDeviceLowMemory();

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnApplicationPause(bool pause) override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void InitEngineSettings();
    void BXPluginsUpdate();
    // Raises a state-machine input with a pooled flag record that goes back to its pool
    // whatever the state does with it.
    void InputFlag(int eventID, bool value);

    static inline engine::Handle<GameMain> s_Instance;
    std::unique_ptr<StateMachine> m_StateMgr;
    int m_LowMemoryListener = 0;
};

}  // namespace varnelo
