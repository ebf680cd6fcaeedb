/*
 * Drives the coroutine scheduler by hand, with a manual clock, and compares the recorded order of
 * steps. StartCoroutine runs the first step at once if the frame's time budget allows, and queues
 * the routine only if it has not ended. Each OnUpdate is one pass over the queue, which steps the
 * routines that are ready and removes those finished or cancelled. The budget counts from the
 * stamp set by the performance manager's BXUpdate, so a stamp must come before the starts and
 * passes it is meant to cover.
 */
#include "foundation/scheduling/BXCoroutineMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/framedriver/YieldHelper.h"
#include "foundation/performance/PerformanceManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

using BX::PerformanceManager;
using BX::Yield::BXCoroutine;
using BX::Yield::BXCoroutineMgr;

namespace {

// Holds the engine and the step log that the tests compare. TearDown runs before the members are
// destroyed, so both singletons go while the engine still exists, the scheduler first.
class BXCoroutineMgrTest : public ::testing::Test {
protected:
    engine::Engine eng;
    engine::LogCapture quiet;  // the missing settings records are logged; not under test here
    std::vector<std::string> steps;

    void SetUp() override {
        engine::Log::SetConsoleLevel(3);
        PerformanceManager::Instance();
    }
    void TearDown() override {
        BXCoroutineMgr::DestroyInstance();
        PerformanceManager::DestroyInstance();
        engine::Log::SetConsoleLevel(0);
    }
    BXCoroutineMgr* mgr() { return BXCoroutineMgr::Instance(); }
    // One boot tick: engine frame, performance manager first, then the scheduler.
    void Tick(float dt = 1.0f / 30) {
        eng.Step(dt);
        PerformanceManager::Instance()->BXUpdate();
        mgr()->OnUpdate();
    }
    // Renews the budget without a pass, so that routines started next get their first step
    // immediately.
    void StampFrame() { PerformanceManager::Instance()->BXUpdate(); }

    // Yields nothing `yields` times, recording each step as name + step number.
    engine::Routine Counter(std::string name, int yields, double costPerStep = 0) {
        // Makes yields + 1 steps: Counter("a", 3) records a0 to a3 and ends in the last. The name
        // is taken by value because the routine outlives the call that made it. The cost moves the
        // manual clock, so no real time has to pass.
        for (int i = 0;; ++i) {
            steps.push_back(name + std::to_string(i));
            if (costPerStep > 0) eng.manualClock()->Advance(costPerStep);
            if (i == yields) co_return;
            co_yield nullptr;
        }
    }
};

TEST_F(BXCoroutineMgrTest, StepsOnceAtStartAndOncePerPassUntilItEnds) {
    StampFrame();
    mgr()->StartCoroutine(Counter("a", 3));
    EXPECT_EQ(steps, std::vector<std::string>{"a0"});
    EXPECT_EQ(mgr()->Pool().Count(), 1);
    Tick();
    Tick();
    EXPECT_EQ(mgr()->Pool().Count(), 1);
    Tick();  // the fourth step ends it: it leaves the queue in this pass
    EXPECT_EQ(steps, (std::vector<std::string>{"a0", "a1", "a2", "a3"}));
    EXPECT_EQ(mgr()->Pool().Count(), 0);
    Tick();
    EXPECT_EQ(steps.size(), 4u);
}

TEST_F(BXCoroutineMgrTest, ARoutineEndingInItsFirstStepOrEmptyIsNeverQueued) {
    StampFrame();
    mgr()->StartCoroutine(Counter("a", 0));
    mgr()->StartCoroutine(engine::Routine());
    mgr()->StartCoroutine(std::shared_ptr<engine::Routine>());
    // Starts out non-null so that the check below shows the call itself resets it when the routine
    // ends at once.
    std::shared_ptr<BXCoroutine> item = std::make_shared<BXCoroutine>();
    mgr()->StartCoroutine(std::make_shared<engine::Routine>(Counter("b", 0)), item);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(steps, (std::vector<std::string>{"a0", "b0"}));
    EXPECT_EQ(mgr()->Pool().Count(), 0);
}

TEST_F(BXCoroutineMgrTest, OnlyCustomWaitsHoldARoutine) {
    // Captures live in the lambda object, not in the routine's frame, so the lambda must be a
    // named local that lives as long as the routine is stepped. The same holds for the capturing
    // lambdas in the tests below.
    auto body = [this]() -> engine::Routine {
        steps.push_back("frames");
        co_yield std::make_shared<BX::Yield::WaitForFrames>(2);
        steps.push_back("seconds");
        co_yield engine::WaitForSeconds{100.0f};
        steps.push_back("end-of-frame");
        co_yield engine::WaitForEndOfFrame{};
        steps.push_back("done");
    };
    StampFrame();
    mgr()->StartCoroutine(body());
    Tick();  // held (keepWaiting true)
    Tick();  // held
    EXPECT_EQ(steps, std::vector<std::string>{"frames"});
    Tick();  // the third pass steps it
    EXPECT_EQ(steps.back(), "seconds");
    Tick();  // a seconds-wait does not hold it
    EXPECT_EQ(steps.back(), "end-of-frame");
    Tick();
    EXPECT_EQ(steps.back(), "done");
    EXPECT_EQ(mgr()->Pool().Count(), 0);
}

TEST_F(BXCoroutineMgrTest, NothingIsSteppedOrCompactedOnceTheBudgetIsSpent) {
    StampFrame();
    mgr()->StartCoroutine(Counter("a", 0));  // ends at once: not queued
    mgr()->StartCoroutine(Counter("b", 5));
    // The limit is exclusive: at exactly 0.1 s c still gets its first step, and only beyond it are
    // routines queued unstepped.
    eng.manualClock()->Advance(0.1);  // exactly the budget: not busy yet
    mgr()->StartCoroutine(Counter("c", 5));
    EXPECT_EQ(steps, (std::vector<std::string>{"a0", "b0", "c0"}));
    eng.manualClock()->Advance(0.01);  // now over budget
    mgr()->StartCoroutine(Counter("d", 0));  // queued unstepped even though it would end
    // Index 0 is b, because a ended in its first step and never entered the queue.
    BXCoroutine* b = mgr()->Pool().Item(0);
    b->Cancel();
    // Called directly rather than through Tick, which would set a new stamp and so renew the
    // budget.
    mgr()->OnUpdate();
    EXPECT_EQ(steps.size(), 3u);
    EXPECT_EQ(mgr()->Pool().Count(), 3);  // the cancelled record is not compacted either
    Tick();  // new stamp: c and d are stepped; d ends and b goes
    EXPECT_EQ(steps, (std::vector<std::string>{"a0", "b0", "c0", "c1", "d0"}));
    EXPECT_EQ(mgr()->Pool().Count(), 1);
}

TEST_F(BXCoroutineMgrTest, ThePassStopsAtTheBudgetAndEachPassStartsAtTheFirstRecord) {
    StampFrame();
    // Each step costs 0.04 s. The first three starts bring the clock to 0.12 s past the stamp, so
    // d is queued without a step.
    for (const char* n : {"a", "b", "c", "d"}) mgr()->StartCoroutine(Counter(n, 10, 0.04));
    steps.clear();
    Tick();  // a, b, c cost 0.12 s: d waits
    EXPECT_EQ(steps, (std::vector<std::string>{"a1", "b1", "c1"}));
    steps.clear();
    // The pass begins again at a, not at d, so d is not reached while the first three use up the
    // budget.
    Tick();
    EXPECT_EQ(steps, (std::vector<std::string>{"a2", "b2", "c2"}));
}

TEST_F(BXCoroutineMgrTest, CompactionIsStableAndRoutinesStartedDuringAPassWaitForTheNext) {
    StampFrame();
    mgr()->StartCoroutine(Counter("a", 5));
    mgr()->StartCoroutine(Counter("b", 1));  // ends in the next pass
    auto starter = [this]() -> engine::Routine {
        steps.push_back("s0");
        co_yield nullptr;
        mgr()->StartCoroutine(Counter("n", 5));  // first step at once, then joins the end
        steps.push_back("s1");
        // Stays in the queue but records nothing more, which is why the count is 4 while the next
        // pass shows only three steps.
        for (;;) co_yield nullptr;
    };
    mgr()->StartCoroutine(starter());
    mgr()->StartCoroutine(Counter("c", 5));
    steps.clear();
    // b ends here and is removed. n takes its first step inside StartCoroutine, before s1 is
    // recorded, and is not stepped again in this pass.
    Tick();
    EXPECT_EQ(steps, (std::vector<std::string>{"a1", "b1", "n0", "s1", "c1"}));
    ASSERT_EQ(mgr()->Pool().Count(), 4);
    steps.clear();
    Tick();
    EXPECT_EQ(steps, (std::vector<std::string>{"a2", "c2", "n1"}));  // a, s, c, n in start order
}

TEST_F(BXCoroutineMgrTest, TheRecordArrayGrowsFrom32To64) {
    StampFrame();
    EXPECT_EQ(mgr()->Pool().Capacity(), 32);
    for (int i = 0; i < 32; ++i) mgr()->StartCoroutine(Counter("r", 100));
    EXPECT_EQ(mgr()->Pool().Capacity(), 32);
    // The 33rd record no longer fits, and the array doubles.
    mgr()->StartCoroutine(Counter("r", 100));
    EXPECT_EQ(mgr()->Pool().Count(), 33);
    EXPECT_EQ(mgr()->Pool().Capacity(), 64);
}

TEST_F(BXCoroutineMgrTest, FinishedRecordsAreReused) {
    StampFrame();
    mgr()->StartCoroutine(Counter("a", 1));
    BXCoroutine* first = mgr()->Pool().Item(0);
    Tick();  // a ends; its record stays behind the live queue without its routine
    EXPECT_EQ(mgr()->Pool().Count(), 0);
    EXPECT_EQ(first->Coroutine, nullptr);
    // Takes over the record that a left behind, with IsDone set back to false.
    mgr()->StartCoroutine(Counter("b", 1));
    EXPECT_EQ(mgr()->Pool().Item(0), first);
    EXPECT_FALSE(first->IsDone);
}

TEST_F(BXCoroutineMgrTest, CancelByRoutineObject) {
    StampFrame();
    auto queued = std::make_shared<engine::Routine>(Counter("q", 10));
    auto other = std::make_shared<engine::Routine>(Counter("o", 10));
    mgr()->StartCoroutine(queued);
    EXPECT_FALSE(mgr()->CancelCoroutine(other));  // never queued
    EXPECT_FALSE(mgr()->CancelCoroutine(std::shared_ptr<engine::Routine>()));
    // Cancelling only marks the record; the Tick below removes it without another step, so q0
    // remains the only entry.
    EXPECT_TRUE(mgr()->CancelCoroutine(queued));
    EXPECT_FALSE(mgr()->CancelCoroutine(queued));  // already cancelled
    Tick();
    EXPECT_EQ(steps, (std::vector<std::string>{"q0"}));
    EXPECT_EQ(mgr()->Pool().Count(), 0);

    auto again = std::make_shared<engine::Routine>(Counter("r", 10));
    mgr()->StartCoroutine(again);
    // A second owner: cancelling through its address clears this variable, while again still holds
    // the routine. The record stays queued, marked as cancelled, until a pass removes it.
    std::shared_ptr<engine::Routine> variable = again;
    mgr()->CancelCoroutine(&variable);
    EXPECT_EQ(variable, nullptr);
    EXPECT_TRUE(mgr()->Pool().Item(0)->IsCancelled);
}

TEST_F(BXCoroutineMgrTest, AHandedBackRecordIsNeverGivenToAnotherRoutine) {
    StampFrame();
    std::shared_ptr<BXCoroutine> item;
    // Passing item hands the record to the caller and makes it non-recyclable. The caller may keep
    // it after the routine ends, so reuse would let a late Cancel hit somebody else's routine.
    mgr()->StartCoroutine(std::make_shared<engine::Routine>(Counter("a", 1)), item);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->IsRecyclable);
    EXPECT_EQ(item->ToString(), "[BXCoroutine] Coroutine:engine::Routine, IsDone:False, IsCancelled:False, IsRecyclable:False.");
    Tick();  // a ends
    EXPECT_TRUE(item->IsDone);
    mgr()->StartCoroutine(Counter("b", 5));
    item->Cancel();  // the caller's stale record: must not touch b
    Tick();
    EXPECT_EQ(steps, (std::vector<std::string>{"a0", "a1", "b0", "b1"}));
}

TEST_F(BXCoroutineMgrTest, AThrowingRoutineIsRemovedAndTheOthersAreStillStepped) {
    auto thrower = [this]() -> engine::Routine {
        steps.push_back("t0");
        co_yield nullptr;
        throw std::runtime_error("step failed");
    };
    StampFrame();
    mgr()->StartCoroutine(Counter("a", 5));
    mgr()->StartCoroutine(thrower());
    mgr()->StartCoroutine(Counter("c", 5));
    auto firstStepThrows = []() -> engine::Routine {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine, so
        // the exception is raised in the first step and not in the call that creates the routine.
        throw std::runtime_error("at once");
        co_return;
    };
    mgr()->StartCoroutine(firstStepThrows());
    // The routine that threw in its first step was not queued, and StartCoroutine let nothing
    // escape; a, thrower and c remain.
    EXPECT_EQ(mgr()->Pool().Count(), 3);
    steps.clear();
    quiet.Clear();
    Tick();
    EXPECT_EQ(steps, (std::vector<std::string>{"a1", "c1"}));
    EXPECT_EQ(mgr()->Pool().Count(), 2);
    EXPECT_TRUE(quiet.Errors().empty());  // swallowed without a log
}

TEST_F(BXCoroutineMgrTest, ClearInsideAStepEndsThePassSafely) {
    auto clearer = [this]() -> engine::Routine {
        steps.push_back("x0");
        co_yield nullptr;
        // Empties the queue while this routine is running. Its frame must survive until the step
        // returns, as x1 shows.
        mgr()->Clear();
        mgr()->StartCoroutine(Counter("after", 5));  // reuses the record of the routine running now
        steps.push_back("x1");
        co_yield nullptr;
        steps.push_back("x2-never");
    };
    StampFrame();
    mgr()->StartCoroutine(Counter("a", 5));
    mgr()->StartCoroutine(clearer());
    mgr()->StartCoroutine(Counter("c", 5));
    steps.clear();
    // The pass must notice the Clear and stop: c is not stepped, and after does not get a second
    // step through the old queue position.
    Tick();
    EXPECT_EQ(steps, (std::vector<std::string>{"a1", "after0", "x1"}));
    EXPECT_EQ(mgr()->Pool().Count(), 1);
    steps.clear();
    Tick();
    EXPECT_EQ(steps, std::vector<std::string>{"after1"});
}

}  // namespace
