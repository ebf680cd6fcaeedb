/*
 * Drives the frame driver, the coroutine manager, the shared waits and the cached name of a
 * behaviour, mostly through short runs of an engine created in the test itself. Entries write
 * their ids to a shared log, so the order of the calls can be compared as a list of strings. The
 * driver walks its entries from newest to oldest, and much of the code checks that this order
 * survives changes made during a walk, exceptions, nested walks and repeated registrations.
 * Instance() is asked for after the engine has been created.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/framedriver/BXBehaviour.h"
#include "foundation/framedriver/BXFrameDriver.h"
#include "foundation/framedriver/CoroutineManager.h"
#include "foundation/framedriver/YieldHelper.h"
#include "platform/engine/Log.h"

using namespace BX::FrameDriver;
using BX::CoroutineManager;
using BX::Yield::YieldHelper;

namespace {

// One object behind three interfaces, so a single registration can be followed into several lists.
// The log is borrowed and must outlive the calls. The id is written before onUpdate runs, so an
// entry whose hook throws or removes it still appears in the log.
struct Entry : IBXUpdate, IBXLiteUpdate, IBXFixedUpdate {
    std::string id;
    std::vector<std::string>* log;
    std::function<void()> onUpdate;
    Entry(std::string i, std::vector<std::string>* l) : id(std::move(i)), log(l) {}
    void BXUpdate() override {
        log->push_back(id);
        if (onUpdate) onUpdate();
    }
    // The hyphen separates these lines from the plain ids, and the frame number shows when the
    // call came.
    void BXLiteUpdate() override { log->push_back(id + "-lite@" + std::to_string(engine::Time::frameCount())); }
    void BXFixedUpdate() override { log->push_back(id + "-fixed"); }
};

struct UpdateOnly : IBXUpdate {
    int calls = 0;
    void BXUpdate() override { ++calls; }
};

}  // namespace

TEST(BXFrameDriver, WalksNewestFirstAndLiteEveryTenthFrame) {
    engine::Engine eng;
    // Twenty frames of 1/30 s add up to about 0.67 s, well short of a 10 s fixed step, so no fixed
    // calls get into the log.
    eng.time().fixedDeltaTime = 10;
    std::vector<std::string> log;
    Entry a("A", &log), b("B", &log), c("C", &log);
    auto* d = BXFrameDriver::Instance();
    d->Register(&a);
    d->Register(&b);
    d->Register(&c);
    eng.Step(1.0f / 30);
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
    log.clear();
    std::vector<std::string> lites;
    // One frame has already run, so 19 more make 20, enough for two lite rounds. Frames count from
    // 0, which is why the tenth is frame 9.
    for (int i = 0; i < 19; ++i) {
        eng.Step(1.0f / 30);
        for (auto& s : log)
            if (s.find("lite") != std::string::npos) lites.push_back(s);
        log.clear();
    }
    // The 10th and 20th frame updates of the driver (engine frames 9 and 19).
    EXPECT_EQ(lites, (std::vector<std::string>{"C-lite@9", "B-lite@9", "A-lite@9", "C-lite@19", "B-lite@19",
                                               "A-lite@19"}));
}

TEST(BXFrameDriver, OneRegisterFillsEveryImplementedListAndTwiceRunsTwice) {
    engine::Engine eng;
    // As long as one frame, so that fixed steps happen within the two frames run below.
    eng.time().fixedDeltaTime = 1.0f / 30;
    std::vector<std::string> log;
    Entry a("A", &log);
    auto* d = BXFrameDriver::Instance();
    d->Register(&a);
    d->Register(&a);
    eng.Step(1.0f / 30);
    eng.Step(1.0f / 30);
    int updates = 0, fixed = 0;
    // The conditional picks the counter and the sum on the right adds 1 or 0, so lines other than
    // the two wanted ones change nothing.
    for (auto& s : log) (s == "A" ? updates : s == "A-fixed" ? fixed : updates) += (s == "A" || s == "A-fixed");
    // Two registrations times two frames.
    EXPECT_EQ(updates, 4);
    EXPECT_GE(fixed, 2);
    // Takes out one of the two registrations, so A is still called once per frame until the second
    // removal.
    d->Unregister(&a);
    log.clear();
    eng.Step(1.0f / 30);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A"), 1);
    d->Unregister(&a);
    log.clear();
    eng.Step(1.0f / 30);
    EXPECT_TRUE(log.empty());
}

TEST(BXFrameDriver, RegistrationDuringAWalkWaitsAndRemovalDuringAWalkIsSafe) {
    engine::Engine eng;
    eng.time().fixedDeltaTime = 10;  // no fixed steps here
    std::vector<std::string> log;
    auto* d = BXFrameDriver::Instance();
    Entry a("A", &log), b("B", &log), c("C", &log), late("Late", &log);
    d->Register(&a);
    d->Register(&b);
    d->Register(&c);
    // C registers another entry and removes itself; B removes A, which is still ahead.
    c.onUpdate = [&] {
        // Late joins during the walk and gets its first turn in the next frame, where it comes
        // first as the newest entry.
        d->Register(&late);
        d->Unregister(&c);
    };
    b.onUpdate = [&] { d->Unregister(&a); };
    eng.Step(1.0f / 30);
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B"}));
    log.clear();
    // A is already out of the list, so the hook has done its work.
    b.onUpdate = nullptr;
    eng.Step(1.0f / 30);
    EXPECT_EQ(log, (std::vector<std::string>{"Late", "B"}));

    // A self-removing entry does not stop the walk: older entries still run.
    UpdateOnly older;
    // A local struct cannot use the test's own variables, so it carries the driver pointer itself,
    // which has to be set before the first step.
    struct SelfRemover : IBXUpdate {
        BXFrameDriver* d;
        void BXUpdate() override { d->Unregister(this); }
    } self;
    self.d = d;
    d->Register(&older);
    // Registered last and therefore called first, so its removal happens while the older entry is
    // still to come.
    d->Register(&self);
    eng.Step(1.0f / 30);
    EXPECT_EQ(older.calls, 1);
}

// A call that throws is logged and the entries after it still run; a call that drives the
// list again (a nested walk) with a removal in it leaves the outer walk intact.
TEST(BXFrameDriver, AThrowingCallAndANestedWalkLeaveTheOthersTheirTurn) {
    engine::Engine eng;
    eng.time().fixedDeltaTime = 10;
    std::vector<std::string> log;
    auto* d = BXFrameDriver::Instance();
    Entry a("A", &log), b("B", &log), c("C", &log), gone("Gone", &log);
    d->Register(&a);
    // Sits right behind B in walking order, so B removes the very entry the outer walk would call
    // next.
    d->Register(&gone);
    d->Register(&b);
    d->Register(&c);
    c.onUpdate = [] { throw std::runtime_error("broken entry"); };
    bool nested = false;
    b.onUpdate = [&] {
        // The nested walk calls B again; without this guard each call would start another walk
        // without end.
        if (nested) return;
        nested = true;
        d->Unregister(&gone);
        d->Update();  // walks the list again from inside the walk
    };
    engine::LogCapture cap;
    eng.Step(1.0f / 30);
    EXPECT_TRUE(cap.ContainsFragment("[BXFrameDriver] a frame call failed: broken entry"));
    // Outer: C (throws), B (nests: C, B, A), then A; the removed entry is never called.
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "C", "B", "A", "A"}));
}

TEST(BXFrameDriver, ManyRegistrationsAndRemovalsKeepTheOrderOfAPlainList) {
    // Random registrations (repeats included) and removals, oldest-first runs of them
    // too, against a plain list: newest first, a removal takes the newest entry of the
    // object. Every walk must call the same objects in the same order.
    engine::Engine eng;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Entry>> objects;
    for (int i = 0; i < 40; ++i) objects.push_back(std::make_unique<Entry>(std::to_string(i), &log));
    std::vector<Entry*> plain;  // newest first
    auto* d = BXFrameDriver::Instance();
    // A fixed seed, and the raw numbers of the generator are used directly, so a failing step can
    // be reproduced.
    std::mt19937 rng(5);
    for (int step = 0; step < 4000; ++step) {
        // 0 to 4 registers, 5 to 8 removes, 9 empties the list. Removals also hit objects that are
        // not registered, which must change nothing on either side.
        const uint32_t op = rng() % 10;
        Entry* e = objects[rng() % objects.size()].get();
        if (op < 5) {
            d->Register(e);
            plain.insert(plain.begin(), e);
        } else if (op < 9) {
            d->Unregister(e);
            // Searching from the front finds the newest registration of the object, the one the
            // driver must drop as well.
            if (auto it = std::find(plain.begin(), plain.end(), e); it != plain.end()) plain.erase(it);
        } else {
            // Unregister everything, oldest first.
            for (size_t i = plain.size(); i-- > 0;) d->Unregister(plain[i]);
            plain.clear();
        }
        // Compares every 50th step and after each emptying, when both lists must have nothing
        // left.
        if (step % 50 == 0 || op == 9) {
            log.clear();
            d->LateUpdate();  // no-op walk: Entry has no late update
            d->Update();
            std::vector<std::string> expected;
            for (Entry* p : plain) expected.push_back(p->id);
            // Lite calls may be mixed in. The ids here are digits only, so a hyphen marks the
            // lines to drop.
            std::erase_if(log, [](const std::string& s) { return s.find('-') != std::string::npos; });
            ASSERT_EQ(log, expected) << "step " << step;
            // Repeated registrations count separately, as they do in the plain list.
            ASSERT_EQ(d->UpdateCount(), plain.size());
        }
    }
    // The entries are destroyed before the engine, being declared after it, so they are taken out
    // of the driver first.
    for (Entry* p : plain) d->Unregister(p);
}

TEST(BXFrameDriver, ACopyOrAnObjectFromAnEarlierDriverIsNotTakenForARegistration) {
    std::vector<std::string> log;
    // Declared outside the inner block, so that a lives on after the first engine while still
    // registered there.
    Entry a("A", &log), b("B", &log);
    {
        engine::Engine first;
        BXFrameDriver::Instance()->Register(&a);  // left registered when the driver goes
    }
    engine::Engine eng;
    auto* d = BXFrameDriver::Instance();
    d->Register(&b);
    d->Unregister(&a);  // not in this driver
    // Shares the id and log of b; if removing the copy took out the original, B would be missing
    // from the log.
    Entry copy = b;     // a copy of a registered object is not registered
    d->Unregister(&copy);
    d->Update();
    EXPECT_EQ(log, std::vector<std::string>{"B"});
    d->Register(&a);
    d->Register(&a);
    // One of two registrations remains, and being newer than b it puts A in front.
    d->Unregister(&a);
    log.clear();
    d->Update();
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));
}

TEST(CoroutineManager, DelayedActions) {
    engine::Engine eng;
    auto* cm = CoroutineManager::Instance();
    std::vector<std::string> log;
    // The text is captured by value because the returned callback runs long after this call has
    // ended; the log is captured by reference.
    auto at = [&](std::string what) { return [&log, what] { log.push_back(what + "@" + std::to_string(engine::Time::frameCount())); }; };
    cm->PlayNextFrame(at("next"));
    cm->PlayAfterFrames(3, at("frames3"));
    cm->PlayAfterFrames(0, at("never"));
    cm->PlayNextFrame(nullptr);
    // Delays of zero or less start nothing, and the id 0 tells the caller so.
    EXPECT_EQ(cm->PlayAfterSeconds(0, at("never")), 0u);
    EXPECT_EQ(cm->PlayAfterSeconds(-1, at("never")), 0u);
    EXPECT_NE(cm->PlayAfterSeconds(0.25f, at("secs")), 0u);
    cm->PlayAfterSeconds<int, std::string>(
        0.1f, std::function<void(int, std::string)>([&](int n, std::string s) { log.push_back(s + std::to_string(n)); }),
        7, "args");
    engine::RoutineId stopped = cm->PlayAfterSeconds(0.1f, at("stopped"));
    // Stopped before any frame has run, so its action must not appear even though its delay would
    // have passed.
    cm->StopCoroutine(stopped);
    eng.RunFrames(5, 0.1f);
    // With frames of 0.1 s, the 0.25 s delay is first exceeded at 0.3 s, in the third frame, which
    // is frame 2. The three-frame delay ends there too.
    EXPECT_EQ(log, (std::vector<std::string>{"next@0", "args7", "frames3@2", "secs@2"}));
}

TEST(CoroutineManager, TimeScaleZeroHoldsSecondsDelays) {
    engine::Engine eng;
    bool ran = false;
    CoroutineManager::Instance()->PlayAfterSeconds(0.1f, [&] { ran = true; });
    // Delays in seconds follow scaled time, so five frames pass without the 0.1 s ever elapsing.
    engine::Time::SetTimeScale(0);
    eng.RunFrames(5, 0.1f);
    EXPECT_FALSE(ran);
    engine::Time::SetTimeScale(1);
    eng.RunFrames(2, 0.1f);
    EXPECT_TRUE(ran);
}

TEST(YieldHelper, SecondsWaitsKeyedByHundredths) {
    // The hundredths are cut off, not rounded: 0.259 and 0.257 share a wait with 0.25, while
    // rounding would put them with 0.26.
    struct Case {
        float a, b;
        bool same;
    } cases[] = {{0.259f, 0.25f, true}, {0.26f, 0.25f, false}, {0.004f, 0.0f, true}, {0.257f, 0.25f, true}};
    for (const auto& c : cases)
        EXPECT_EQ(YieldHelper::GetWaitForSeconds(c.a) == YieldHelper::GetWaitForSeconds(c.b), c.same)
            << c.a << " vs " << c.b;
    EXPECT_FLOAT_EQ(YieldHelper::GetWaitForSeconds(0.26f)->seconds, 0.26f);
    auto before = YieldHelper::GetWaitForSeconds(1.0f);
    YieldHelper::Clear();
    EXPECT_NE(YieldHelper::GetWaitForSeconds(1.0f), before);
}

TEST(YieldHelper, WaitForFramesCountsDownOnceAndIsShared) {
    BX::Yield::WaitForFrames w(2);
    EXPECT_TRUE(w.keepWaiting());
    EXPECT_TRUE(w.keepWaiting());
    // Once used up, the count stays at its end and does not start over.
    EXPECT_FALSE(w.keepWaiting());
    EXPECT_FALSE(w.keepWaiting());
    EXPECT_EQ(YieldHelper::GetWaitForFrames(3), YieldHelper::GetWaitForFrames(3));

    engine::Engine eng;
    int resumed = -1;
    // The target is a parameter and not a capture: captures live in the lambda object, which is
    // gone after this statement, while the parameter is kept in the coroutine's own frame.
    CoroutineManager::Instance()->StartRoutine([](int& at) -> engine::Routine {
        co_yield YieldHelper::GetWaitForFrames(2);
        at = engine::Time::frameCount();
    }(resumed));
    eng.RunFrames(3);
    EXPECT_EQ(resumed, 1) << "two frames after the yield";
}

TEST(BXBehaviour, CachedNameIsReadAgainWhileEmpty) {
    engine::Engine eng;
    auto* o = engine::SceneObject::Create("");
    auto* b = o->AddComponent<BXBehaviour>();
    EXPECT_TRUE(b->IsInited());
    // Reading an empty name does not settle the cache, so the name given next is still picked up.
    EXPECT_EQ(b->CachedName(), "");
    o->SetName("Named");
    EXPECT_EQ(b->CachedName(), "Named");
    // A name that is not empty has been read by now, so later renames no longer show.
    o->SetName("Renamed");
    EXPECT_EQ(b->CachedName(), "Named");
    EXPECT_EQ(b->CachedTransform(), &o->transform());
}
