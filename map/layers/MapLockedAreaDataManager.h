#pragma once
// The scene component that holds a map's lockable areas, in the order the scene set
// them up; scripts query it at run time and may read or replace the list.
#include <cstdint>
#include <vector>

#include "map/layers/AreaData.h"

namespace BX::Map {

class MapLockedAreaDataManager : public engine::Component {
public:
    std::vector<AreaData> lockAreaDataList;

    // Copies of the list and of its ids, in list order.
    std::vector<AreaData> GetAllLockAreaData() const { return lockAreaDataList; }
    std::vector<int32_t> GetAllLockedAreaIdList() const;
    // The largest id of the list, but at least 1 (an empty list gives 1).
    int32_t GetMaxAreaId() const;
    // The marker of the first area with that id; none when no area has it.
    engine::Handle<engine::SceneObject> GetUnlockAreaCrossById(int32_t lockedAreaId) const;
};

}  // namespace BX::Map
