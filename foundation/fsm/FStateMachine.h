#pragma once
// FStateMachine<T>: a state machine whose states are classes derived from FSMState<T>,
// made and owned by the machine and keyed by their short class name. One state at a time
// is current; the per-frame calls and input events go to it, and a state changes the
// machine from inside its own hooks through Owner(). Misuse throws std::runtime_error
// with a message starting "[FSM::"; a failed call leaves the machine as it was.
// Main thread only; nothing is locked.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "foundation/fsm/IFsm.h"

namespace varnelo::FSM {

template <class T>
class FStateMachine final : public IFsm<T> {
public:
    explicit FStateMachine(T* context) : m_Context(context) {
        if (!context) throw std::runtime_error("[FSM::Ctor] Context is NULL!");
    }
    FStateMachine(const FStateMachine&) = delete;
    FStateMachine& operator=(const FStateMachine&) = delete;

    T* Context() const override { return m_Context; }
    bool IsRunning() const override { return m_CurrentState != nullptr; }
    FSMState<T>* CurrentState() const { return m_CurrentState; }

    using IFsm<T>::AddState;
    using IFsm<T>::Start;
    using IFsm<T>::GetState;
    using IFsm<T>::ChangeState;

    // Starts with the state added for the given type; throws as Start<TState>() does when
    // no such state was added.
    void Start(const std::type_info& stateType) { StartNamed(ShortTypeName(stateType)); }

    void InputEvent(int eventID) override { InputEvent(eventID, nullptr); }
    void InputEvent(int eventID, BX::EventArgs* args) override {
        if (!m_CurrentState) throw std::runtime_error("[FSM::FireEvent] CurrentState is NULL!");
        m_CurrentState->OnEvent(eventID, args);
    }

    void Update(fixed::FP deltaTime) {
        if (m_CurrentState) m_CurrentState->OnUpdate(deltaTime);
    }
    void LateUpdate(fixed::FP deltaTime) {
        if (m_CurrentState) m_CurrentState->OnLateUpdate(deltaTime);
    }
    void FixedUpdate(fixed::FP deltaTime) {
        if (m_CurrentState) m_CurrentState->OnFixedUpdate(deltaTime);
    }

    void Stop() override {
        if (FSMState<T>* current = std::exchange(m_CurrentState, nullptr)) current->OnExit();
        for (auto& [name, state] : m_StateDict) state->Reset();
    }

    // The stored states' names, in the order they were added.
    std::vector<std::string> StateNames() const {
        std::vector<std::string> names;
        for (const auto& [name, state] : m_StateDict) names.push_back(name);
        return names;
    }

protected:
    void AddStateNamed(std::string name, FSMState<T>* (*make)()) override {
        if (FindState(name)) throw std::runtime_error("[FSM::Ctor] Duplicate FSMState: " + name);
        std::unique_ptr<FSMState<T>> state(make());
        state->SetOwner(this);
        m_StateDict.emplace_back(std::move(name), std::move(state));
    }

    void StartNamed(std::string_view name) override {
        if (m_CurrentState) throw std::runtime_error("[FSM::Start] FSM is running, can not start again.");
        FSMState<T>* state = FindState(name);
        if (!state) throw std::runtime_error("[FSM::Start] Start state is NULL! FSM can't start.");
        m_CurrentState = state;
        state->OnEnter(nullptr);
    }

    FSMState<T>* FindState(std::string_view name) const override {
        for (const auto& [key, state] : m_StateDict)
            if (key == name) return state.get();
        return nullptr;
    }

    void ChangeStateNamed(std::string_view name, BX::EventArgs* args) override {
        if (!m_CurrentState) return;
        FSMState<T>* target = FindState(name);
        if (!target) throw std::runtime_error("[FSM::Start] Target state is NULL! FSM can't change state.");
        if (target == m_CurrentState) return;
        m_CurrentState->OnExit();
        m_CurrentState = target;
        target->OnEnter(args);
    }

private:
    T* m_Context;
    // Insertion order is the order Stop() resets them in; a machine holds a handful.
    std::vector<std::pair<std::string, std::unique_ptr<FSMState<T>>>> m_StateDict;
    FSMState<T>* m_CurrentState = nullptr;
};

}  // namespace varnelo::FSM
