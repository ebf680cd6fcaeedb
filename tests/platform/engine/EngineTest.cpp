/*
 * Drives the engine frame by frame and compares what components and routines recorded with the
 * expected order. Each engine test constructs its own Engine first, since scene objects are then
 * made through static calls that are handed no engine, and advances it with Step or RunFrames.
 * Tracer components append "id.hook" strings to the fixture's trace through a shared pointer,
 * while routine tests note their progress in local logs and counters passed by reference. Where
 * hooks or callbacks throw, a LogCapture shows that the error was logged and the frame went on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

using namespace engine;

namespace {

// Set for the length of one fixture test and null otherwise, so a Tracer whose hook runs outside
// such a test records nothing instead of writing to a vector that is gone.
std::vector<std::string>* g_trace = nullptr;

// The id comes first in each entry, so several tracers on one object can be told apart in a single
// list.
struct Tracer : Component {
    std::string id;
    explicit Tracer(std::string i = "T") : id(std::move(i)) {}
    void Log(const char* what) {
        if (g_trace) g_trace->push_back(id + "." + what);
    }
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    // One hook serves both directions: Pause(true) is recorded as "T.Pause" and Pause(false) as
    // "T.Resume".
    void OnApplicationPause(bool p) override { Log(p ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool f) override { Log(f ? "Focus" : "Blur"); }
    void OnApplicationQuit() override { Log("Quit"); }
};

class EngineFixture : public ::testing::Test {
protected:
    std::vector<std::string> trace;
    void SetUp() override { g_trace = &trace; }
    // The test body's locals, its Engine among them, are gone by now, so hooks that run while the
    // Engine is destroyed still find a live trace.
    void TearDown() override { g_trace = nullptr; }
};

}  // namespace

TEST_F(EngineFixture, LifeCycleRunsInTheDocumentedOrder) {
    Engine eng;
    // The fixed step equals the frame step used below, so one frame's time is enough for one
    // FixedUpdate.
    eng.time().fixedDeltaTime = 0.02f;
    auto* obj = SceneObject::Create("A");
    obj->AddComponent<Tracer>();
    // AddComponent on an active object runs Awake and OnEnable before it returns; Start waits for
    // the next frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"T.Awake", "T.OnEnable"}));
    trace.clear();
    eng.Step(0.02f);
    EXPECT_EQ(trace, (std::vector<std::string>{"T.Start", "T.Update", "T.LateUpdate"}))
        << "no fixed step before Start";
    trace.clear();
    eng.Step(0.02f);
    // Start ran once and does not come back; the fixed step comes ahead of Update.
    EXPECT_EQ(trace, (std::vector<std::string>{"T.FixedUpdate", "T.Update", "T.LateUpdate"}));
    trace.clear();
    obj->SetActive(false);
    // A frame stepped while the object is inactive must add nothing, which is why the list below
    // holds only the two hooks of the switching itself.
    eng.Step(0.02f);
    obj->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"T.OnDisable", "T.OnEnable"}));
    trace.clear();
    eng.Pause(true);
    eng.Focus(false);
    eng.Quit();
    // Quit tears the scene down itself: OnDisable and OnDestroy are already recorded while the
    // Engine is still in scope.
    EXPECT_EQ(trace, (std::vector<std::string>{"T.Pause", "T.Blur", "T.Quit", "T.OnDisable", "T.OnDestroy"}));
}

TEST_F(EngineFixture, DeferredDestroyHappensAtTheEndOfTheFrameAndHandlesTurnNull) {
    Engine eng;
    auto* parent = SceneObject::Create("P");
    auto* child = SceneObject::Create("C", parent);
    auto* t = child->AddComponent<Tracer>("C");
    Handle<SceneObject> hp(parent), hc(child);
    Handle<Tracer> ht(t);
    Destroy(parent);
    // Destroy only marks the object, so its handle stays valid until the frame has been stepped.
    EXPECT_NE(hp, nullptr);
    eng.Step(0.1f);
    EXPECT_EQ(hp, nullptr);
    // The child and its component go with the parent, although only the parent was named.
    EXPECT_EQ(hc, nullptr);
    EXPECT_EQ(ht, nullptr);
    EXPECT_EQ(ht.Get(), nullptr);
    // A stale handle compares equal to null and gives null from Get, but going through its arrow
    // throws instead of using a dead pointer.
    EXPECT_THROW(ht->Update(), StaleHandleError);
    EXPECT_EQ(trace.back(), "C.OnDestroy");
}

TEST_F(EngineFixture, HandlesOfReusedSlotsStayNull) {
    Engine eng;
    auto* a = SceneObject::Create("A");
    Handle<SceneObject> ha(a);
    DestroyImmediate(a);
    auto* b = SceneObject::Create("B");  // likely takes the same slot
    Handle<SceneObject> hb(b);
    // If a handle were no more than a slot number, ha would now lead to B; it has to stay null
    // even when the slot is taken again.
    EXPECT_EQ(ha, nullptr);
    EXPECT_EQ(hb.Get(), b);
}

TEST_F(EngineFixture, SceneLoadDestroysWhatDoesNotSurvive) {
    Engine eng;
    // The callback is what fills the scene: it runs as part of LoadScene, so "FromNext" can be
    // found as soon as that call returns.
    eng.RegisterScene("Next", [](Engine&) { SceneObject::Create("FromNext"); });
    auto* keep = SceneObject::Create("Keep");
    keep->MarkDontDestroyOnLoad();
    Handle<SceneObject> gone(SceneObject::Create("Gone"));
    ASSERT_TRUE(eng.LoadScene("Next"));
    // Unlike the deferred Destroy, a scene load has removed the old objects by the time it
    // returns, with no Step in between.
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(eng.Find("Keep"), keep);
    EXPECT_NE(eng.Find("FromNext"), nullptr);
    EXPECT_EQ(eng.activeSceneName(), "Next");
    // Capturing starts just before the failing load, so the single error counted is the one for
    // the unknown scene name.
    LogCapture cap;
    EXPECT_FALSE(eng.LoadScene("Missing"));
    EXPECT_EQ(cap.Errors().size(), 1u);
}

TEST_F(EngineFixture, FindByPathAndTransformsUnderARotatedScaledParent) {
    Engine eng;
    auto* root = SceneObject::Create("UIRoot");
    auto* panel = SceneObject::Create("UpdatePanel", root);
    EXPECT_EQ(eng.Find("UIRoot/UpdatePanel"), panel);
    EXPECT_EQ(eng.Find("/UIRoot/UpdatePanel"), panel);
    // A bare name also matches an object that is not a root; a path may start with a slash or not.
    EXPECT_EQ(eng.Find("UpdatePanel"), panel);
    panel->SetActive(false);
    // Find passes over inactive objects, even when the full path is right.
    EXPECT_EQ(eng.Find("UIRoot/UpdatePanel"), nullptr);

    root->transform().SetPosition({10, 0, 0});
    root->transform().SetRotation(Quaternion::Euler(0, 0, 90));
    root->transform().SetLocalScale({2, 2, 2});
    panel->transform().SetLocalPosition({1, 0, 0});
    // Parent scale, rotation and position apply in that order: (1, 0, 0) doubles to (2, 0, 0),
    // turns by 90 degrees to (0, 2, 0) and moves to (10, 2, 0).
    Vector3 w = panel->transform().position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 2, 1e-4);
    panel->transform().SetPosition({10, 4, 0});
    // The way back undoes this: (10, 4, 0) less the parent's position is (0, 4, 0), turned back it
    // is (4, 0, 0), and halved its x is 2.
    EXPECT_NEAR(panel->transform().localPosition().x, 2, 1e-4);
    // Passing true keeps the world pose, so the parent's scale of 2 moves into the panel's own
    // local scale when the parent is dropped.
    panel->transform().SetParent(nullptr, true);
    EXPECT_NEAR(panel->transform().position().y, 4, 1e-4);
    EXPECT_NEAR(panel->transform().localScale().x, 2, 1e-4);
}

TEST_F(EngineFixture, MessagesReachEveryHandlingComponent) {
    Engine eng;
    auto* o = SceneObject::Create("SingletonManagers");
    auto* a = o->AddComponent<Tracer>("A");
    auto* b = o->AddComponent<Tracer>("B");
    o->AddComponent<Tracer>("C");
    std::vector<std::string> got;
    a->OnMessage("Answer", [&](const std::string& s) { got.push_back("A:" + s); });
    b->OnMessage("Answer", [&](const std::string& s) { got.push_back("B:" + s); });
    // The result counts the components that had a handler: C has none, so it is 2 and not 3.
    // Handlers run in component order before the call returns.
    EXPECT_EQ(o->SendMessage("Answer", "1,2"), 2);
    EXPECT_EQ(got, (std::vector<std::string>{"A:1,2", "B:1,2"}));
    EXPECT_EQ(o->SendMessage("Other", "x"), 0);
}

// ---- routines ----

namespace {
// Routines are started on a component, and this one adds no hooks of its own to disturb them.
struct Host : Component {};

// The coroutine frame keeps the reference and not a copy, so the vector must live for as long as
// the routine can be resumed.
Routine Child(std::vector<std::string>& log) {
    log.push_back("child-1");
    co_yield nullptr;
    log.push_back("child-2");
}

Routine Parent(std::vector<std::string>& log) {
    log.push_back("parent-1");
    // Yielding another routine runs it at once up to its first yield and holds this one until it
    // has ended.
    co_yield Child(log);
    log.push_back("parent-2");
}

// Counts its polls, so a test can tell when the engine asks as well as what it does with the
// answer.
struct Flag : CustomYieldInstruction {
    bool wait = true;
    int polls = 0;
    bool keepWaiting() override {
        ++polls;
        return wait;
    }
};
}  // namespace

TEST_F(EngineFixture, NestedRoutineResumesItsParentInTheFrameItEnds) {
    Engine eng;
    auto* h = SceneObject::Create("H")->AddComponent<Host>();
    std::vector<std::string> log;
    h->StartCoroutine(Parent(log));
    // StartCoroutine itself runs the routine to its first real wait, nested routine included, so
    // both first entries are there before any frame.
    EXPECT_EQ(log, (std::vector<std::string>{"parent-1", "child-1"}));
    eng.Step(0.1f);
    // The child ends and the parent goes on within one Step; the parent does not lose a frame to
    // the nesting.
    EXPECT_EQ(log, (std::vector<std::string>{"parent-1", "child-1", "child-2", "parent-2"}));
    EXPECT_EQ(eng.liveRoutineCount(), 0u);
}

TEST_F(EngineFixture, WaitsResumeAtTheirPhase) {
    Engine eng;
    auto* h = SceneObject::Create("H")->AddComponent<Host>();
    std::vector<std::string> log;
    auto flag = std::make_shared<Flag>();
    // The lambda takes parameters and captures nothing: parameters are copied into the coroutine
    // frame, while captures would stay in this temporary closure, which is gone before the routine
    // resumes.
    h->StartCoroutine([](std::vector<std::string>& log, std::shared_ptr<Flag> flag) -> Routine {
        co_yield WaitForSeconds{0.25f};
        log.push_back("seconds@" + std::to_string(Time::frameCount()));
        co_yield WaitForEndOfFrame{};
        log.push_back("eof@" + std::to_string(Time::frameCount()));
        co_yield flag;
        log.push_back("custom@" + std::to_string(Time::frameCount()));
    }(log, flag));
    eng.RunFrames(2, 0.1f);  // time 0.2
    EXPECT_TRUE(log.empty());
    eng.Step(0.1f);  // time 0.3, frame 2
    // The seconds wait ends in frame 2, and the end-of-frame wait yielded there ends in that same
    // frame, so both carry the number 2.
    EXPECT_EQ(log, (std::vector<std::string>{"seconds@2", "eof@2"}));
    EXPECT_EQ(flag->polls, 1) << "polled once when yielded";
    eng.RunFrames(3, 0.1f);
    // One poll at the yield and one in each of frames 3, 4 and 5 make 4.
    EXPECT_EQ(flag->polls, 4) << "then once per frame";
    flag->wait = false;
    // The size of the step does not matter to a custom wait; the next poll, in frame 6, finds the
    // flag down.
    eng.Step(0.01f);
    EXPECT_EQ(log.back(), "custom@6");
}

TEST_F(EngineFixture, FixedStepWaitResumesAfterTheNextFixedStep) {
    Engine eng;
    eng.time().fixedDeltaTime = 0.25f;
    auto* h = SceneObject::Create("H")->AddComponent<Host>();
    int resumedAt = -1;
    h->StartCoroutine([](int& at) -> Routine {
        co_yield WaitForFixedUpdate{};
        at = Time::frameCount();
    }(resumedAt));
    // Half a fixed step per frame: frame 0 collects 0.125 and runs none, frame 1 reaches 0.25 and
    // runs one. Both numbers are exact in binary, so no rounding can shift the frame.
    eng.Step(0.125f);
    EXPECT_EQ(resumedAt, -1);
    eng.Step(0.125f);
    EXPECT_EQ(resumedAt, 1);
}

TEST_F(EngineFixture, TimeScaleZeroHoldsSecondsWaits) {
    Engine eng;
    auto* h = SceneObject::Create("H")->AddComponent<Host>();
    bool done = false;
    h->StartCoroutine([](bool& d) -> Routine {
        co_yield WaitForSeconds{0.1f};
        d = true;
    }(done));
    // Scaled time stands still, and with it the wait, while the ten steps of 0.1 still add up to
    // 1.0 on the unscaled clock.
    Time::SetTimeScale(0);
    eng.RunFrames(10, 0.1f);
    EXPECT_FALSE(done);
    EXPECT_NEAR(Time::unscaledTime(), 1.0f, 1e-5);
    // This clock follows the deltas given to the engine and not the wall clock, or it could not
    // read 1.0 after a loop that takes next to no time.
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0f, 1e-5);
    Time::SetTimeScale(1);
    eng.Step(0.1f);
    EXPECT_TRUE(done);
}

TEST_F(EngineFixture, RoutinesEndWithTheirComponentAndCanBeStopped) {
    Engine eng;
    auto* o = SceneObject::Create("H");
    auto* h = o->AddComponent<Host>();
    int ticks = 0;
    // Counts once when started and once per frame after that, so the totals below show how many of
    // these routines were alive.
    auto forever = [](int& t) -> Routine {
        for (;;) {
            ++t;
            co_yield nullptr;
        }
    };
    RoutineId a = h->StartCoroutine(forever(ticks));
    h->StartCoroutine(forever(ticks));
    eng.Step(0.1f);
    // Two starts and two resumes make 4.
    EXPECT_EQ(ticks, 4);
    h->StopCoroutine(a);
    eng.Step(0.1f);
    // Only the second routine is left to count, which gives 5.
    EXPECT_EQ(ticks, 5);
    o->SetActive(false);  // deactivation ends routines
    // Activating the object again does not revive its routines, so the count stays at 5.
    o->SetActive(true);
    eng.Step(0.1f);
    EXPECT_EQ(ticks, 5);
    h->StartCoroutine(forever(ticks));
    DestroyImmediate(o);
    eng.Step(0.1f);
    // The new routine counted once as it started, making 6, and ended with its object before the
    // next frame.
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(eng.liveRoutineCount(), 0u);
}

TEST_F(EngineFixture, ThrowingRoutineIsLoggedAndEnded) {
    Engine eng;
    auto* h = SceneObject::Create("H")->AddComponent<Host>();
    LogCapture cap;
    h->StartCoroutine([]() -> Routine {
        // This yield puts the throw into a later resume, inside Step, and not into StartCoroutine.
        co_yield nullptr;
        throw std::runtime_error("boom");
    }());
    eng.Step(0.1f);
    ASSERT_EQ(cap.Errors().size(), 1u);
    EXPECT_NE(cap.Errors()[0].find("boom"), std::string::npos);
    EXPECT_EQ(eng.liveRoutineCount(), 0u);
}

TEST_F(EngineFixture, AsyncOperationsCompleteAfterTheChosenFrames) {
    Engine eng;
    auto* h = SceneObject::Create("H")->AddComponent<Host>();
    auto op = std::make_shared<AsyncOperation>();
    int finishedAt = -1, resumedAt = -1;
    // The current frame counts as the first of the three: frames 0, 1 and 2 run, and the operation
    // completes in frame 2.
    eng.CompleteAfterFrames(op, 3, [&] { finishedAt = Time::frameCount(); });
    h->StartCoroutine([](std::shared_ptr<AsyncOperation> op, int& at) -> Routine {
        co_yield op;
        at = Time::frameCount();
    }(op, resumedAt));
    eng.RunFrames(3);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(finishedAt, 2);
    EXPECT_EQ(resumedAt, 2) << "resumed in the frame the operation completed";
}

TEST_F(EngineFixture, LowMemoryListenersAndFrameServices) {
    Engine eng;
    int low = 0, service = 0;
    int id = eng.AddLowMemoryListener([&] { ++low; });
    int s = eng.AddFrameService([&] { ++service; });
    eng.LowMemory();
    eng.RemoveLowMemoryListener(id);
    eng.LowMemory();
    eng.RunFrames(2);
    eng.RemoveFrameService(s);
    eng.RunFrames(2);
    // The second LowMemory call comes after the removal, so only the first is heard; the service
    // likewise counts just the two frames before it was removed.
    EXPECT_EQ(low, 1);
    EXPECT_EQ(service, 2);
}

TEST(EngineLog, CapturesFromSeveralThreads) {
    LogCapture cap;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            // The capture was made on the main thread and has to collect from all four workers; 4
            // times 100 lines with none lost gives 400.
            for (int i = 0; i < 100; ++i) Log::Warning("w");
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(cap.Warnings().size(), 400u);
}

namespace {

// count must be set before the component is destroyed, as it is used unchecked; target may stay
// null. Counting comes before the nested destroy, so a second entry into OnDestroy would show.
struct DestroysOnDestroy : Component {
    SceneObject* target = nullptr;
    int* count = nullptr;
    void OnDestroy() override {
        ++*count;
        if (target) DestroyImmediate(target);
    }
};

}  // namespace

TEST_F(EngineFixture, AnOnDestroyThatDestroysAnAncestorAtOnceFreesEachObjectOnce) {
    Engine eng;
    auto* root = SceneObject::Create("Root");
    auto* child = SceneObject::Create("Child", root);
    int count = 0;
    auto* c = child->AddComponent<DestroysOnDestroy>();
    c->count = &count;
    c->target = root;  // "the last child is gone: the container goes too"
    Handle<SceneObject> hr(root), hc(child);
    // The child's OnDestroy destroys Root while the child is half gone, and Root's own destruction
    // then meets that child again. It must neither run the hook twice nor free the child twice.
    DestroyImmediate(child);
    EXPECT_EQ(count, 1) << "OnDestroy runs once";
    EXPECT_EQ(hr, nullptr);
    EXPECT_EQ(hc, nullptr);
    EXPECT_TRUE(eng.RootObjects().empty());
    // One more frame goes over the engine's lists after the nested destruction.
    eng.Step(0.1f);
}

namespace {

// Its flags start off, so the component can be added quietly and armed for one chosen hook
// afterwards.
struct Throwing : Component {
    bool inAwake = false, inOnDisable = false, inOnEnable = false;
    void Awake() override {
        if (inAwake) throw std::runtime_error("awake failed");
    }
    void OnEnable() override {
        if (inOnEnable) throw std::runtime_error("enable failed");
    }
    void OnDisable() override {
        if (inOnDisable) throw std::runtime_error("disable failed");
    }
};

}  // namespace

TEST_F(EngineFixture, ExceptionsOfActivationHooksAreLoggedAndTheOthersStillRun) {
    Engine eng;
    LogCapture cap;
    auto* obj = SceneObject::Create("A");
    // Sits ahead of B, so an exception that ended the walk over the components would keep B's hook
    // from running.
    obj->AddComponent<Throwing>()->inOnDisable = true;
    obj->AddComponent<Tracer>("B");
    trace.clear();
    EXPECT_NO_THROW(obj->SetActive(false));
    EXPECT_EQ(trace, (std::vector<std::string>{"B.OnDisable"})) << "the second component is still disabled";
    trace.clear();
    EXPECT_NO_THROW(obj->SetActive(true));
    EXPECT_EQ(trace, (std::vector<std::string>{"B.OnEnable"}));

    Throwing* t = nullptr;
    auto* other = SceneObject::Create("Other");
    // An inactive object does not wake its components as they are added, which leaves time to arm
    // Awake and OnEnable before the activation.
    other->SetActive(false);
    t = other->AddComponent<Throwing>();
    t->inAwake = true;
    t->inOnEnable = true;
    EXPECT_NO_THROW(other->SetActive(true));
    // The component is looked up anew: a failed Awake leaves it attached, and switching it off and
    // on runs OnEnable, and its throw, once more.
    EXPECT_NO_THROW(other->GetComponent<Throwing>()->SetEnabled(false));
    EXPECT_NO_THROW(other->GetComponent<Throwing>()->SetEnabled(true));
    // One throw from OnDisable, one from Awake and one from OnEnable at each of its two runs.
    EXPECT_GE(cap.Errors().size(), 4u);
}

TEST_F(EngineFixture, AFrameServiceThatRemovesItselfDoesNotSkipTheNext) {
    Engine eng;
    int first = 0, second = 0;
    int id = 0;
    // The service captures id by reference because its number is known only once this call has
    // returned; it is read later, when a frame runs.
    id = eng.AddFrameService([&] {
        ++first;
        eng.RemoveFrameService(id);
    });
    eng.AddFrameService([&] { ++second; });
    eng.RunFrames(2);
    EXPECT_EQ(first, 1);
    // The second service ran in both frames, including the one in which the service ahead of it
    // left the list.
    EXPECT_EQ(second, 2);
}

namespace {

struct Host2 : Component {};

// Runs its action when the routine's frame goes, as a scope guard in a routine does.
struct OnFrameEnd {
    std::function<void()> fn;
    ~OnFrameEnd() {
        // Calling an empty std::function throws, and a throw out of a destructor would end the
        // program.
        if (fn) fn();
    }
};

Routine Ticking() {
    for (;;) co_yield nullptr;
}

// The loop never ends, so the guard goes only when the engine destroys the coroutine frame. It
// then starts a routine on the other component, which must still exist, while the engine is in the
// middle of a stop.
Routine StartsAnotherWhenItEnds(Component* other) {
    OnFrameEnd guard{[other] { other->StartCoroutine(Ticking()); }};
    for (;;) co_yield nullptr;
}

}  // namespace

TEST_F(EngineFixture, AStoppedRoutineWhoseFrameStartsAnotherOnTheWayOut) {
    Engine eng;
    auto* a = SceneObject::Create("A")->AddComponent<Host2>();
    auto* b = SceneObject::Create("B")->AddComponent<Host2>();
    a->StartCoroutine(StartsAnotherWhenItEnds(b));
    for (int i = 0; i < 3; ++i) b->StartCoroutine(Ticking());  // the routine list is full now
    // With the list full, the guard's start has to grow it while the stop is still working on it.
    a->StopAllCoroutines();
    // Four were alive, one was stopped and its guard started one, so the total is again 4.
    EXPECT_EQ(eng.liveRoutineCount(), 4u);
    RoutineId id = a->StartCoroutine(StartsAnotherWhenItEnds(b));
    for (int i = 0; i < 2; ++i) b->StartCoroutine(Ticking());  // full again
    a->StopCoroutine(id);
    // 4 from before, 1 guarded and 2 ticking make 7; the stop takes one away and its guard adds
    // one.
    EXPECT_EQ(eng.liveRoutineCount(), 7u);
    eng.Step(0.1f);
    EXPECT_EQ(eng.liveRoutineCount(), 7u);
}

namespace {

// The usual guard of a one-of-a-kind object: a second one removes itself as it wakes.
struct SelfRemoving : Component {
    // Takes away the object whose activation is calling this hook, with its remaining components
    // still waiting for their turn.
    void Awake() override { DestroyImmediate(sceneObject()); }
};

}  // namespace

TEST_F(EngineFixture, AnObjectDestroyedByAHookOfItsOwnActivationStopsTheWalk) {
    Engine eng;
    auto* root = SceneObject::Create("Root");
    // With the root inactive, nothing added below wakes until SetActive(true), which then walks
    // the finished tree in one go.
    root->SetActive(false);
    auto* obj = SceneObject::Create("Dup", root);
    obj->AddComponent<SelfRemoving>();
    obj->AddComponent<Tracer>("After");
    obj->AddComponent<Tracer>("Last");
    SceneObject::Create("Sibling", root)->AddComponent<Tracer>("Sibling");
    Handle<SceneObject> h(obj);
    trace.clear();
    root->SetActive(true);
    // After and Last leave no OnDestroy entry either, since they were destroyed without having
    // woken.
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(trace, (std::vector<std::string>{"Sibling.Awake", "Sibling.OnEnable"}))
        << "components of the removed object never wake";
    // Dup left the root's child list during the walk over it, and Sibling behind it was still
    // reached.
    EXPECT_EQ(root->transform().childCount(), 1u);
    eng.Step(0.1f);
}

namespace {

struct RemovesItselfOnWake : Component {
    // Removes only the component; the object stays. The member object is gone when the call
    // returns, so nothing may use it after that.
    void Awake() override { DestroyImmediate(this); }
};

}  // namespace

TEST_F(EngineFixture, AComponentRemovingItselfAsItWakesLeavesTheNextOneItsTurn) {
    Engine eng;
    auto* obj = SceneObject::Create("Obj");
    obj->SetActive(false);
    obj->AddComponent<RemovesItselfOnWake>();
    obj->AddComponent<Tracer>("Next");
    trace.clear();
    obj->SetActive(true);
    // The component list shrinks while it is being walked, and Next must not be skipped when it
    // moves up.
    EXPECT_EQ(trace, (std::vector<std::string>{"Next.Awake", "Next.OnEnable"}));
    eng.Step(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string>{"Next.Awake", "Next.OnEnable", "Next.Start", "Next.Update",
                                               "Next.LateUpdate"}));
}

TEST_F(EngineFixture, AnObjectThatRemovesItselfAsAReparentingWakesItIsGoneAfterTheCall) {
    Engine eng;
    auto* holder = SceneObject::Create("Holder");
    holder->SetActive(false);
    auto* obj = SceneObject::Create("Dup", holder);
    obj->AddComponent<SelfRemoving>();
    auto* target = SceneObject::Create("Target");
    Handle<SceneObject> h(obj);
    // Moving from an inactive parent to an active one wakes the object inside SetParent, and its
    // Awake destroys it before the move has returned. Both parents must end without it.
    obj->transform().SetParent(&target->transform());
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(target->transform().childCount(), 0u);
    EXPECT_EQ(holder->transform().childCount(), 0u);
    eng.Step(0.1f);
}

TEST_F(EngineFixture, AThrowingCompletionCallbackDoesNotHoldBackTheOtherOperationsOfItsFrame) {
    Engine eng;
    LogCapture cap;
    auto first = std::make_shared<AsyncOperation>();
    auto second = std::make_shared<AsyncOperation>();
    // Belongs to the operation scheduled first, so its throw could keep the second from completing
    // if it escaped.
    first->OnCompleted([] { throw std::runtime_error("callback failed"); });
    bool secondHeard = false;
    second->OnCompleted([&] { secondHeard = true; });
    eng.CompleteAfterFrames(first, 1);
    eng.CompleteAfterFrames(second, 1);
    EXPECT_NO_THROW(eng.Step(0.1f));
    // The operation counts as done even though its callback failed.
    EXPECT_TRUE(first->isDone());
    EXPECT_TRUE(second->isDone());
    EXPECT_TRUE(secondHeard);
    EXPECT_TRUE(cap.ContainsFragment("callback failed"));
    EXPECT_EQ(Time::frameCount(), 1) << "the frame ran to its end";
}

namespace {

// Answers "keep waiting" until its poll number `throwAt`, where it throws.
struct FailingWait : CustomYieldInstruction {
    int polls = 0;
    int throwAt = 1;
    bool keepWaiting() override {
        // The count goes up before the test, so throwAt 1 means the poll at the yield and 2 the
        // first poll by a frame.
        if (++polls == throwAt) throw std::runtime_error("wait failed");
        return true;
    }
};

// Sets after only if the wait comes to an end, so a flag that is still false shows the routine
// never got past its yield.
Routine WaitsOn(std::shared_ptr<FailingWait> wait, bool& after) {
    co_yield wait;
    after = true;
}

}  // namespace

TEST_F(EngineFixture, ACustomWaitThatThrowsEndsItsRoutineOnly) {
    Engine eng;
    LogCapture cap;
    auto* h = SceneObject::Create("H")->AddComponent<Host>();
    auto atYield = std::make_shared<FailingWait>();
    bool afterFirst = false;
    EXPECT_NO_THROW(h->StartCoroutine(WaitsOn(atYield, afterFirst)));  // polled when yielded
    auto later = std::make_shared<FailingWait>();
    later->throwAt = 2;
    bool afterSecond = false;
    h->StartCoroutine(WaitsOn(later, afterSecond));
    int ticks = 0;
    h->StartCoroutine([](int& t) -> Routine {
        for (;;) {
            co_yield nullptr;
            ++t;
        }
    }(ticks));
    EXPECT_NO_THROW(eng.Step(0.1f));  // the second wait throws at its first frame poll
    EXPECT_EQ(ticks, 1) << "the routines behind it still resumed";
    EXPECT_FALSE(afterFirst);
    EXPECT_FALSE(afterSecond);
    // Both waiting routines are gone and only the ticking one is left, with one error logged for
    // each failed wait.
    EXPECT_EQ(eng.liveRoutineCount(), 1u);
    EXPECT_EQ(cap.Errors().size(), 2u);
    EXPECT_EQ(Time::frameCount(), 1);
}
