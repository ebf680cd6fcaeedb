#pragma once
// FSMState<T>: the base of a state of an FStateMachine<T>. A state is made by the machine
// (AddState), owned by it for the machine's life, and reaches the machine (and through
// it the context) as Owner(). Every hook is empty here.
#include "foundation/events/EventArgs.h"
#include "platform/fixed/FP.h"

namespace varnelo::FSM {

template <class T>
class IFsm;

template <class T>
class FSMState {
public:
    virtual ~FSMState() = default;

    IFsm<T>* Owner() const { return owner_; }
    void SetOwner(IFsm<T>* owner) { owner_ = owner; }

    // The state became current; args is what ChangeState passed (null from Start).
    virtual void OnEnter(BX::EventArgs* args) { (void)args; }
    virtual void OnEvent(int eventID, BX::EventArgs* args) { (void)eventID, (void)args; }
    virtual void OnUpdate(fixed::FP deltaTime) { (void)deltaTime; }
    virtual void OnLateUpdate(fixed::FP deltaTime) { (void)deltaTime; }
    virtual void OnFixedUpdate(fixed::FP deltaTime) { (void)deltaTime; }
    virtual void OnExit() {}
    // The machine was stopped.
    virtual void Reset() {}

private:
    IFsm<T>* owner_ = nullptr;
};

}  // namespace varnelo::FSM
