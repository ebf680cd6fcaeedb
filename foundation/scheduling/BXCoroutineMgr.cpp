#include "foundation/scheduling/BXCoroutineMgr.h"

#include "foundation/performance/PerformanceManager.h"

namespace BX::Yield {

namespace {

// One step of a routine, unless a custom wait holds it. False when the routine ended or
// threw; its exceptions are swallowed.
bool Step(engine::Routine& routine) {
    try {
        const engine::Yield& last = routine.Current();
        if (last.kind == engine::Yield::Kind::Custom && last.custom && last.custom->keepWaiting()) return true;
        return routine.MoveNext();
    } catch (...) {
        return false;
    }
}

}  // namespace

bool BXCoroutineMgr::IsBusy() { return PerformanceManager::Instance()->IsBusy(kFrameBudget); }

void BXCoroutineMgr::StartCoroutine(engine::Routine coroutine) {
    if (!coroutine.Valid()) return;
    Start(std::make_shared<engine::Routine>(std::move(coroutine)), true);
}

void BXCoroutineMgr::StartCoroutine(std::shared_ptr<engine::Routine> coroutine) { Start(std::move(coroutine), true); }

void BXCoroutineMgr::StartCoroutine(std::shared_ptr<engine::Routine> coroutine, std::shared_ptr<BXCoroutine>& item) {
    item = Start(std::move(coroutine), false);
}

std::shared_ptr<BXCoroutine> BXCoroutineMgr::Start(std::shared_ptr<engine::Routine> coroutine, bool isRecyclable) {
    if (!coroutine || !coroutine->Valid()) return nullptr;
    if (!IsBusy()) {
        bool more = false;
        try {
            more = coroutine->MoveNext();
        } catch (...) {
            more = false;
        }
        if (!more) return nullptr;
    }
    return m_CoroutinePool.Spawn(std::move(coroutine), isRecyclable);
}

bool BXCoroutineMgr::CancelCoroutine(const std::shared_ptr<engine::Routine>& coroutine) {
    if (!coroutine) return false;
    for (int i = 0; i < m_CoroutinePool.Count(); ++i) {
        BXCoroutine* rec = m_CoroutinePool.Item(i);
        if (rec->Coroutine == coroutine && !rec->Finished()) {
            rec->Cancel();
            return true;
        }
    }
    return false;
}

void BXCoroutineMgr::CancelCoroutine(std::shared_ptr<engine::Routine>* coroutine) {
    if (!coroutine || !*coroutine) return;
    CancelCoroutine(*coroutine);
    coroutine->reset();
}

void BXCoroutineMgr::OnUpdate() {
    const int n = m_CoroutinePool.Count();
    if (n < 1 || updating_) return;
    updating_ = true;
    const unsigned clears = clears_;
    bool compact = false;
    for (int i = 0; i < n; ++i) {
        // Before every routine, the first included: a pass that starts over budget steps nothing.
        if (IsBusy()) break;
        // Local owners: the step may Clear() the queue or reuse this slot.
        const std::shared_ptr<BXCoroutine> rec = m_CoroutinePool.Slot(i);
        if (!rec->Finished()) {
            const std::shared_ptr<engine::Routine> routine = rec->Coroutine;
            if (!routine || !Step(*routine)) rec->IsDone = true;
            if (clears_ != clears) {
                updating_ = false;
                return;  // the queue was cleared during the step: nothing left of this pass
            }
        }
        if (rec->Finished()) compact = true;
    }
    if (compact) m_CoroutinePool.Recycle();
    updating_ = false;
}

void BXCoroutineMgr::Clear() {
    ++clears_;
    m_CoroutinePool.Clear();
}

}  // namespace BX::Yield
