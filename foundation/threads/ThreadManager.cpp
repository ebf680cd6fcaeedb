#include "foundation/threads/ThreadManager.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/debug/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"

namespace BX {

// Up to maxThreads workers, started as work arrives and joined when the pool goes.
// RunAsync takes a slot before it queues, so the queue never holds more than the workers
// can start at once.
class ThreadManager::WorkerPool {
public:
    using Runner = void (*)(Action&);
    explicit WorkerPool(Runner run) : run_(run) {}
    ~WorkerPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

    void Enqueue(Action action) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(action));
            // A worker told to wake still counts as idle until it takes its action, so
            // compare the queue with the idle workers: each takes one action.
            if (queue_.size() > static_cast<size_t>(idle_) && threads_.size() < static_cast<size_t>(maxThreads)) {
                threads_.emplace_back([this] { Work(); });
            }
        }
        wake_.notify_one();
    }

private:
    void Work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            ++idle_;
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            --idle_;
            if (queue_.empty()) return;  // stopping, and nothing left to run
            Action action = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            run_(action);
            lock.lock();
        }
    }

    Runner run_;
    std::mutex mutex_;  // guards queue_, threads_, idle_, stopping_
    std::condition_variable wake_;
    std::deque<Action> queue_;
    std::vector<std::thread> threads_;
    int idle_ = 0;
    bool stopping_ = false;
};

// The state every thread reaches: one per process, outliving every instance.
struct ThreadManager::Hub {
    std::mutex actionsMutex;  // guards actions
    std::vector<Action> actions;
    std::mutex delayedMutex;  // guards delayed
    std::vector<DelayedAction> delayed;

    std::mutex slotMutex;  // guards the check-and-take of a slot in numThreads
    std::condition_variable slotFreed;
    std::atomic<int> numThreads{0};
    std::atomic<int> waiting{0};

    // Guards pool (made on first use, dropped by OnDestroy). Lock order: poolMutex, then
    // the pool's own mutex_ (Enqueue); nothing else is taken with either.
    std::mutex poolMutex;
    std::unique_ptr<WorkerPool> pool;

    // The scaled time of the last update, for other threads; NaN before the first one.
    std::atomic<float> mainTime{std::numeric_limits<float>::quiet_NaN()};

    ~Hub() {
        std::lock_guard<std::mutex> lock(poolMutex);
        pool.reset();
    }
};

ThreadManager::Hub& ThreadManager::TheHub() {
    static Hub hub;
    return hub;
}

int ThreadManager::RunningCount() { return TheHub().numThreads.load(std::memory_order_acquire); }
int ThreadManager::WaitingCount() { return TheHub().waiting.load(std::memory_order_acquire); }

void ThreadManager::RunOnMainThread(Action action, float delayTime) {
    if (!action) {
        Debug::LogError("[ThreadManager] RunOnMainThread with a null action.");
        return;
    }
    Hub& hub = TheHub();
    if (delayTime == 0) {
        std::lock_guard<std::mutex> lock(hub.actionsMutex);
        hub.actions.push_back(std::move(action));
        return;
    }
    DelayedAction entry{delayTime, std::move(action), false};
    const float now = engine::IsMainThread() ? engine::Time::time() : hub.mainTime.load(std::memory_order_acquire);
    if (std::isnan(now)) {
        entry.stampOnMainThread = true;
    } else {
        entry.time = now + delayTime;
    }
    std::lock_guard<std::mutex> lock(hub.delayedMutex);
    hub.delayed.push_back(std::move(entry));
}

void ThreadManager::RunAsync(Action action) {
    if (!action) {
        Debug::LogError("[ThreadManager] RunAsync with a null action.");
        return;
    }
    Hub& hub = TheHub();
    {
        // Check and take the slot under one lock, so two callers cannot both take the last.
        std::unique_lock<std::mutex> lock(hub.slotMutex);
        if (hub.numThreads.load(std::memory_order_relaxed) >= maxThreads) {
            hub.waiting.fetch_add(1, std::memory_order_acq_rel);
            while (hub.numThreads.load(std::memory_order_relaxed) >= maxThreads) {
                hub.slotFreed.wait_for(lock, std::chrono::milliseconds(WAIT_TIME));
            }
            hub.waiting.fetch_sub(1, std::memory_order_acq_rel);
        }
        hub.numThreads.fetch_add(1, std::memory_order_acq_rel);
    }
    std::lock_guard<std::mutex> lock(hub.poolMutex);
    if (!hub.pool) {
        hub.pool = std::make_unique<WorkerPool>([](Action& a) {
            RunLogged(a, "RunAsync");
            a = nullptr;  // release what it captured before the slot is given back
            Hub& h = TheHub();
            {
                std::lock_guard<std::mutex> slot(h.slotMutex);
                h.numThreads.fetch_sub(1, std::memory_order_acq_rel);
            }
            h.slotFreed.notify_one();
        });
    }
    hub.pool->Enqueue(std::move(action));
}

void ThreadManager::RunLogged(const Action& action, const char* where) {
    try {
        action();
    } catch (const std::exception& e) {
        Debug::LogErrorFormat("[ThreadManager] {0} action threw: {1}", where, e.what());
    } catch (...) {
        Debug::LogErrorFormat("[ThreadManager] {0} action threw: {1}", where, "unknown exception");
    }
}

void ThreadManager::Awake() { SingletonManager<ThreadManager>::Awake(); }

void ThreadManager::OnDestroy() {
    Hub& hub = TheHub();
    std::unique_ptr<WorkerPool> pool;
    {
        std::lock_guard<std::mutex> lock(hub.poolMutex);
        pool = std::move(hub.pool);
    }
    pool.reset();  // joins outside the lock: a running action may still call RunAsync
    SingletonManager<ThreadManager>::OnDestroy();
}

void ThreadManager::Update() {
    Hub& hub = TheHub();
    const float now = engine::Time::time();
    hub.mainTime.store(now, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(hub.actionsMutex);
        if (!hub.actions.empty()) currentActions.swap(hub.actions);
    }
    // Hand-overs made while these run (even by them) wait for the next frame.
    for (const Action& a : currentActions) RunLogged(a, "RunOnMainThread");
    currentActions.clear();

    {
        std::lock_guard<std::mutex> lock(hub.delayedMutex);
        // Due entries leave in queue order; the rest keep theirs.
        size_t keep = 0;
        for (size_t i = 0; i < hub.delayed.size(); ++i) {
            DelayedAction& d = hub.delayed[i];
            if (d.stampOnMainThread) {
                d.time += now;
                d.stampOnMainThread = false;
            }
            if (d.time <= now) {
                timeOutActions.push_back(std::move(d));
            } else {
                if (keep != i) hub.delayed[keep] = std::move(d);
                ++keep;
            }
        }
        hub.delayed.resize(keep);
    }
    for (const DelayedAction& d : timeOutActions) RunLogged(d.action, "RunOnMainThread");
    timeOutActions.clear();
}

}  // namespace BX
