#pragma once
// The scene-object pools' enumerations; scripts pass them as their integer values.
#include <cstdint>

namespace BX::Pool {

// How an empty pool grows.
enum class PoolInflateType : int32_t { INCREMENT = 1, DOUBLE = 2 };
// How an idle instance is hidden: deactivated, or moved with all its descendants to the
// layer "Hide" (spelled so).
enum class PoolRecycleType : int32_t { ACTIVE = 1, VISIABLE = 2 };
// What GetDetail counts: lent, idle, both.
enum class PoolDetailType : int32_t { Active = 0, Inactive = 1, All = 2 };
// What PoolTracker::OnUse records.
enum class PoolOperateType : int32_t {
    Get = 1,
    Recycle = 2,
    RecycleError = 3,
    Spawn = 4,
    Unspawn = 5,
    SyncCount = 6,
    SyncDestroy = 7,
};

}  // namespace BX::Pool
