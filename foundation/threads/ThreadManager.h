#pragma once
// BX::ThreadManager: runs actions on worker threads (RunAsync, at most maxThreads at
// once) and hands actions from any thread back to the main thread (RunOnMainThread),
// which runs them in its next per-frame update, in the order they were handed over.
// A component singleton on the shared host object.
//
// Locks, none of which is ever held together with another, and no action runs under one:
//   actionsMutex_  guards actions (hand-overs for the next frame)
//   delayedMutex_  guards delayedActions (hand-overs with a due time)
//   slotMutex_     guards the check-and-take of a worker slot (numThreads)
//   the worker pool's own queue lock (ThreadManager.cpp)
//
// Make the instance on the main thread before workers use it: Instance() creates the
// component on first use and the engine is main-thread only.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/singleton/SingletonManager.h"

namespace BX {

class ThreadManager : public SingletonManager<ThreadManager> {
public:
    using Action = std::function<void()>;
    static constexpr int maxThreads = 8;
    static constexpr int WAIT_TIME = 10;  // ms between looks for a free worker slot

    ThreadManager();
    ~ThreadManager() override;

    // Runs the action at the main thread's next per-frame update. Any thread.
    void RunOnMainThread(Action action) { RunOnMainThread(std::move(action), 0); }
    // With a delay other than 0, runs it at the first update at which the engine's scaled
    // time has reached (the time at the call + delayTime). Any thread: off the main thread
    // "the time at the call" is the scaled time of the main thread's last update.
    void RunOnMainThread(Action action, float delayTime);
    // Runs the action on a worker thread; blocks the caller while maxThreads run. An
    // exception of the action is logged and ends only that action.
    void RunAsync(Action action);

    // Actions taken into a worker slot and not yet finished.
    int RunningCount() const { return numThreads.load(std::memory_order_acquire); }
    // Callers of RunAsync waiting for a free slot (for tests of the limit).
    int WaitingCount() const { return waiting_.load(std::memory_order_acquire); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct DelayedAction {
        float time;
        Action action;
    };
    class WorkerPool;

    void RunAction(Action& action);
    static void RunLogged(const Action& action, const char* where);
    void PublishTime();

    std::atomic<int> numThreads{0};
    std::atomic<int> waiting_{0};
    std::atomic<float> mainTime_{0};  // scaled time of the last update, for other threads

    std::mutex actionsMutex_;
    std::vector<Action> actions;
    std::mutex delayedMutex_;
    std::vector<DelayedAction> delayedActions;
    std::mutex slotMutex_;
    std::condition_variable slotFreed_;

    // Main thread only.
    std::vector<Action> currentActions;
    std::vector<DelayedAction> timeOutActions;

    std::unique_ptr<WorkerPool> pool_;
};

}  // namespace BX
