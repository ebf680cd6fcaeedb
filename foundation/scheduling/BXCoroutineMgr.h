#pragma once
// BX::Yield::BXCoroutineMgr: runs the system's own step routines under a time budget.
// Once per game tick (OnUpdate, right after the performance manager's frame update) each
// queued routine is stepped at most once, in start order, and the pass stops as soon as
// more than 0.1 s of real time have passed since the frame stamp. The only waits honoured
// are custom waits (keepWaiting); any other yielded value means "step again next pass".
// A routine that throws ends silently and the pass goes on. Routines may start, cancel
// and Clear() from inside their steps; a Clear() ends the pass. Main thread only.
#include <memory>

#include "foundation/scheduling/BXCoroutinePool.h"
#include "foundation/singleton/Singleton.h"
#include "platform/engine/Routine.h"

namespace BX::Yield {

class BXCoroutineMgr : public Singleton<BXCoroutineMgr> {
public:
    static constexpr float kFrameBudget = 0.1f;
    static constexpr int kInitialCapacity = 32;

    // Queues the routine, running its first step at once when the budget allows. An
    // empty routine is ignored; one whose first step ends (or throws) is not queued.
    void StartCoroutine(engine::Routine coroutine);
    void StartCoroutine(std::shared_ptr<engine::Routine> coroutine);
    // The same, handing back the queued record (null when nothing was queued). A record
    // handed back is never reused for another routine, so it can be kept and cancelled.
    void StartCoroutine(std::shared_ptr<engine::Routine> coroutine, std::shared_ptr<BXCoroutine>& item);

    // Cancels the first queued record running this routine object; false when none does.
    bool CancelCoroutine(const std::shared_ptr<engine::Routine>& coroutine);
    // Cancels as above and empties the caller's variable.
    void CancelCoroutine(std::shared_ptr<engine::Routine>* coroutine);

    void OnUpdate();
    // Forgets every queued routine at once.
    void Clear();

    const BXCoroutinePool& Pool() const { return m_CoroutinePool; }

private:
    friend class Singleton<BXCoroutineMgr>;
    BXCoroutineMgr() : m_CoroutinePool(kInitialCapacity) {}

    std::shared_ptr<BXCoroutine> Start(std::shared_ptr<engine::Routine> coroutine, bool isRecyclable);
    static bool IsBusy();

    BXCoroutinePool m_CoroutinePool;
    unsigned clears_ = 0;   // Clear() calls, so a pass can see one made during a step
    bool updating_ = false; // a step that runs OnUpdate again gets no second pass
};

}  // namespace BX::Yield
