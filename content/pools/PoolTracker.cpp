/*
 * Keeps one record of counters per pool name, created by the first operation reported for that
 * name.
 */
#include "content/pools/PoolTracker.h"

namespace BX::Pool {

void PoolTracker::OnUse(const std::string& poolName, PoolOperateType eOperate, int32_t intValue, int32_t intValue2) {
    auto [it, made] = DataDict.try_emplace(poolName);
    if (made) it->second.name = poolName;
    UserData& d = it->second;
    switch (eOperate) {
    case PoolOperateType::Get:
        ++d.getCount;
        break;
    case PoolOperateType::Recycle:
        ++d.recycleCount;
        break;
    case PoolOperateType::RecycleError:
        ++d.recycleErrorCount;
        break;
    case PoolOperateType::Spawn:
        d.spawnCount += intValue;
        break;
    case PoolOperateType::Unspawn:
        d.unspawnCount += intValue;
        break;
    // Replaces the counts instead of adding to them: 3 and 5 give 3 active, 5 inactive and 8 in
    // total.
    case PoolOperateType::SyncCount:
        d.activeCount = intValue;
        d.inactiveCount = intValue2;
        d.totalCount = intValue + intValue2;
        break;
    // An unknown name leaves no trace either, since the record just made above is erased.
    case PoolOperateType::SyncDestroy:
        DataDict.erase(it);
        break;
    }
}

}  // namespace BX::Pool
