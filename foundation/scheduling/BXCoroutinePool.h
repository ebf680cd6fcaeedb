#pragma once
// BX::Yield::BXCoroutinePool: the scheduler's queue. The first Count() records are the
// live queue in start order; the records behind them are finished ones kept for reuse.
// The record array grows by the ArrayUtil rule (32, 64, 128, 256, 512, then +256) and
// never shrinks, so steady-state scheduling allocates nothing.
#include <memory>
#include <vector>

#include "foundation/scheduling/BXCoroutine.h"

namespace BX::Yield {

class BXCoroutinePool {
public:
    explicit BXCoroutinePool(int capacity);

    // Appends a record for the routine to the live queue, reusing a recyclable record
    // behind it when there is one.
    std::shared_ptr<BXCoroutine> Spawn(std::shared_ptr<engine::Routine> coroutine, bool isRecyclable);
    // Stable compaction: live records keep their order, finished ones move behind them
    // and drop their routines.
    void Recycle();
    // Forgets the live queue: its records are marked cancelled and drop their routines.
    void Clear();

    int Count() const { return m_PoolSize; }
    int Capacity() const { return m_PoolCapacity; }
    // The record at an index of the array (null for an empty slot or out of range).
    BXCoroutine* Item(int index) const;
    const std::shared_ptr<BXCoroutine>& Slot(int index) const { return m_Coroutines[static_cast<size_t>(index)]; }

private:
    std::vector<std::shared_ptr<BXCoroutine>> m_Coroutines;
    int m_PoolSize = 0;
    int m_PoolCapacity = 0;
};

}  // namespace BX::Yield
