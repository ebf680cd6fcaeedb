// Walkable areas, doors, the door-path cache and the routes across areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "map/WalkableTileDataManager.h"
#include "platform/engine/Log.h"
#include "tests/map/AreaMapFixture.h"

namespace BX::Map {
namespace {

using Testing::DrawAreas;

TilePath Cells(std::initializer_list<std::pair<float, float>> cells) {
    TilePath path;
    for (auto [x, y] : cells) path.push_back(MapVector2{x, y});
    return path;
}

TilePath Row(int fromX, int toX, int y) {
    TilePath path;
    for (int x = fromX;; x += fromX <= toX ? 1 : -1) {
        path.push_back(MapVector2{static_cast<float>(x), static_cast<float>(y)});
        if (x == toX) break;
    }
    return path;
}

TilePath Join(std::initializer_list<TilePath> parts) {
    TilePath all;
    for (const TilePath& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class WalkableTileDataManagerTest : public ::testing::Test {
protected:
    TilePathFinder finder;
    WalkableTileDataManager areas{finder};

    void Load(int32_t maxArea, const std::vector<std::string>& rows) {
        areas.JumpMap(maxArea);
        areas.SetWalkableAreaDicValueByAreaID(DrawAreas(rows));
        areas.CleatWalkableAreaTransportPointList();
    }
    // A door each way between two areas: a in area a heads into b, b in area b into a.
    void Doors(int32_t a, int32_t b, MapCell inA, MapCell inB) {
        areas.SetWalkableAreaTransportPointList(a, b, inA.x, inA.y);
        areas.SetWalkableAreaTransportPointList(b, a, inB.x, inB.y);
    }
    // Three corridors in a row: area 1 x 0..3, area 2 x 4..7, area 3 x 8..11.
    void LoadChain() {
        Load(3, {"111122223333"});
        Doors(1, 2, {3, 0}, {4, 0});
        Doors(2, 3, {7, 0}, {8, 0});
        areas.RefreshMapWalkableConnnection();
    }
};

// ---- tables ----

TEST_F(WalkableTileDataManagerTest, AreaOfACellIsTheFirstCreatedTableHoldingItsKey) {
    ScriptTable table;
    table.Add(7, ScriptTable().Add(MapPosKey(0, 0), 1).Add(MapPosKey(1, 0), 0));
    table.Add(3, ScriptTable().Add(MapPosKey(1, 0), 1).Add(MapPosKey(2, 0), 1));
    areas.SetWalkableAreaDicValueByAreaID(table);
    EXPECT_EQ(areas.AreaIds(), (std::vector<int32_t>{7, 3}));
    EXPECT_EQ(areas.GetAreaID({0, 0}), 7);
    EXPECT_EQ(areas.GetAreaID({1, 0}), 7);  // blocked in 7, walkable in 3: the first created wins
    EXPECT_EQ(areas.GetAreaID({2, 0}), 3);
    EXPECT_EQ(areas.GetAreaID({5, 5}), 0);

    areas.JumpMap(9);
    EXPECT_TRUE(areas.AreaIds().empty());
    EXPECT_EQ(areas.GetAreaID({0, 0}), 0);
    EXPECT_EQ(areas.MaxAreaId(), 9);
}

TEST_F(WalkableTileDataManagerTest, LookupsByIdMakeTheTable) {
    EXPECT_EQ(areas.GetMuseumPath({0, 0}, {1, 0}), std::nullopt);
    areas.GetPath({0, 0}, {1, 0});  // both cells in no area: searched in area 0
    EXPECT_EQ(areas.AreaIds(), (std::vector<int32_t>{100, 0}));
    EXPECT_TRUE(areas.GetWalkableAreaDicByAreaId(100)->empty());
}

TEST_F(WalkableTileDataManagerTest, CellsInNoAreaAreSearchedInAreaZero) {
    // Cells set while no area holds them land in area 0's table.
    areas.SetWalkableAreaDicValue(0, 0, MapPosKey(0, 0), 1);
    areas.SetWalkableAreaDicValue(1, 0, MapPosKey(1, 0), 1);
    areas.SetWalkableAreaDicValue(2, 0, MapPosKey(2, 0), 1);
    EXPECT_EQ(areas.AreaIds(), (std::vector<int32_t>{0}));
    EXPECT_EQ(areas.GetPath({0, 0}, {2, 0}), Row(0, 2, 0));
}

TEST_F(WalkableTileDataManagerTest, SetValueWritesTheKeyUnchangedIntoTheCellsArea) {
    Load(2, {"1122"});
    areas.SetWalkableAreaDicValue(3, 0, MapPosKey(9, 9), 5);  // (3, 0) is in area 2
    EXPECT_EQ(areas.GetAreaID({9, 9}), 2);
    EXPECT_EQ(areas.GetWalkableAreaDicByAreaId(2)->at(MapPosKey(9, 9)), 5);
    areas.SetWalkableAreaDicValue(0, 0, MapPosKey(0, 0), 0);  // blocked, still in area 1
    EXPECT_EQ(areas.GetAreaID({0, 0}), 1);
}

TEST_F(WalkableTileDataManagerTest, ScriptTableNumbersAreTruncatedAndOthersSkippedWithAWarning) {
    areas.SetWalkableAreaDicValueByAreaID(ScriptTable().Add(1, ScriptTable().Add(MapPosKey(0, 0), 1).Add(MapPosKey(1, 0), 1)));
    ScriptTable table;
    table.Add(1.9, ScriptTable()
                       .Add(MapPosKey(1, 0), 0)      // overwrites
                       .Add(2.7, -3.9)               // key 2, value -3
                       .Add("x", 1)                  // non-number key
                       .Add(5, "y")                  // non-number value
                       .Add(6, true)                 // a boolean is not a number
                       .Add(7, ScriptTable())        // a table is not a number
                       .Add(1e12, 1)                 // out of range
                       .Add(int64_t{1} << 40, 1));   // out of range
    table.Add("area", ScriptTable().Add(MapPosKey(3, 0), 1));
    table.Add(-4.5, 17);  // not a table: the area is still made
    engine::LogCapture cap;
    areas.SetWalkableAreaDicValueByAreaID(table);
    EXPECT_EQ(cap.Warnings().size(), 7u);
    EXPECT_TRUE(cap.Errors().empty());
    const WalkableTable expected{{MapPosKey(0, 0), 1}, {MapPosKey(1, 0), 0}, {2, -3}};
    EXPECT_EQ(*areas.GetWalkableAreaDicByAreaId(1), expected);
    EXPECT_EQ(areas.AreaIds(), (std::vector<int32_t>{1, -4}));
    EXPECT_TRUE(areas.GetWalkableAreaDicByAreaId(-4)->empty());
}

TEST_F(WalkableTileDataManagerTest, KeysEncodeAndDecodeAsThePathFindersDo) {
    EXPECT_EQ(WalkableTileDataManager::GetMapPosKey(-3, 5), 499997);
    EXPECT_EQ(WalkableTileDataManager::GetTilePositionFormMapPosKey(499997), (MapVector2{-3, 5}));
    EXPECT_EQ(WalkableTileDataManager::GetTilePositionFormMapPosKey(-50000), (MapVector2{50000, -1}));
}

// ---- doors and the cache ----

TEST_F(WalkableTileDataManagerTest, DoorsLinkAreasOneWayInSortedAdjacency) {
    areas.SetWalkableAreaTransportPointList(5, 7, 1, 1);
    areas.SetWalkableAreaTransportPointList(5, 2, 2, 2);
    areas.SetWalkableAreaTransportPointList(5, 7, 3, 3);  // a second door 5 -> 7
    EXPECT_EQ(areas.GetEndVertexList(5), (std::vector<int32_t>{2, 7}));
    EXPECT_TRUE(areas.GetEndVertexList(7).empty());
    EXPECT_EQ(areas.GetTransportPointPosition(5, 7), (MapVector2{1, 1}));  // the first record
    EXPECT_TRUE(areas.IsReachableFromOneToAnotherArea(5, 2));
    EXPECT_FALSE(areas.IsReachableFromOneToAnotherArea(2, 5));
    EXPECT_EQ(areas.GetTransportPointPosition(2, 5), (MapVector2{0, 0}));

    areas.CleatWalkableAreaTransportPointList();
    EXPECT_TRUE(areas.TransportPoints().empty());
    EXPECT_EQ(areas.GetEndVertexList(5), (std::vector<int32_t>{2, 7}));  // adjacency stays
    EXPECT_EQ(areas.GetTransportPointPosition(5, 7), (MapVector2{0, 0}));
}

TEST_F(WalkableTileDataManagerTest, CacheKeysPutTheSmallerNeighbourFirst) {
    EXPECT_EQ(WalkableTileDataManager::AreaTransportPathKey(3, 2, 5), "3_2_5");
    EXPECT_EQ(WalkableTileDataManager::AreaTransportPathKey(-1, 0, 12), "-1_0_12");
    Load(7, {"2255557777"});
    Doors(5, 7, {5, 0}, {6, 0});
    Doors(5, 2, {2, 0}, {1, 0});
    engine::LogCapture cap;
    areas.RefreshMapWalkableConnnection();
    EXPECT_EQ(cap.Warnings(), std::vector<std::string>{"RefreshMapWalkableConnnection"});
    ASSERT_NE(areas.FindAreaTransportPath("5_2_7"), nullptr);
    EXPECT_EQ(areas.FindAreaTransportPath("5_7_2"), nullptr);
    EXPECT_EQ(areas.FindAreaTransportPath("5_2_7")->path, Row(2, 5, 0));
    EXPECT_EQ(areas.FindAreaTransportPath("5_2_7")->length, 4);
    // Areas 2 and 7 have one neighbour each: no pairs.
    EXPECT_EQ(areas.AreaTransportPathCount(), 1u);
}

TEST_F(WalkableTileDataManagerTest, RefreshStoresMissingPathsAndAreaRefreshReplacesThem) {
    Load(3, {"1112b2333"});
    Doors(1, 2, {2, 0}, {3, 0});
    Doors(2, 3, {5, 0}, {6, 0});
    areas.RefreshMapWalkableConnnection();
    const AreaTransportPath* blocked = areas.FindAreaTransportPath("2_1_3");
    ASSERT_NE(blocked, nullptr);
    EXPECT_EQ(blocked->path, std::nullopt);
    EXPECT_EQ(blocked->length, -1);
    EXPECT_EQ(areas.GetPath({0, 0}, {8, 0}), std::nullopt);  // the middle area rejects the only route

    areas.SetWalkableAreaDicValue(4, 0, MapPosKey(4, 0), 1);
    // Nothing refreshes by itself: the route is costed fresh but its middle cells come
    // from the cache, which has none.
    EXPECT_EQ(areas.GetPath({0, 0}, {8, 0}), Join({Row(0, 2, 0), Row(6, 8, 0)}));
    engine::LogCapture cap;
    areas.RefreshMapWalkableConnnectionInArea(1);  // refreshes 1 and its neighbour 2
    EXPECT_TRUE(cap.Warnings().empty());
    EXPECT_EQ(areas.FindAreaTransportPath("2_1_3")->path, Row(3, 5, 0));
    EXPECT_EQ(areas.GetPath({0, 0}, {8, 0}), Row(0, 8, 0));
}

TEST_F(WalkableTileDataManagerTest, InstantDoorToDoorSearchesWithoutCaching) {
    LoadChain();
    EXPECT_EQ(areas.InstantGetPathDoorToDoor(2, 1, 3).path, Row(4, 7, 0));
    EXPECT_EQ(areas.InstantGetPathDoorToDoor(2, 3, 1).path, Row(7, 4, 0));
    EXPECT_EQ(areas.InstantGetPathDoorToDoor(2, 1, 3).length, 4);
    EXPECT_EQ(areas.InstantGetPathDoorToDoor(2, 1, 9).length, -1);  // door(2, 9) reads (0, 0), outside area 2
    EXPECT_EQ(areas.AreaTransportPathCount(), 1u);
}

// ---- routes ----

TEST_F(WalkableTileDataManagerTest, SameAreaIsOneSearchIgnoringDoors) {
    LoadChain();
    engine::LogCapture cap;
    EXPECT_EQ(areas.GetPath({0, 0}, {3, 0}), Row(0, 3, 0));
    EXPECT_EQ(areas.GetPath({0, 0}, {0, 0}), Row(0, 0, 0));
    EXPECT_EQ(cap.Count(), 0u);
}

TEST_F(WalkableTileDataManagerTest, TwoAreasGiveHeadThenTailBothWays) {
    Load(2, {"11112222", "11112222", "11112222"});
    Doors(1, 2, {3, 1}, {4, 1});
    areas.RefreshMapWalkableConnnection();
    EXPECT_EQ(areas.GetPath({0, 1}, {7, 1}), Join({Row(0, 3, 1), Row(4, 7, 1)}));
    EXPECT_EQ(areas.GetPath({7, 1}, {0, 1}), Join({Row(7, 4, 1), Row(3, 0, 1)}));
}

TEST_F(WalkableTileDataManagerTest, ThreeAreaChainUsesTheCachedMiddleBothWays) {
    LoadChain();
    ASSERT_NE(areas.FindAreaTransportPath("2_1_3"), nullptr);
    EXPECT_EQ(areas.FindAreaTransportPath("2_1_3")->path, Row(4, 7, 0));
    EXPECT_EQ(areas.GetPath({0, 0}, {11, 0}), Row(0, 11, 0));
    EXPECT_EQ(areas.GetPath({11, 0}, {0, 0}), Row(11, 0, 0));
    // The reverse walk does not touch the stored entry.
    EXPECT_EQ(areas.FindAreaTransportPath("2_1_3")->path, Row(4, 7, 0));
    EXPECT_EQ(areas.GetPath({11, 0}, {1, 0}), Row(11, 1, 0));
}

TEST_F(WalkableTileDataManagerTest, RouteWithAFailedFirstOrLastLegStillGivesTheRest) {
    // Area 1's start cell (0, 0) is cut off from its door by a blocked cell; area 3's
    // end (11, 0) likewise.
    Load(3, {"1a112222333c3"});
    Doors(1, 2, {3, 0}, {4, 0});
    Doors(2, 3, {7, 0}, {8, 0});
    areas.RefreshMapWalkableConnnection();
    EXPECT_EQ(areas.GetPath({0, 0}, {10, 0}), Join({Row(4, 7, 0), Row(8, 10, 0)}));
    EXPECT_EQ(areas.GetPath({2, 0}, {12, 0}), Row(2, 7, 0));
    EXPECT_EQ(areas.GetPath({0, 0}, {12, 0}), Row(4, 7, 0));
}

TEST_F(WalkableTileDataManagerTest, RoutesOfEqualAreaCountAreComparedByCells) {
    // Area 1 and 4 are joined by a corridor along the top (area 2) and one along the
    // bottom (area 3).
    Load(4, {"11122222444",
             "111#####444",
             "111#####444",
             "111#####444",
             "11133333444"});
    Doors(1, 2, {2, 4}, {3, 4});
    Doors(2, 4, {7, 4}, {8, 4});
    Doors(1, 3, {2, 0}, {3, 0});
    Doors(3, 4, {7, 0}, {8, 0});
    areas.RefreshMapWalkableConnnection();

    const TilePath top = Row(3, 7, 4);
    const TilePath bottom = Row(3, 7, 0);
    // Fewer cells along the bottom.
    EXPECT_EQ(areas.GetPath({0, 0}, {10, 0}), Join({Row(0, 2, 0), bottom, Row(8, 10, 0)}));
    // Fewer cells along the top, which is also the first route found.
    EXPECT_EQ(areas.GetPath({0, 4}, {10, 4}), Join({Row(0, 2, 4), top, Row(8, 10, 4)}));
    // Equal cells: the first route in enumeration order (via area 2) stays.
    EXPECT_EQ(areas.GetPath({0, 2}, {10, 2}), Join({Cells({{0, 2}, {1, 3}, {2, 4}}), top, Cells({{8, 4}, {9, 3}, {10, 2}})}));
    // Backwards the middle cells are walked reversed.
    EXPECT_EQ(areas.GetPath({10, 4}, {0, 4}), Join({Row(10, 8, 4), Row(7, 3, 4), Row(2, 0, 4)}));
}

// Every simple route from s to e, found the plain way: a depth-first walk over copies of
// the adjacency lists, each route copied when the end is on top, then a stable sort by
// area count. The route requests keep the fewest-area ones in this order.
std::vector<AreaRoute> AllSimpleRoutesSorted(const WalkableTileDataManager& m, int32_t s, int32_t e) {
    std::vector<AreaRoute> routes;
    AreaRoute route{s};
    std::vector<std::vector<int32_t>> candidates{m.GetEndVertexList(s)};
    while (!route.empty()) {
        if (route.back() == e) {
            routes.push_back(route);
            route.pop_back();
            candidates.pop_back();
            continue;
        }
        std::vector<int32_t>& top = candidates.back();
        if (top.empty()) {
            route.pop_back();
            candidates.pop_back();
            continue;
        }
        const int32_t n = top.front();
        top.erase(top.begin());
        route.push_back(n);
        std::vector<int32_t> next = m.GetEndVertexList(n);
        std::erase_if(next, [&](int32_t id) { return std::find(route.begin(), route.end(), id) != route.end(); });
        candidates.push_back(next);
    }
    std::stable_sort(routes.begin(), routes.end(), [](const AreaRoute& a, const AreaRoute& b) { return a.size() < b.size(); });
    return routes;
}

std::optional<std::vector<AreaRoute>> FewestOf(const std::vector<AreaRoute>& sorted) {
    if (sorted.empty()) return std::nullopt;
    std::vector<AreaRoute> fewest;
    for (const AreaRoute& r : sorted)
        if (r.size() == sorted.front().size()) fewest.push_back(r);
    return fewest;
}

TEST_F(WalkableTileDataManagerTest, RouteEnumerationGivesTheFewestAreaRoutesInDiscoveryOrder) {
    areas.SetWalkableAreaTransportPointList(1, 3, 0, 0);
    areas.SetWalkableAreaTransportPointList(1, 2, 0, 0);
    areas.SetWalkableAreaTransportPointList(2, 4, 0, 0);
    areas.SetWalkableAreaTransportPointList(3, 2, 0, 0);
    areas.SetWalkableAreaTransportPointList(3, 4, 0, 0);
    areas.SetWalkableAreaTransportPointList(2, 1, 0, 0);  // back edges never revisit an area
    // The two routes over one middle area, lower ids first; 1-3-2-4 is never costed.
    EXPECT_EQ(areas.GetFewestAreaRoutes(1, 4), (std::vector<AreaRoute>{{1, 2, 4}, {1, 3, 4}}));
    areas.SetWalkableAreaTransportPointList(1, 4, 0, 0);
    EXPECT_EQ(areas.GetFewestAreaRoutes(1, 4), (std::vector<AreaRoute>{{1, 4}}));
    EXPECT_EQ(areas.GetFewestAreaRoutes(3, 1), (std::vector<AreaRoute>{{3, 2, 1}}));
    EXPECT_EQ(areas.GetFewestAreaRoutes(4, 1), std::nullopt);
    EXPECT_EQ(areas.GetFewestAreaRoutes(9, 1), std::nullopt);
    EXPECT_EQ(areas.GetFewestAreaRoutes(9, 9), (std::vector<AreaRoute>{{9}}));
    // Start and end unlinked: no route, a null path.
    EXPECT_EQ(areas.GetPath({0, 0}, {1, 1}), std::nullopt);
}

TEST(WalkableAreaRouteEnumerationTest, MatchesTheFullWalkOnRandomDoorGraphs) {
    // Random one-way doors (self doors and repeats included) over up to 9 areas, ids
    // scattered so that ascending order differs from insertion order; every pair of
    // areas is compared with the full enumeration cut to its fewest-area routes.
    std::mt19937 rng(2024);
    for (int graph = 0; graph < 60; ++graph) {
        TilePathFinder finder;
        WalkableTileDataManager m(finder);
        const int count = 2 + static_cast<int>(rng() % 8);
        std::vector<int32_t> ids;
        for (int i = 0; i < count; ++i) ids.push_back(static_cast<int32_t>(rng() % 40) - 5);
        const int doors = static_cast<int>(rng() % static_cast<uint32_t>(count * count));
        for (int d = 0; d < doors; ++d)
            m.SetWalkableAreaTransportPointList(ids[rng() % ids.size()], ids[rng() % ids.size()], 0, 0);
        for (int32_t s : ids)
            for (int32_t e : ids)
                ASSERT_EQ(m.GetFewestAreaRoutes(s, e), FewestOf(AllSimpleRoutesSorted(m, s, e)))
                    << "graph " << graph << " from " << s << " to " << e;
    }
}

// ---- the breadth-first road and furniture routes ----

TEST_F(WalkableTileDataManagerTest, AreaRoadIsBreadthFirstWithLowerIdsFirst) {
    areas.JumpMap(5);
    areas.SetWalkableAreaTransportPointList(1, 3, 0, 0);
    areas.SetWalkableAreaTransportPointList(1, 2, 0, 0);
    areas.SetWalkableAreaTransportPointList(3, 4, 0, 0);
    areas.SetWalkableAreaTransportPointList(2, 4, 0, 0);
    areas.SetWalkableAreaTransportPointList(4, 5, 0, 0);
    areas.SetWalkableAreaTransportPointList(1, 0, 0, 0);
    areas.SetWalkableAreaTransportPointList(0, 5, 0, 0);
    EXPECT_EQ(areas.GetAreaRoad(1, 5), (AreaRoute{1, 2, 4, 5}));  // area 0 is never entered
    EXPECT_EQ(areas.GetAreaRoad(1, 1), std::nullopt);
    EXPECT_EQ(areas.GetAreaRoad(5, 1), std::nullopt);
    EXPECT_EQ(areas.GetAreaRoad(0, 5), (AreaRoute{0, 5}));  // the start may be any id
    areas.SetWalkableAreaTransportPointList(5, 6, 0, 0);
    EXPECT_EQ(areas.GetAreaRoad(1, 6), std::nullopt);  // above the highest area id
    areas.JumpMap(2147483647);
    EXPECT_EQ(areas.GetAreaRoad(1, 6), (AreaRoute{1, 2, 4, 5, 6}));
}

TEST_F(WalkableTileDataManagerTest, FurnitureRouteWalksTheRoadAndLogs) {
    // Furniture at (10, 1), blocked but in area 3; its ring is x 9..11, y 0..2.
    Load(3, {"111122223333", "11112222333c", "111122223333"});
    Doors(1, 2, {3, 1}, {4, 1});
    Doors(2, 3, {7, 1}, {8, 1});
    areas.SetWalkableAreaDicValue(10, 1, MapPosKey(10, 1), 0);
    engine::LogCapture cap;
    const auto path = areas.FindPathFromTileToFurniture({0, 1}, {10, 1}, {1, 1});
    EXPECT_EQ(path, Join({Row(0, 3, 1), Row(4, 7, 1), Row(8, 9, 1)}));
    EXPECT_EQ(cap.Infos(), (std::vector<std::string>{"FindPathFromTileToFurniture0", "startAreaID:1 | endAreaID:3",
                                                     "FindPathFromTileToFurniture 11111111111", "endNode:(9.0, 1.0)"}));
}

TEST_F(WalkableTileDataManagerTest, FurnitureInTheStartAreaIsOneFurnitureSearch) {
    Load(1, {"11111"});
    engine::LogCapture cap;
    EXPECT_EQ(areas.FindPathFromTileToFurniture({0, 0}, {4, 0}, {1, 1}), Row(0, 3, 0));
    EXPECT_EQ(cap.Infos(), (std::vector<std::string>{"FindPathFromTileToFurniture0", "startAreaID:1 | endAreaID:1",
                                                     "FindPathFromTileToFurniture 11111111111", "endNode:(3.0, 0.0)"}));
}

TEST_F(WalkableTileDataManagerTest, FurnitureRouteTakesTheNeighbouringAreasDoorWhenItsOwnIsMissing) {
    // Road 1 -> 3 over the door 1 -> 3; area 3 has no door back towards 1, so its leg
    // starts from door(2, 1), the door of the area next to 1 in id order.
    // Area 2 runs along the top of areas 1 and 3.
    Load(3, {"22222222", "11113333"});
    areas.SetWalkableAreaTransportPointList(1, 3, 3, 0);
    areas.SetWalkableAreaTransportPointList(2, 1, 4, 1);  // above area 3's (4, 0)
    EXPECT_EQ(areas.FindPathFromTileToFurniture({0, 0}, {7, 0}, {1, 1}),
              Join({Row(0, 3, 0), Cells({{4, 1}, {4, 0}, {5, 0}, {6, 0}})}));

    // The other way round: road 3 -> 1, and area 1's leg starts from door(2, 3).
    areas.CleatWalkableAreaTransportPointList();
    areas.SetWalkableAreaTransportPointList(3, 1, 4, 0);
    areas.SetWalkableAreaTransportPointList(2, 3, 3, 1);  // above area 1's (3, 0)
    EXPECT_EQ(areas.FindPathFromTileToFurniture({7, 0}, {0, 0}, {1, 1}),
              Join({Row(7, 4, 0), Cells({{3, 1}, {3, 0}, {2, 0}, {1, 0}})}));
}

TEST_F(WalkableTileDataManagerTest, FurnitureRouteIsNullWhenALegOrTheRoadFails) {
    Load(3, {"1a11222233c3"});
    Doors(1, 2, {3, 0}, {4, 0});
    Doors(2, 3, {7, 0}, {8, 0});
    EXPECT_EQ(areas.FindPathFromTileToFurniture({0, 0}, {10, 0}, {1, 1}), std::nullopt);  // first leg
    EXPECT_NE(areas.FindPathFromTileToFurniture({2, 0}, {10, 0}, {1, 1}), std::nullopt);
    areas.JumpMap(2);
    areas.SetWalkableAreaDicValueByAreaID(DrawAreas({"1a11222233c3"}));
    EXPECT_EQ(areas.FindPathFromTileToFurniture({2, 0}, {10, 0}, {1, 1}), std::nullopt);  // area 3 above the max
}

TEST_F(WalkableTileDataManagerTest, MuseumPathSearchesAreaOneHundred) {
    areas.SetWalkableAreaDicValueByAreaID(ScriptTable().Add(100, ScriptTable().Add(MapPosKey(0, 0), 1).Add(MapPosKey(1, 1), 1).Add(MapPosKey(1, 0), 1).Add(MapPosKey(0, 1), 1)));
    EXPECT_EQ(areas.GetMuseumPath({0, 0}, {1, 1}), Cells({{0, 0}, {1, 1}}));
}

TEST_F(WalkableTileDataManagerTest, CellWithoutKeyIsInNoAreaWithAnError) {
    Load(1, {"11"});
    engine::LogCapture cap;
    EXPECT_EQ(areas.GetAreaID({std::numeric_limits<float>::quiet_NaN(), 0}), 0);
    EXPECT_EQ(cap.Errors().size(), 1u);
}

TEST(WalkableTileDataManagerInstanceTest, InstanceIsOneObjectSearchingWithTheSharedFinder) {
    EXPECT_EQ(&WalkableTileDataManager::Instance(), &WalkableTileDataManager::Instance());
    WalkableTileDataManager& areas = WalkableTileDataManager::Instance();
    areas.SetWalkableAreaDicValueByAreaID(ScriptTable().Add(1, ScriptTable().Add(MapPosKey(0, 0), 1).Add(MapPosKey(1, 0), 1)));
    areas.GetPath({0, 0}, {1, 0});
    EXPECT_TRUE(TilePathFinder::Instance().IsWalkable({1, 0}));
    areas.JumpMap(0);
    // The finder still holds the dropped table of its latest search.
    EXPECT_TRUE(TilePathFinder::Instance().IsWalkable({1, 0}));
}

}  // namespace
}  // namespace BX::Map
