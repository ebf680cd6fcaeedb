/*
 * Answers questions about a map's lockable areas by walking lockAreaDataList from front to back on
 * each call, so a list that scripts have replaced takes effect at once.
 */
#include "map/layers/MapLockedAreaDataManager.h"

#include <algorithm>

namespace BX::Map {

std::vector<int32_t> MapLockedAreaDataManager::GetAllLockedAreaIdList() const {
    std::vector<int32_t> ids;
    ids.reserve(lockAreaDataList.size());
    for (const AreaData& a : lockAreaDataList) ids.push_back(a.areaId);
    return ids;
}

int32_t MapLockedAreaDataManager::GetMaxAreaId() const {
    // Starting at 1 also covers ids below it: a list of -3 and 0 still gives 1.
    int32_t best = 1;
    for (const AreaData& a : lockAreaDataList) best = std::max(best, a.areaId);
    return best;
}

engine::Handle<engine::SceneObject> MapLockedAreaDataManager::GetUnlockAreaCrossById(int32_t lockedAreaId) const {
    for (const AreaData& a : lockAreaDataList)
        if (a.areaId == lockedAreaId) return a.areaCross;
    return nullptr;
}

}  // namespace BX::Map
