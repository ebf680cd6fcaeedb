/*
 * Drives a state machine through adding, starting, changing, feeding and stopping states, and
 * compares the exact order of the hooks it calls. The states are recorders whose hooks append
 * lines such as "B:update" to the call list of one Context, which they reach through their owner,
 * the machine. A test usually adds states, starts the machine, clears the list, acts and then
 * compares, so the list holds just the calls of the step under test. Misuse is checked by the
 * exact text of the exception.
 */
#include "foundation/fsm/FStateMachine.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/events/GameEventArgs.h"

using varnelo::FSM::FSMState;
using varnelo::FSM::FStateMachine;

namespace {

struct Context {
    std::vector<std::string> calls;
    // Raw fixed-point values rather than floats, so the frame times can be compared exactly.
    std::vector<int64_t> frameRaws;
};

// Self is the derived state itself. Its static Name() is looked up when the hook bodies are
// instantiated, by which time the derived class is complete, so no virtual call is needed for the
// prefix.
template <class Self>
class Recording : public FSMState<Context> {
public:
    void OnEnter(BX::EventArgs* args) override {
        Log(std::string("enter:") + (args ? "args" : "null"));
        // Only the pointer is kept, so a test can check identity; the arguments stay owned by the
        // test and must outlive any use of it.
        lastArgs = args;
    }
    void OnEvent(int eventID, BX::EventArgs*) override { Log("event:" + std::to_string(eventID)); }
    void OnUpdate(fixed::FP dt) override {
        Log("update");
        Owner()->Context()->frameRaws.push_back(dt.RawValue());
    }
    void OnLateUpdate(fixed::FP dt) override {
        Log("late");
        Owner()->Context()->frameRaws.push_back(dt.RawValue());
    }
    void OnFixedUpdate(fixed::FP dt) override {
        Log("fixed");
        Owner()->Context()->frameRaws.push_back(dt.RawValue());
    }
    void OnExit() override { Log("exit"); }
    void Reset() override { Log("reset"); }

    BX::EventArgs* lastArgs = nullptr;

protected:
    // Needs Owner() to be set before any hook runs, and still set during Reset, which also logs
    // after the machine has stopped.
    void Log(const std::string& what) { Owner()->Context()->calls.push_back(Self::Name() + std::string(":") + what); }
};

class StateA : public Recording<StateA> {
public:
    static const char* Name() { return "A"; }
};
class StateB : public Recording<StateB> {
public:
    static const char* Name() { return "B"; }
};
class StateC : public Recording<StateC> {
public:
    static const char* Name() { return "C"; }
};

// Changes to B from inside its own update; the rest of its update runs after B's enter.
class Hopper : public Recording<Hopper> {
public:
    static const char* Name() { return "H"; }
    void OnUpdate(fixed::FP) override {
        Log("update-begin");
        // Runs H's exit and B's enter before it returns, so the line below logs from a state that
        // is no longer the current one.
        Owner()->ChangeState<StateB>(nullptr);
        Log("update-end");
    }
};

// Turns a throw into a string, so one comparison covers both a wrong message and no throw at all.
// Only std::runtime_error is caught; another exception type passes through and fails the test.
std::string ThrownMessage(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

}  // namespace

namespace one {
// Shares its unqualified name with the class in the other namespace, which is what makes the two
// collide as keys. It overrides no hook because only registration is tested with it.
class Twin : public FSMState<Context> {};
}  // namespace one
namespace two {
class Twin : public FSMState<Context> {};
}  // namespace two

namespace {

class FStateMachineTest : public ::testing::Test {
protected:
    Context ctx;
    // Declared after ctx, so the context is built before the machine and destroyed after it.
    FStateMachine<Context> fsm{&ctx};
};

TEST(FStateMachineCtorTest, NullContextThrows) {
    EXPECT_EQ(ThrownMessage([] { FStateMachine<Context> m(nullptr); }), "[FSM::Ctor] Context is NULL!");
}

TEST_F(FStateMachineTest, SameShortNameInOtherNamespaceIsADuplicate) {
    fsm.AddState<one::Twin>();
    EXPECT_EQ(ThrownMessage([&] { fsm.AddState<two::Twin>(); }), "[FSM::Ctor] Duplicate FSMState: Twin");
    // The refused add leaves the first entry in place, neither replaced nor listed twice.
    EXPECT_EQ(fsm.StateNames(), std::vector<std::string>{"Twin"});
    EXPECT_NE(fsm.GetState<one::Twin>(), nullptr);
    EXPECT_EQ(fsm.GetState<two::Twin>(), nullptr);  // stored under that name, but not a two::Twin
}

TEST_F(FStateMachineTest, StartEntersWithNullAndASecondStartThrows) {
    fsm.AddState<StateA>();
    fsm.AddState<StateB>();
    EXPECT_FALSE(fsm.IsRunning());
    fsm.Start<StateB>();
    EXPECT_TRUE(fsm.IsRunning());
    EXPECT_EQ(fsm.CurrentState(), fsm.GetState<StateB>());
    EXPECT_EQ(fsm.GetState<StateB>()->Owner(), &fsm);
    EXPECT_EQ(fsm.Context(), &ctx);
    // StateA was added, so the throw comes from the machine already running and not from a missing
    // state.
    EXPECT_EQ(ThrownMessage([&] { fsm.Start<StateA>(); }), "[FSM::Start] FSM is running, can not start again.");
    EXPECT_EQ(fsm.CurrentState(), fsm.GetState<StateB>());
    // One entry only: the refused start neither exited B nor entered A.
    EXPECT_EQ(ctx.calls, (std::vector<std::string>{"B:enter:null"}));
}

TEST_F(FStateMachineTest, StartWithAStateNeverAddedThrowsInBothForms) {
    fsm.AddState<StateA>();
    EXPECT_EQ(ThrownMessage([&] { fsm.Start<StateB>(); }), "[FSM::Start] Start state is NULL! FSM can't start.");
    // The type_info form must fail with the same text as the template form, since it serves
    // callers that know the type only at run time.
    EXPECT_EQ(ThrownMessage([&] { fsm.Start(typeid(StateB)); }), "[FSM::Start] Start state is NULL! FSM can't start.");
    EXPECT_FALSE(fsm.IsRunning());
    // The failed starts left nothing behind, so a proper start still works.
    fsm.Start(typeid(StateA));
    EXPECT_EQ(fsm.CurrentState(), fsm.GetState<StateA>());
}

TEST_F(FStateMachineTest, ChangeStateExitsEntersAndPassesArgs) {
    fsm.AddState<StateA>();
    fsm.AddState<StateB>();
    fsm.Start<StateA>();
    varnelo::Event::BoolValueArgs args;
    fsm.ChangeState<StateB>(&args);
    // The two enters differ: Start hands its state null, while ChangeState forwards the caller's
    // pointer.
    EXPECT_EQ(ctx.calls, (std::vector<std::string>{"A:enter:null", "A:exit", "B:enter:args"}));
    EXPECT_EQ(fsm.GetState<StateB>()->lastArgs, &args);
}

TEST_F(FStateMachineTest, ChangeToTheCurrentStateDoesNothing) {
    fsm.AddState<StateB>();
    fsm.Start<StateB>();
    ctx.calls.clear();
    varnelo::Event::BoolValueArgs args;
    fsm.ChangeState<StateB>(&args);
    EXPECT_TRUE(ctx.calls.empty());
    // Still the null from Start: the arguments of a change to the current state are dropped, not
    // delivered.
    EXPECT_EQ(fsm.GetState<StateB>()->lastArgs, nullptr);
}

TEST_F(FStateMachineTest, ChangeToAMissingStateThrowsAndKeepsTheCurrentOne) {
    fsm.AddState<StateA>();
    fsm.Start<StateA>();
    ctx.calls.clear();
    EXPECT_EQ(ThrownMessage([&] { fsm.ChangeState<StateC>(nullptr); }),
              "[FSM::Start] Target state is NULL! FSM can't change state.");
    EXPECT_EQ(fsm.CurrentState(), fsm.GetState<StateA>());
    // The target is looked up before the current state is left, so A gets no exit when the lookup
    // fails.
    EXPECT_TRUE(ctx.calls.empty());
}

TEST_F(FStateMachineTest, CallsWhileStoppedDoNothingExceptInputEventWhichThrows) {
    fsm.AddState<StateA>();
    fsm.ChangeState<StateA>(nullptr);  // before Start: nothing, no throw
    fsm.Update(fixed::FP(0.5f));
    fsm.LateUpdate(fixed::FP(0.5f));
    fsm.FixedUpdate(fixed::FP(0.5f));
    EXPECT_FALSE(fsm.IsRunning());
    EXPECT_TRUE(ctx.calls.empty());
    varnelo::Event::BoolValueArgs args;
    // Input has no silent path while stopped, unlike the frame calls above; callers must check
    // that the machine runs, with or without arguments.
    EXPECT_EQ(ThrownMessage([&] { fsm.InputEvent(1000, &args); }), "[FSM::FireEvent] CurrentState is NULL!");
    EXPECT_EQ(ThrownMessage([&] { fsm.InputEvent(1001); }), "[FSM::FireEvent] CurrentState is NULL!");
}

TEST_F(FStateMachineTest, InputEventsAndFrameCallsReachOnlyTheCurrentStateWithTheFrameTime) {
    fsm.AddState<StateA>();
    fsm.AddState<StateB>();
    fsm.Start<StateB>();
    ctx.calls.clear();
    fsm.InputEvent(1000);
    fsm.Update(fixed::FP(0.5f));
    fsm.LateUpdate(fixed::FP(0.5f));
    fsm.FixedUpdate(fixed::FP(0.02f));
    EXPECT_EQ(ctx.calls, (std::vector<std::string>{"B:event:1000", "B:update", "B:late", "B:fixed"}));
    // 0.5 is 2147483648 in raw form, which is 0.5 x 2^32. 0.02 has no exact binary form, so its
    // expected value comes from the same float conversion as the input.
    EXPECT_EQ(ctx.frameRaws, (std::vector<int64_t>{2147483648LL, 2147483648LL, fixed::FP(0.02f).RawValue()}));
}

TEST_F(FStateMachineTest, ChangeFromInsideAHookTakesEffectAtOnce) {
    fsm.AddState<Hopper>();
    fsm.AddState<StateB>();
    fsm.Start<Hopper>();
    ctx.calls.clear();
    fsm.Update(fixed::FP(0.1f));
    // B has no update entry: the frame's update went to H, and the change made within it does not
    // pass the same frame on to B.
    EXPECT_EQ(ctx.calls, (std::vector<std::string>{"H:update-begin", "H:exit", "B:enter:null", "H:update-end"}));
    EXPECT_EQ(fsm.CurrentState(), fsm.GetState<StateB>());
}

TEST_F(FStateMachineTest, StopExitsOnceResetsEveryStateAndAllowsARestart) {
    fsm.AddState<StateA>();
    fsm.AddState<StateB>();
    fsm.AddState<StateC>();
    fsm.Start<StateB>();
    ctx.calls.clear();
    fsm.Stop();
    EXPECT_FALSE(fsm.IsRunning());
    EXPECT_EQ(fsm.CurrentState(), nullptr);
    // The exit comes before the resets, and the resets include A and C, which were never entered.
    EXPECT_EQ(ctx.calls, (std::vector<std::string>{"B:exit", "A:reset", "B:reset", "C:reset"}));
    ctx.calls.clear();
    fsm.Stop();  // stopped already: only the resets
    EXPECT_EQ(ctx.calls, (std::vector<std::string>{"A:reset", "B:reset", "C:reset"}));
    // Stopping keeps the registered states, so none has to be added again.
    fsm.Start<StateA>();
    EXPECT_EQ(fsm.CurrentState(), fsm.GetState<StateA>());
}

}  // namespace
