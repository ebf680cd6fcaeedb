/*
 * Turns delayed and repeating callbacks into pooled records in one list, which the per-frame
 * update walks, firing what is due. The four add methods differ just in clock and repetition and
 * meet in Add. Callbacks may add, remove, trigger or clear timers while they run, so removal is a
 * mark, and a call depth together with a clear counter tells when records may go back to the pool
 * and when a walk must stop.
 */
#include "foundation/timers/TimerManager.h"

#include <exception>
#include <limits>

#include "foundation/debug/Debug.h"
#include "platform/engine/Engine.h"

namespace BX {

Pool::ObjectPool<TimerData>& TimerManager::TimerPool() {
    static Pool::ObjectPool<TimerData> pool({}, {}, [](TimerData& t) { t.Clear(); });
    return pool;
}

int TimerManager::GetNextTimerID() {
    // Testing before the increment keeps the signed counter from overflowing: 2147483646 is handed
    // out, the next call finds 2147483647 and restarts at 100000000.
    if (TimerID == std::numeric_limits<int>::max()) TimerID = kFirstTimerID;
    return TimerID++;
}

// Seeds both clocks, so that a timer added before the first update counts from the present time
// and not from 0.
void TimerManager::Init() {
    timeNow = engine::Time::time();
    unscaledTimeNow = engine::Time::unscaledTime();
}

int TimerManager::AddTimer(float delayTime, TimerCallback callback, std::any data) {
    return Add(delayTime, false, false, std::move(callback), std::move(data));
}
int TimerManager::AddUnscaledTimer(float delayUnscaledTime, TimerCallback callback, std::any data) {
    return Add(delayUnscaledTime, true, false, std::move(callback), std::move(data));
}
int TimerManager::AddLoopTimer(float gapTime, TimerCallback callback, std::any data) {
    return Add(gapTime, false, true, std::move(callback), std::move(data));
}
int TimerManager::AddUnscaledLoopTimer(float gapTime, TimerCallback callback, std::any data) {
    return Add(gapTime, true, true, std::move(callback), std::move(data));
}

int TimerManager::Add(float delay, bool unscaled, bool loop, TimerCallback callback, std::any data) {
    if (!callback) {
        Debug::LogError("[TimerManager] Timer callback is null; the timer is not added.");
        return -1;
    }
    // isToBeRemoved is not set below, so a record must come out of the pool with it false.
    std::unique_ptr<TimerData> timer = TimerPool().Get();
    timer->id = GetNextTimerID();
    timer->unscaled = unscaled;
    timer->loop = loop;
    timer->loopGap = loop ? delay : 0;
    timer->data = std::move(data);
    timer->callback = std::move(callback);
    timer->expireTime = (unscaled ? unscaledTimeNow : timeNow) + delay;
    // Read before the move, which leaves timer null.
    const int id = timer->id;
    timerList.push_back(std::move(timer));
    return id;
}

void TimerManager::BXUpdate() {
    timeNow = engine::Time::time();
    unscaledTimeNow = engine::Time::unscaledTime();
    // A callback that runs the update again only refreshes the clocks: one walk at a time.
    if (walking_ || timerList.empty()) return;

    walking_ = true;
    ++callDepth_;
    const unsigned clears = clearCount_;
    bool cleared = false;
    size_t write = 0;
    // Stable in-place compaction: entries before `write` are kept, entries from `read` on
    // are still to be examined; the length is read afresh so timers added by callbacks
    // are examined in this walk too.
    for (size_t read = 0; read < timerList.size(); ++read) {
        // The raw pointer stays good when a callback adds a timer and the vector reallocates,
        // since the record itself does not move.
        TimerData* timer = timerList[read].get();
        bool keep = true;
        if (timer->isToBeRemoved) {
            keep = false;
        } else if (timer->expireTime <= (timer->unscaled ? unscaledTimeNow : timeNow)) {
            Invoke(*timer);
            if (clearCount_ != clears) {
                cleared = true;  // the list was emptied under us: the walk ends here
                break;
            }
            if (timer->loop && !timer->isToBeRemoved) {
                // Counts from the old due time, not from now: with gap 1, due 10 and updates at
                // 12.5, 12.6 and 12.7, it fires at each and is then due at 13. One removed by its
                // own callback skips this and is dropped by the next walk.
                timer->expireTime += timer->loopGap;
            } else if (!timer->loop) {
                keep = false;
            }
        }
        if (keep) {
            if (write != read) timerList[write] = std::move(timerList[read]);
            ++write;
        } else {
            Release(std::move(timerList[read]));
        }
    }
    // After a Clear() the write index no longer fits the list, and resizing would cut off timers
    // added since or append null entries.
    if (!cleared) timerList.resize(write);
    walking_ = false;
    EndCall();
}

void TimerManager::Invoke(TimerData& timer) {
    if (!timer.callback) {
        Debug::LogErrorFormat("[TimerManager] Timer {0} has no callback; it is dropped.", timer.id);
        timer.isToBeRemoved = true;
        return;
    }
    // While the depth is above zero, Clear() parks records, so the callback being run is not
    // destroyed under itself.
    ++callDepth_;
    try {
        timer.callback(timer.data);
    } catch (const std::exception& e) {
        Debug::LogErrorFormat("[TimerManager] Timer {0} callback threw: {1}", timer.id, e.what());
    } catch (...) {
        Debug::LogErrorFormat("[TimerManager] Timer {0} callback threw: {1}", timer.id, "unknown exception");
    }
    EndCall();
}

void TimerManager::EndCall() {
    if (--callDepth_ > 0) return;
    for (auto& t : cleared_) Release(std::move(t));
    cleared_.clear();
}

void TimerManager::Release(std::unique_ptr<TimerData> timer) {
    if (timer) TimerPool().Release(std::move(timer));
}

int TimerManager::ChangeLoopTime(int timerID, float newTime) {
    TimerData* timer = GetTimer(timerID);
    if (!timer || !timer->loop) return -1;
    // expireTime is untouched: due at 10 with the gap changed from 5 to 2, it fires at 10 and then
    // at 12.
    timer->loopGap = newTime;
    return timerID;
}

void TimerManager::TriggerNow(int timerID) {
    TimerData* timer = GetTimer(timerID);
    if (!timer || timer->isToBeRemoved) return;
    Invoke(*timer);
}

TimerData* TimerManager::GetTimer(int timerID) {
    for (auto& t : timerList)
        if (t && t->id == timerID) return t.get();
    return nullptr;
}

void TimerManager::RemoveTimer(int timerID) {
    // Erasing here would shift entries under a running walk and could destroy the callback that
    // made this call.
    if (TimerData* timer = GetTimer(timerID)) timer->isToBeRemoved = true;
}

void TimerManager::Clear() {
    // Lets a walk further up the stack notice that its indexes are void.
    ++clearCount_;
    // A running callback may belong to one of these records: keep them until it returns.
    for (auto& t : timerList) {
        if (!t) continue;
        if (callDepth_ > 0) {
            cleared_.push_back(std::move(t));
        } else {
            Release(std::move(t));
        }
    }
    timerList.clear();
}

size_t TimerManager::Count() const {
    size_t n = 0;
    // Skips entries a walk has emptied; timers marked for removal still count until a walk drops
    // them.
    for (const auto& t : timerList) n += t ? 1 : 0;
    return n;
}

}  // namespace BX
