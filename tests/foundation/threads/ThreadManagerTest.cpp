/*
 * Hands actions to the main thread and to worker threads, using real threads and an engine that is
 * stepped by hand. Main-thread actions run inside eng.Step, so a test first joins or waits for the
 * threads that queue them, then steps and reads the results. Worker actions run at times the
 * scheduler picks, so they are followed through atomics, a gate and waits with a time limit.
 */
#include "foundation/threads/ThreadManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

using BX::ThreadManager;

namespace {

// Waits (bounded) until pred holds; false when it never did.
template <class Pred>
bool WaitUntil(Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// A gate the worker actions wait at until the test opens it (bounded, so a broken
// test cannot hang).
class Gate {
public:
    void Wait() {
        std::unique_lock<std::mutex> lock(m_);
        // The predicate reads a count, so a Release that comes before the Wait is not lost and a
        // spurious wake-up does not pass the gate.
        cv_.wait_for(lock, std::chrono::seconds(20), [this] { return open_ > 0; });
        // After a timeout the count can still be 0, and it must not go negative.
        if (open_ > 0) --open_;
    }
    void Release(int n) {
        {
            std::lock_guard<std::mutex> lock(m_);
            open_ += n;
        }
        // Wakes every waiter; each one takes a permit under the lock, so only n of them get
        // through and the others sleep again.
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    int open_ = 0;
};

TEST(ThreadManagerBeforeInstanceTsanTest, HandOversMadeBeforeTheInstanceExistsWaitForItsFirstUpdate) {
    engine::Engine eng;
    eng.Step(1.0f);  // scaled time 1; no manager yet
    std::vector<std::string> ran;
    std::thread worker([&] {
        ThreadManager::RunOnMainThread([&] { ran.push_back("now"); });
        // Due at 1.5 + 0.5 = 2.0. Counted from the call at time 1 it would be due at 1.5 and would
        // run together with "now".
        ThreadManager::RunOnMainThread([&] { ran.push_back("delayed"); }, 0.5f);  // counted from the first update
    });
    worker.join();
    eng.Step(0.25f);  // still no manager: nothing runs
    EXPECT_TRUE(ran.empty());
    ThreadManager::Instance();
    eng.Step(0.25f);  // first update at 1.5: "now" runs, "delayed" becomes due at 2.0
    EXPECT_EQ(ran, std::vector<std::string>{"now"});
    eng.Step(0.25f);
    EXPECT_EQ(ran.size(), 1u);
    eng.Step(0.25f);  // 2.0
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "delayed"}));
}

class ThreadManagerTsanTest : public ::testing::Test {
protected:
    // Members are built in the order declared, so the engine exists before Instance() is called.
    engine::Engine eng;
    ThreadManager* tm = ThreadManager::Instance();
};

TEST_F(ThreadManagerTsanTest, RunOnMainThreadFromAnotherThreadRunsAtTheNextFrameOnTheMainThread) {
    std::vector<std::string> ran;  // main thread only
    std::thread worker([&] {
        // The index is captured by value, since the actions run long after the loop has ended.
        for (int i = 0; i < 3; ++i) tm->RunOnMainThread([&ran, i] { ran.push_back("a" + std::to_string(i)); });
    });
    worker.join();
    EXPECT_TRUE(ran.empty());
    eng.Step(1.0f / 30);
    EXPECT_EQ(ran, (std::vector<std::string>{"a0", "a1", "a2"}));
}

// The outer action queues the inner one while the queue is being run. Because the new entry waits
// a frame, an action that keeps handing itself over cannot hold up a single Step forever.
TEST_F(ThreadManagerTsanTest, AHandOverMadeByAHandedOverActionWaitsForTheFollowingFrame) {
    int outer = 0, inner = 0;
    tm->RunOnMainThread([&] {
        ++outer;
        tm->RunOnMainThread([&] { ++inner; });
    });
    eng.Step(1.0f / 30);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 0);
    eng.Step(1.0f / 30);
    EXPECT_EQ(inner, 1);
}

TEST_F(ThreadManagerTsanTest, DelayedActionsRunInQueueOrderOnceDue) {
    std::vector<std::string> ran;
    eng.Step(1.0f);  // scaled time 1
    std::thread worker([&] {
        tm->RunOnMainThread([&] { ran.push_back("late"); }, 0.5f);    // due 1.5
        tm->RunOnMainThread([&] { ran.push_back("early"); }, 0.2f);   // due 1.2
        tm->RunOnMainThread([&] { ran.push_back("far"); }, 5.0f);     // due 6
    });
    worker.join();
    tm->RunOnMainThread([&] { ran.push_back("main"); }, 0.3f);        // due 1.3, stamped on the main thread
    eng.Step(0.25f);  // 1.25: only "early"
    EXPECT_EQ(ran, std::vector<std::string>{"early"});
    eng.Step(0.5f);   // 1.75: both, in the order they were queued, not by due time
    EXPECT_EQ(ran, (std::vector<std::string>{"early", "late", "main"}));
    // Scaled time reaches 6.75, past the due time of 6.
    eng.Step(5.0f);
    EXPECT_EQ(ran.back(), "far");
}

TEST_F(ThreadManagerTsanTest, AtMostEightAsyncActionsRunAtOnce) {
    Gate gate;
    std::atomic<int> running{0}, maxRunning{0}, finished{0};
    auto body = [&] {
        const int now = running.fetch_add(1) + 1;
        int seen = maxRunning.load();
        // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends when
        // this thread has stored its count or another has stored one at least as high.
        while (seen < now && !maxRunning.compare_exchange_weak(seen, now)) {
        }
        gate.Wait();
        running.fetch_sub(1);
        finished.fetch_add(1);
    };
    for (int i = 0; i < ThreadManager::maxThreads; ++i) tm->RunAsync(body);
    // All eight bodies are now held at the gate, so no slot can free itself before the ninth call.
    ASSERT_TRUE(WaitUntil([&] { return running.load() == 8; }));

    std::atomic<bool> ninthQueued{false};
    std::thread caller([&] {
        tm->RunAsync(body);  // blocks until a slot frees
        ninthQueued = true;
    });
    // Waiting for the count proves that the caller is blocked inside RunAsync; otherwise a false
    // ninthQueued could just mean that the thread had not started.
    ASSERT_TRUE(WaitUntil([&] { return tm->WaitingCount() == 1; }));
    EXPECT_FALSE(ninthQueued.load());
    EXPECT_EQ(tm->RunningCount(), 8);

    gate.Release(1);
    caller.join();
    EXPECT_TRUE(ninthQueued.load());
    // Seven of the first bodies and the ninth are left, so eight permits are enough for all of
    // them.
    gate.Release(8);
    // The bodies use the gate and counters of this scope by reference, so they must be over before
    // it ends.
    ASSERT_TRUE(WaitUntil([&] { return finished.load() == 9 && tm->RunningCount() == 0; }));
    EXPECT_LE(maxRunning.load(), 8);
}

TEST_F(ThreadManagerTsanTest, ManyThreadsHandingOverAndRunningAsyncAtOnce) {
    std::atomic<int> asyncDone{0};
    // A plain int is enough, because it is only changed by main-thread actions during Step.
    int mainRuns = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                tm->RunAsync([&] {
                    asyncDone.fetch_add(1);
                    tm->RunOnMainThread([&] { ++mainRuns; });
                });
            }
        });
    }
    for (auto& t : threads) t.join();
    // asyncDone rises before the hand-over, so 200 alone would not show that each action was
    // queued. RunningCount at zero does, and one Step then runs all 4 * 50 of them.
    ASSERT_TRUE(WaitUntil([&] { return asyncDone.load() == 200 && tm->RunningCount() == 0; }));
    eng.Step(1.0f / 30);
    EXPECT_EQ(mainRuns, 200);
}

TEST_F(ThreadManagerTsanTest, ThrowingActionsAreLoggedAndDoNotStopOthers) {
    engine::LogCapture cap;
    int after = 0;
    tm->RunOnMainThread([] { throw std::runtime_error("main boom"); });
    tm->RunOnMainThread([&] { ++after; });
    std::atomic<bool> asyncRan{false};
    tm->RunAsync([] { throw std::runtime_error("worker boom"); });
    // Reaching zero shows that an action which throws still gives its slot back.
    ASSERT_TRUE(WaitUntil([&] { return tm->RunningCount() == 0; }));
    tm->RunAsync([&] { asyncRan = true; });
    ASSERT_TRUE(WaitUntil([&] { return asyncRan.load() && tm->RunningCount() == 0; }));
    eng.Step(1.0f / 30);  // also writes the worker's queued log line
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(cap.Contains("[ThreadManager] RunOnMainThread action threw: main boom"));
    EXPECT_TRUE(cap.Contains("[ThreadManager] RunAsync action threw: worker boom"));
}

TEST_F(ThreadManagerTsanTest, NullActionsAreRefusedWithALog) {
    engine::LogCapture cap;
    tm->RunOnMainThread(nullptr);
    tm->RunOnMainThread(nullptr, 1.0f);
    tm->RunAsync(nullptr);
    // Two seconds pass the one-second delay too, so a delayed null action that had been queued
    // would have come due by now.
    eng.Step(2.0f);
    EXPECT_EQ(cap.Errors().size(), 3u);
    EXPECT_EQ(tm->RunningCount(), 0);
}

}  // namespace

namespace {

// Guards against two quick hand-overs both counting on the same parked worker. The second action
// would then sit behind the first, which waits for it, and the first would time out with
// firstSawSecond false.
TEST_F(ThreadManagerTsanTest, TwoActionsHandedToAnIdleWorkerRunAtOnce) {
    // One worker that has finished its action and parked.
    std::atomic<bool> warm{false};
    tm->RunAsync([&] { warm = true; });
    ASSERT_TRUE(WaitUntil([&] { return warm.load() && tm->RunningCount() == 0; }));
    // RunningCount can reach zero a moment before the worker is parked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let it reach its wait

    // Two actions that each hold a slot must run side by side: the first waits for the second.
    std::mutex m;
    std::condition_variable cv;
    bool secondStarted = false;
    std::atomic<bool> firstSawSecond{false};
    tm->RunAsync([&] {
        std::unique_lock<std::mutex> lock(m);
        // The wait is limited, so a failure shows up as false after two seconds and not as a hang.
        firstSawSecond = cv.wait_for(lock, std::chrono::seconds(2), [&] { return secondStarted; });
    });
    tm->RunAsync([&] {
        {
            std::lock_guard<std::mutex> lock(m);
            secondStarted = true;
        }
        cv.notify_all();
    });
    ASSERT_TRUE(WaitUntil([&] { return tm->RunningCount() == 0; }));
    EXPECT_TRUE(firstSawSecond.load());
}

}  // namespace
