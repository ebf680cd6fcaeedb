#pragma once
// BX::ThreadManager: runs actions on worker threads (RunAsync, at most maxThreads at
// once) and hands actions from any thread back to the main thread (RunOnMainThread),
// which runs them in the manager's next per-frame update, in the order they were handed
// over. A component singleton on the shared host object; its per-frame update is the
// only part that needs the instance.
//
// The hand-over and worker functions are static and touch no engine object, so any
// thread may call them at any time, before the main thread has made the instance too
// (a worker must not call Instance(): engine objects are main-thread only). What is
// handed over before the instance exists waits for its first update.
//
// Locks (ThreadManager.cpp); no action runs under any of them: the hand-over list's, the
// delayed list's and the worker-slot lock are each held alone; the pool lock is taken
// before the worker pool's queue lock, never the other way round.
#include <functional>
#include <vector>

#include "foundation/singleton/SingletonManager.h"

namespace BX {

class ThreadManager : public SingletonManager<ThreadManager> {
public:
    using Action = std::function<void()>;
    static constexpr int maxThreads = 8;
    static constexpr int WAIT_TIME = 10;  // ms between looks for a free worker slot

    // Runs the action at the main thread's next per-frame update. Any thread.
    static void RunOnMainThread(Action action) { RunOnMainThread(std::move(action), 0); }
    // With a delay other than 0, runs it at the first update at which the engine's scaled
    // time has reached the time at the call + delayTime. Off the main thread "the time at
    // the call" is the scaled time of the manager's last update (or, before its first one,
    // the time of that first update).
    static void RunOnMainThread(Action action, float delayTime);
    // Runs the action on a worker thread; blocks the caller while maxThreads run. An
    // exception of the action is logged and ends only that action.
    static void RunAsync(Action action);

    // Actions taken into a worker slot and not yet finished.
    static int RunningCount();
    // Callers of RunAsync waiting for a free slot (for tests of the limit).
    static int WaitingCount();

protected:
    void Awake() override;
    void Update() override;
    // Waits for the running worker actions and stops the workers (they must not wait for
    // the main thread); a later RunAsync starts new ones.
    void OnDestroy() override;

private:
    struct DelayedAction {
        float time;
        Action action;
        bool stampOnMainThread;  // time holds only the delay, counted from the next update
    };
    struct Hub;
    class WorkerPool;
    static Hub& TheHub();
    static void RunLogged(const Action& action, const char* where);

    // Main thread only.
    std::vector<Action> currentActions;
    std::vector<DelayedAction> timeOutActions;
};

}  // namespace BX
