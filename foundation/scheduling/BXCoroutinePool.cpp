/*
 * Keeps live and idle records in one array, split at m_PoolSize. Spawn fills the slot at the split
 * and moves it up, while Recycle and Clear move it back down. Slots behind the split hold either a
 * recyclable record without a routine or null.
 */
#include "foundation/scheduling/BXCoroutinePool.h"

#include <utility>

#include "foundation/containers/ArrayUtil.h"
#include "foundation/debug/Debug.h"

namespace BX::Yield {

std::string BXCoroutine::ToString() const {
    return Debug::FormatArgs("[BXCoroutine] Coroutine:{0}, IsDone:{1}, IsCancelled:{2}, IsRecyclable:{3}.",
                             Coroutine ? "engine::Routine" : "null", IsDone, IsCancelled, IsRecyclable);
}

BXCoroutinePool::BXCoroutinePool(int capacity) : m_PoolCapacity(capacity > 0 ? capacity : 0) {
    m_Coroutines.resize(static_cast<size_t>(m_PoolCapacity));
}

std::shared_ptr<BXCoroutine> BXCoroutinePool::Spawn(std::shared_ptr<engine::Routine> coroutine, bool isRecyclable) {
    const int n = m_PoolSize;
    if (n < m_PoolCapacity) {
        std::shared_ptr<BXCoroutine>& slot = m_Coroutines[static_cast<size_t>(n)];
        // A record someone was handed (not recyclable) is never given another routine.
        if (slot && slot->IsRecyclable) {
            slot->IsDone = false;
            slot->IsCancelled = false;
            slot->IsRecyclable = isRecyclable;
            slot->Coroutine = std::move(coroutine);
            ++m_PoolSize;
            return slot;
        }
    } else {
        // Every slot is live here: with 32 of 32 in use, the array grows to 64 and the new record
        // takes slot 32.
        m_PoolCapacity = Util::ArrayUtil::EnsureCapacity(m_PoolCapacity, n + 1);
        m_Coroutines.resize(static_cast<size_t>(m_PoolCapacity));
    }
    // Reached after a growth or when the slot at the split holds no reusable record.
    auto record = std::make_shared<BXCoroutine>();
    record->IsRecyclable = isRecyclable;
    record->Coroutine = std::move(coroutine);
    m_Coroutines[static_cast<size_t>(n)] = record;
    ++m_PoolSize;
    return record;
}

void BXCoroutinePool::Recycle() {
    if (m_PoolSize <= 0) return;
    int i = 0;
    while (i < m_PoolSize && !m_Coroutines[static_cast<size_t>(i)]->Finished()) ++i;
    if (i == m_PoolSize) return;
    // Slots from i up to j are already finished and stripped, so a live record at j swaps with the
    // first of them. With A live, B finished and C live, B is stripped, then C swaps with it: A,
    // C, B and a count of 2.
    for (int j = i; j < m_PoolSize; ++j) {
        std::shared_ptr<BXCoroutine>& rec = m_Coroutines[static_cast<size_t>(j)];
        if (!rec->Finished()) {
            std::swap(m_Coroutines[static_cast<size_t>(i)], rec);
            ++i;
        } else if (rec->IsRecyclable) {
            rec->Coroutine.reset();
        } else {
            rec.reset();
        }
    }
    m_PoolSize = i;
}

void BXCoroutinePool::Clear() {
    for (int i = 0; i < m_PoolSize; ++i) {
        std::shared_ptr<BXCoroutine>& rec = m_Coroutines[static_cast<size_t>(i)];
        // Whoever still holds the record sees it as finished.
        rec->IsCancelled = true;
        rec->Coroutine.reset();  // a routine stepping right now is kept alive by its stepper
        if (!rec->IsRecyclable) rec.reset();
    }
    m_PoolSize = 0;
}

BXCoroutine* BXCoroutinePool::Item(int index) const {
    // The bound is the capacity, not Count(), so idle records can be reached too.
    if (index < 0 || index >= m_PoolCapacity) return nullptr;
    return m_Coroutines[static_cast<size_t>(index)].get();
}

}  // namespace BX::Yield
