#include "foundation/threads/ThreadManager.h"

#include <chrono>
#include <deque>
#include <exception>
#include <thread>

#include "foundation/debug/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MainThread.h"

namespace BX {

// Up to maxThreads workers, started as work arrives and joined when the manager goes.
// RunAsync takes a slot before it queues, so the queue never holds more than the workers
// can start at once.
class ThreadManager::WorkerPool {
public:
    explicit WorkerPool(ThreadManager& owner) : owner_(owner) {}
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
            if (idle_ == 0 && threads_.size() < static_cast<size_t>(maxThreads)) {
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
            owner_.RunAction(action);
            lock.lock();
        }
    }

    ThreadManager& owner_;
    std::mutex mutex_;  // guards queue_, threads_, idle_, stopping_
    std::condition_variable wake_;
    std::deque<Action> queue_;
    std::vector<std::thread> threads_;
    int idle_ = 0;
    bool stopping_ = false;
};

ThreadManager::ThreadManager() = default;
ThreadManager::~ThreadManager() { pool_.reset(); }

void ThreadManager::Awake() {
    SingletonManager<ThreadManager>::Awake();
    PublishTime();
}

void ThreadManager::OnDestroy() {
    pool_.reset();  // lets running actions finish; they must not wait for the main thread
    SingletonManager<ThreadManager>::OnDestroy();
}

void ThreadManager::PublishTime() { mainTime_.store(engine::Time::time(), std::memory_order_release); }

void ThreadManager::RunOnMainThread(Action action, float delayTime) {
    if (!action) {
        Debug::LogError("[ThreadManager] RunOnMainThread with a null action.");
        return;
    }
    if (delayTime != 0) {
        const float now = engine::IsMainThread() ? engine::Time::time() : mainTime_.load(std::memory_order_acquire);
        std::lock_guard<std::mutex> lock(delayedMutex_);
        delayedActions.push_back(DelayedAction{now + delayTime, std::move(action)});
    } else {
        std::lock_guard<std::mutex> lock(actionsMutex_);
        actions.push_back(std::move(action));
    }
}

void ThreadManager::RunAsync(Action action) {
    if (!action) {
        Debug::LogError("[ThreadManager] RunAsync with a null action.");
        return;
    }
    {
        // Check and take the slot under one lock, so two callers cannot both take the
        // last one.
        std::unique_lock<std::mutex> lock(slotMutex_);
        if (numThreads.load(std::memory_order_relaxed) >= maxThreads) {
            waiting_.fetch_add(1, std::memory_order_acq_rel);
            while (numThreads.load(std::memory_order_relaxed) >= maxThreads) {
                slotFreed_.wait_for(lock, std::chrono::milliseconds(WAIT_TIME));
            }
            waiting_.fetch_sub(1, std::memory_order_acq_rel);
        }
        numThreads.fetch_add(1, std::memory_order_acq_rel);
    }
    WorkerPool* pool;
    {
        std::lock_guard<std::mutex> lock(slotMutex_);  // pool_ is made once, on first use
        if (!pool_) pool_ = std::make_unique<WorkerPool>(*this);
        pool = pool_.get();
    }
    pool->Enqueue(std::move(action));
}

void ThreadManager::RunAction(Action& action) {
    RunLogged(action, "RunAsync");
    action = nullptr;  // release what it captured before the slot is given back
    {
        std::lock_guard<std::mutex> lock(slotMutex_);
        numThreads.fetch_sub(1, std::memory_order_acq_rel);
    }
    slotFreed_.notify_one();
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

void ThreadManager::Update() {
    PublishTime();
    {
        std::lock_guard<std::mutex> lock(actionsMutex_);
        if (!actions.empty()) currentActions.swap(actions);
    }
    // Hand-overs made while these run (even by them) wait for the next frame.
    for (const Action& a : currentActions) RunLogged(a, "RunOnMainThread");
    currentActions.clear();

    const float now = engine::Time::time();
    {
        std::lock_guard<std::mutex> lock(delayedMutex_);
        // Due entries leave in queue order; the rest keep theirs.
        size_t keep = 0;
        for (size_t i = 0; i < delayedActions.size(); ++i) {
            if (delayedActions[i].time <= now) {
                timeOutActions.push_back(std::move(delayedActions[i]));
            } else {
                if (keep != i) delayedActions[keep] = std::move(delayedActions[i]);
                ++keep;
            }
        }
        delayedActions.resize(keep);
    }
    for (const DelayedAction& d : timeOutActions) RunLogged(d.action, "RunOnMainThread");
    timeOutActions.clear();
}

}  // namespace BX
