/*
 * Drives the timer manager frame by frame and records the names of the callbacks that fire. A
 * frame moves the engine clock and then calls BXUpdate, which walks the timers in the order they
 * were added and fires those that are due. Callbacks may add, remove or clear timers during that
 * walk, and many tests pin down what the walk does then. The manager is a singleton, so the
 * fixture destroys it around each test; the id sequence and the record pool are reached statically
 * and are not tied to one instance.
 */
#include "foundation/timers/TimerManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

using BX::TimerManager;

namespace {

class TimerManagerTest : public ::testing::Test {
protected:
    engine::Engine eng;
    std::vector<std::string> fired;

    // Drops an instance left by an earlier test, so no foreign timers fire here.
    void SetUp() override { TimerManager::DestroyInstance(); }
    void TearDown() override { TimerManager::DestroyInstance(); }

    // Looked up on each call and not stored, because DestroyInstance would leave a stored pointer
    // dangling.
    TimerManager* tm() { return TimerManager::Instance(); }
    // A frame: the engine advances, then the manager's update runs, as the boot tick does.
    void Frame(float dt) {
        // The step comes first so that the update sees the new time; the other way round, timers
        // would fire a frame late.
        eng.Step(dt);
        tm()->BXUpdate();
    }
    // The name is copied into the callback, which outlives this call. It also keeps a pointer to
    // the fixture, which TearDown makes harmless by destroying the manager first.
    BX::TimerCallback Record(std::string name) {
        return [this, name](const std::any&) { fired.push_back(name); };
    }
};

// The sequence outlives the instance, so the first expectation holds only if nothing in the
// process has added a timer before.
TEST(TimerIdTest, IdsStartAt100000000AndWrapBefore2147483647) {
    engine::Engine eng;
    auto* tm = TimerManager::Instance();
    auto cb = [](const std::any&) {};
    EXPECT_EQ(tm->AddTimer(1, cb), 100000000);
    EXPECT_EQ(tm->AddTimer(1, cb), 100000001);
    EXPECT_EQ(tm->AddLoopTimer(1, cb), 100000002);
    TimerManager::DestroyInstance();  // the sequence carries on
    EXPECT_EQ(TimerManager::Instance()->AddTimer(1, cb), 100000003);
    // 2147483646 is the last id given out; the next one starts again at 100000000.
    TimerManager::SetNextTimerID(2147483646);
    EXPECT_EQ(TimerManager::Instance()->AddTimer(1, cb), 2147483646);
    EXPECT_EQ(TimerManager::Instance()->AddTimer(1, cb), 100000000);
    EXPECT_EQ(TimerManager::Instance()->AddTimer(1, cb), 100000001);
}

TEST_F(TimerManagerTest, DelaysCountFromTheLastUpdateNotFromTheCall) {
    Frame(1.0f);                        // update at t=1
    eng.manualClock()->Advance(0.5);    // real time moves on; the game clock read stays 1
    tm()->AddTimer(1.0f, Record("late"));
    // Due at 1.0 + 1.0 = 2.0, and not at 2.5 as the advanced real clock would suggest.
    EXPECT_FLOAT_EQ(tm()->GetTimer(tm()->AddTimer(1.0f, Record("x")))->expireTime, 2.0f);
    Frame(0.9f);  // t=1.9
    EXPECT_TRUE(fired.empty());
    Frame(0.1f);  // t=2.0: due exactly
    EXPECT_EQ(fired, (std::vector<std::string>{"late", "x"}));
    EXPECT_EQ(tm()->Count(), 0u);
}

TEST_F(TimerManagerTest, ZeroAndNegativeDelaysFireAtTheNextUpdateAndTimersRunInAddOrder) {
    tm()->AddTimer(0.5f, Record("b"));
    tm()->AddTimer(0, Record("zero"));
    tm()->AddTimer(-3, Record("negative"));
    Frame(0.5f);
    // The order of adding decides, not the due time: "negative" comes last although it was overdue
    // from the start.
    EXPECT_EQ(fired, (std::vector<std::string>{"b", "zero", "negative"}));
}

TEST_F(TimerManagerTest, ATimerAddedByACallbackIsExaminedInTheSameUpdate) {
    tm()->AddTimer(0.1f, [this](const std::any&) {
        fired.push_back("outer");
        tm()->AddTimer(0, Record("inner-now"));
        // Added at 0.1, so due at 0.6, which the second frame reaches.
        tm()->AddTimer(0.5f, Record("inner-later"));
    });
    Frame(0.1f);
    EXPECT_EQ(fired, (std::vector<std::string>{"outer", "inner-now"}));
    Frame(0.5f);
    EXPECT_EQ(fired.back(), "inner-later");
}

TEST_F(TimerManagerTest, DataReachesTheCallback) {
    int got = 0;
    // any_cast needs the exact stored type; the literal 42 is stored as an int.
    tm()->AddTimer(0, [&](const std::any& d) { got = std::any_cast<int>(d); }, 42);
    Frame(0.1f);
    EXPECT_EQ(got, 42);
}

TEST_F(TimerManagerTest, ALoopTimerThatFellBehindCatchesUpOnePeriodPerUpdate) {
    const int id = tm()->AddLoopTimer(1.0f, Record("tick"));
    Frame(3.5f);  // t=3.5; due at 1: fires, next due 2
    EXPECT_EQ(fired.size(), 1u);
    // The next due time is the old one plus the period, 1 + 1 = 2, and not the current 3.5 + 1, so
    // missed periods are made up and not dropped.
    EXPECT_FLOAT_EQ(tm()->GetTimer(id)->expireTime, 2.0f);
    for (int i = 0; i < 3; ++i) Frame(0.0f);  // no time passes: still one per update (2, 3, then 4 > 3.5)
    EXPECT_EQ(fired.size(), 3u);
    EXPECT_FLOAT_EQ(tm()->GetTimer(id)->expireTime, 4.0f);
    Frame(0.5f);  // t=4
    EXPECT_EQ(fired.size(), 4u);
}

// With no period the due time stays where it is, yet the timer fires once per update and does not
// loop inside one.
TEST_F(TimerManagerTest, ALoopPeriodOfZeroFiresAtEveryUpdate) {
    tm()->AddLoopTimer(0, Record("tick"));
    for (int i = 0; i < 3; ++i) Frame(0.0f);
    EXPECT_EQ(fired.size(), 3u);
}

TEST_F(TimerManagerTest, ChangeLoopTimeCountsFromTheNextDueTime) {
    const int loop = tm()->AddLoopTimer(1.0f, Record("tick"));
    const int once = tm()->AddTimer(1.0f, Record("once"));
    // Returns the id on success, and -1 for a one-shot timer or an unknown id.
    EXPECT_EQ(tm()->ChangeLoopTime(loop, 3.0f), loop);
    EXPECT_EQ(tm()->ChangeLoopTime(once, 3.0f), -1);
    EXPECT_EQ(tm()->ChangeLoopTime(12345, 3.0f), -1);
    EXPECT_FLOAT_EQ(tm()->GetTimer(once)->loopGap, 0.0f);
    EXPECT_FLOAT_EQ(tm()->GetTimer(loop)->expireTime, 1.0f);  // unchanged
    Frame(1.0f);
    // The pending tick at 1 still comes on time; only then is the new period added, 1 + 3 = 4.
    EXPECT_FLOAT_EQ(tm()->GetTimer(loop)->expireTime, 4.0f);
}

TEST_F(TimerManagerTest, TriggerNowCallsAtOnceAndKeepsTheSchedule) {
    const int id = tm()->AddTimer(1.0f, Record("once"));
    tm()->TriggerNow(id);
    tm()->TriggerNow(999);  // no such timer: nothing
    EXPECT_EQ(fired, std::vector<std::string>{"once"});
    EXPECT_FLOAT_EQ(tm()->GetTimer(id)->expireTime, 1.0f);
    Frame(1.0f);
    // The early call did not use up the one-shot timer, so it fires a second time when due.
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_EQ(tm()->GetTimer(id), nullptr);
}

TEST_F(TimerManagerTest, RemoveTimerDropsWithoutFiring) {
    const int a = tm()->AddTimer(0, Record("a"));
    tm()->AddTimer(0, Record("b"));
    // Removing only marks the record; an unknown id, as in the next call, is ignored.
    tm()->RemoveTimer(a);
    tm()->RemoveTimer(777);
    EXPECT_NE(tm()->GetTimer(a), nullptr);  // still listed until the walk drops it
    EXPECT_TRUE(tm()->GetTimer(a)->isToBeRemoved);
    Frame(0.1f);
    EXPECT_EQ(fired, std::vector<std::string>{"b"});
    EXPECT_EQ(tm()->GetTimer(a), nullptr);
}

TEST_F(TimerManagerTest, RemovingItselfFromItsCallback) {
    int loopId = 0;
    // The id is captured by reference because it is known only once AddLoopTimer has returned.
    loopId = tm()->AddLoopTimer(0.1f, [&](const std::any&) {
        fired.push_back("loop");
        tm()->RemoveTimer(loopId);
    });
    int onceId = 0;
    onceId = tm()->AddTimer(0.1f, [&](const std::any&) {
        fired.push_back("once");
        tm()->RemoveTimer(onceId);
    });
    Frame(0.1f);
    EXPECT_EQ(tm()->GetTimer(onceId), nullptr);  // a one-shot goes at once as usual
    EXPECT_NE(tm()->GetTimer(loopId), nullptr);  // the loop is dropped at the next update
    // The marked loop is due again here, but it is dropped without firing.
    Frame(0.1f);
    EXPECT_EQ(fired, (std::vector<std::string>{"loop", "once"}));
    EXPECT_EQ(tm()->Count(), 0u);
}

TEST_F(TimerManagerTest, UnscaledTimersIgnoreTheTimeScale) {
    engine::Time::SetTimeScale(0);
    tm()->AddTimer(0.5f, Record("scaled"));
    tm()->AddUnscaledTimer(0.5f, Record("unscaled"));
    tm()->AddUnscaledLoopTimer(0.5f, Record("unscaled-loop"));
    Frame(0.5f);
    Frame(0.5f);
    // At scale 0 only unscaled time moves: the first frame fires both unscaled timers, the second
    // the loop again.
    EXPECT_EQ(fired, (std::vector<std::string>{"unscaled", "unscaled-loop", "unscaled-loop"}));
    engine::Time::SetTimeScale(1);
    Frame(0.5f);
    // The loop fires in this frame as well, but "scaled" was added earlier and so takes index 3.
    EXPECT_EQ(fired[3], "scaled");
}

TEST_F(TimerManagerTest, AThrowingCallbackIsLoggedAndLaterTimersStillRun) {
    engine::LogCapture cap;
    const int bad = tm()->AddTimer(0, [](const std::any&) { throw std::runtime_error("broken"); });
    const int badLoop = tm()->AddLoopTimer(1.0f, [](const std::any&) { throw std::runtime_error("again"); });
    tm()->AddTimer(0, Record("after"));
    Frame(1.0f);
    EXPECT_EQ(fired, std::vector<std::string>{"after"});
    EXPECT_EQ(tm()->GetTimer(bad), nullptr);  // counted as fired
    ASSERT_NE(tm()->GetTimer(badLoop), nullptr);
    // A loop whose callback throws keeps its schedule: due at 1, next at 1 + 1 = 2.
    EXPECT_FLOAT_EQ(tm()->GetTimer(badLoop)->expireTime, 2.0f);
    EXPECT_EQ(cap.Errors(), (std::vector<std::string>{
                                "[TimerManager] Timer " + std::to_string(bad) + " callback threw: broken",
                                "[TimerManager] Timer " + std::to_string(badLoop) + " callback threw: again"}));
}

TEST_F(TimerManagerTest, ANullCallbackIsRefusedWithALog) {
    engine::LogCapture cap;
    EXPECT_EQ(tm()->AddTimer(1, nullptr), -1);
    EXPECT_EQ(tm()->AddLoopTimer(1, BX::TimerCallback()), -1);
    EXPECT_EQ(tm()->Count(), 0u);
    EXPECT_EQ(cap.Errors().size(), 2u);
    EXPECT_EQ(cap.Errors()[0], "[TimerManager] Timer callback is null; the timer is not added.");
    // A callback emptied later through the record drops the timer when due.
    const int id = tm()->AddTimer(0, Record("x"));
    // Gets round the check made when adding, so the update has to test the callback again.
    tm()->GetTimer(id)->callback = nullptr;
    Frame(0.1f);
    EXPECT_EQ(tm()->Count(), 0u);
    EXPECT_TRUE(fired.empty());
}

// Clear empties the list that the update is walking. The walk must stop there, so the later timers
// do not fire, and a timer added after Clear waits for the next update, unlike one that a callback
// adds without clearing.
TEST_F(TimerManagerTest, ClearInsideACallbackEndsTheWalkSafely) {
    tm()->AddTimer(0, Record("first"));
    tm()->AddTimer(0, [this](const std::any&) {
        fired.push_back("clearer");
        tm()->Clear();
        tm()->AddTimer(0, Record("after-clear"));  // kept, examined at the next update
    });
    tm()->AddTimer(0, Record("never"));
    tm()->AddLoopTimer(0, Record("never-loop"));
    Frame(0.1f);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "clearer"}));
    EXPECT_EQ(tm()->Count(), 1u);
    Frame(0.1f);
    EXPECT_EQ(fired.back(), "after-clear");
    EXPECT_EQ(tm()->Count(), 0u);
}

// Clear drops the very timer whose callback is running, this time outside an update walk.
TEST_F(TimerManagerTest, ClearInsideTriggerNowIsSafe) {
    const int id = tm()->AddLoopTimer(1, [this](const std::any&) {
        fired.push_back("loop");
        tm()->Clear();
    });
    tm()->TriggerNow(id);
    EXPECT_EQ(tm()->Count(), 0u);
    // Reaches the time when the loop would have fired, to show that it is gone.
    Frame(1.0f);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(TimerManagerTest, RecordsAreReusedFromThePool) {
    tm()->AddTimer(0, Record("a"));
    Frame(0.1f);
    const int idle = TimerManager::TimerPool().InactiveCount();
    // Only a lower bound, since the pool may also hold records from earlier tests.
    EXPECT_GE(idle, 1);
    const int id = tm()->AddTimer(0, Record("b"));
    EXPECT_EQ(TimerManager::TimerPool().InactiveCount(), idle - 1);
    BX::TimerData* rec = tm()->GetTimer(id);
    // A reused record must not carry over the flags of its last use.
    EXPECT_FALSE(rec->loop);
    EXPECT_FALSE(rec->isToBeRemoved);
}

}  // namespace
