// The lockable areas as scripts query them: copies in list order, the largest id but at
// least 1, and the marker of the first area with an id.
#include "map/layers/MapLockedAreaDataManager.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

using BX::Map::AreaData;
using BX::Map::MapLockedAreaDataManager;

// Refills one manager's list row by row and compares the largest id and the id list. The floor of
// 1 holds for an empty list and for ids that are all below it, so {0, -5} gives 1.
TEST(MapLockedAreaDataManager, TheLargestIdIsAtLeastOne) {
    engine::Engine eng;
    auto* m = engine::SceneObject::Create("Map")->AddComponent<MapLockedAreaDataManager>();
    struct Row {
        std::vector<int32_t> ids;
        int32_t max;
    } rows[] = {{{3, 7}, 7}, {{7, 3}, 7}, {{-2}, 1}, {{}, 1}, {{0, -5}, 1}, {{1}, 1}};
    for (const Row& r : rows) {
        // The manager is shared by the rows, so ids of the row before would otherwise raise the
        // maximum.
        m->lockAreaDataList.clear();
        for (int32_t id : r.ids) m->lockAreaDataList.push_back({id, nullptr, nullptr, false});
        EXPECT_EQ(m->GetMaxAreaId(), r.max);
        // The ids come back in list order and unsorted, as {7, 3} shows, and without the floor:
        // {-2} stays {-2}.
        EXPECT_EQ(m->GetAllLockedAreaIdList(), r.ids);
    }
}

TEST(MapLockedAreaDataManager, TheFirstAreaWithTheIdGivesItsMarker) {
    engine::Engine eng;
    auto* map = engine::SceneObject::Create("Map");
    auto* m = map->AddComponent<MapLockedAreaDataManager>();
    auto* first = engine::SceneObject::Create("CrossA", map);
    auto* second = engine::SceneObject::Create("CrossB", map);
    auto* other = engine::SceneObject::Create("CrossC", map);
    // Id 4 stands at both ends with different markers, so a lookup that let the later entry win
    // would return the second one.
    m->lockAreaDataList = {{4, nullptr, first, false}, {9, nullptr, other, true}, {4, nullptr, second, false}};
    EXPECT_EQ(m->GetUnlockAreaCrossById(4).Get(), first);
    EXPECT_EQ(m->GetUnlockAreaCrossById(9).Get(), other);
    EXPECT_EQ(m->GetUnlockAreaCrossById(5), nullptr);
    const auto copy = m->GetAllLockAreaData();
    ASSERT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy[1].areaId, 9);
    EXPECT_TRUE(copy[1].isInternal);
    // A destroyed marker reads as none.
    engine::DestroyImmediate(first);
    // The search still stops at the first entry with id 4 and does not fall through to the second,
    // whose marker is alive.
    EXPECT_EQ(m->GetUnlockAreaCrossById(4), nullptr);
}
