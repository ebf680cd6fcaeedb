#pragma once
// BX::TimerManager: one-shot and repeating callbacks on the scaled game clock or on the
// unscaled clock, known by integer ids. Stepped once per frame (BXUpdate) by the boot
// component's tick. Delays count from the clock values read at the last update, so a
// timer added late in a frame is due delay seconds after that frame's update time.
//
// Timers are served in the order they were added. A repeating timer fires at most once
// per update and catches up one period per update when it fell behind. A timer added by
// a callback joins the end of the list and is examined in the same walk, so one that is
// already due fires in the same update. A callback that throws is logged and counted as
// fired; the walk goes on. Clear() from a callback ends the walk. Main thread only.
#include <any>
#include <memory>
#include <vector>

#include "foundation/pools/ObjectPool.h"
#include "foundation/singleton/Singleton.h"
#include "foundation/timers/TimerData.h"

namespace BX {

class TimerManager : public Singleton<TimerManager> {
public:
    static constexpr int kFirstTimerID = 100000000;

    void Init() override;

    // Each returns the new timer's id, or -1 (logged) when the callback is empty.
    int AddTimer(float delayTime, TimerCallback callback, std::any data = {});
    int AddUnscaledTimer(float delayUnscaledTime, TimerCallback callback, std::any data = {});
    int AddLoopTimer(float gapTime, TimerCallback callback, std::any data = {});
    int AddUnscaledLoopTimer(float gapTime, TimerCallback callback, std::any data = {});

    void BXUpdate();

    // Gives the repeating timer the period newTime from its next due time on; returns
    // the id, or -1 when no repeating timer has that id.
    int ChangeLoopTime(int timerID, float newTime);
    // Calls the timer's callback now; its schedule and place stay as they were.
    void TriggerNow(int timerID);
    // The first record with the id (a removed but not yet dropped one included), or null.
    TimerData* GetTimer(int timerID);
    // Marks the timer; the next walk that reaches it drops it without calling it.
    void RemoveTimer(int timerID);
    // Forgets every timer.
    void Clear();

    float timeNow = 0;
    float unscaledTimeNow = 0;
    size_t Count() const;

    // The id sequence: 100000000 up to 2147483646, then 100000000 again. Not reset by
    // DestroyInstance. SetNextTimerID is for tests of the wrap.
    static int GetNextTimerID();
    static void SetNextTimerID(int next) { TimerID = next; }
    static Pool::ObjectPool<TimerData>& TimerPool();

private:
    friend class Singleton<TimerManager>;
    TimerManager() = default;

    int Add(float delay, bool unscaled, bool loop, TimerCallback callback, std::any data);
    // Runs a callback; an exception is logged, not passed on.
    void Invoke(TimerData& timer);
    void Release(std::unique_ptr<TimerData> timer);
    void EndCall();

    // Live timers in the order they were added. During a walk the list is compacted in
    // place, so entries between the write and read positions are empty.
    std::vector<std::unique_ptr<TimerData>> timerList;
    // Records dropped by Clear() while a callback runs: freed once no callback runs.
    std::vector<std::unique_ptr<TimerData>> cleared_;
    int callDepth_ = 0;
    bool walking_ = false;
    unsigned clearCount_ = 0;

    static inline int TimerID = kFirstTimerID;
};

}  // namespace BX
