#pragma once
// IFsm<T>: what a state sees of its machine. The typed operations (AddState<S>, Start<S>,
// GetState<S>, ChangeState<S>) go through the state's class, known by its short name.
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "foundation/events/EventArgs.h"
#include "foundation/fsm/FSMState.h"

namespace varnelo::FSM {

// The class name of a type without its namespaces ("varnelo::GameFSM::SplashState" gives
// "SplashState"); template arguments stay as written.
std::string ShortTypeName(const std::type_info& type);

template <class T>
class IFsm {
public:
    virtual ~IFsm() = default;

    virtual T* Context() const = 0;
    virtual bool IsRunning() const = 0;

    template <class TState>
    void AddState() {
        static_assert(std::is_base_of_v<FSMState<T>, TState>, "a state derives from FSMState<T>");
        AddStateNamed(ShortTypeName(typeid(TState)), []() -> FSMState<T>* { return new TState(); });
    }
    template <class TState>
    void Start() {
        StartNamed(ShortTypeName(typeid(TState)));
    }
    template <class TState>
    TState* GetState() const {
        return dynamic_cast<TState*>(FindState(ShortTypeName(typeid(TState))));
    }
    template <class TState>
    void ChangeState(BX::EventArgs* args = nullptr) {
        ChangeStateNamed(ShortTypeName(typeid(TState)), args);
    }

    virtual void InputEvent(int eventID) = 0;
    virtual void InputEvent(int eventID, BX::EventArgs* args) = 0;
    virtual void Stop() = 0;

protected:
    virtual void AddStateNamed(std::string name, FSMState<T>* (*make)()) = 0;
    virtual void StartNamed(std::string_view name) = 0;
    virtual FSMState<T>* FindState(std::string_view name) const = 0;
    virtual void ChangeStateNamed(std::string_view name, BX::EventArgs* args) = 0;
};

}  // namespace varnelo::FSM
