// Exact paths of the tile search on small drawn grids, its log lines, and the goal
// ring around furniture.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "map/TilePathFinder.h"
#include "platform/engine/Log.h"
#include "tests/map/GridFixture.h"
#include "tests/map/LiteralTilePathFinder.h"

namespace BX::Map {
namespace {

using Testing::MakeGrid;

TilePath Cells(std::initializer_list<std::pair<float, float>> cells) {
    TilePath path;
    for (auto [x, y] : cells) path.push_back(MapVector2{x, y});
    return path;
}

struct PathCase {
    const char* name;
    std::vector<std::string> rows;  // bottom-left cell is (0, 0)
    MapVector2 start;
    MapVector2 end;
    std::optional<TilePath> expected;
};

class TilePathFinderPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(TilePathFinderPathTest, FindsThePathOfTheSearchRules) {
    const PathCase& c = GetParam();
    TilePathFinder finder;
    const auto grid = MakeGrid(c.rows);
    engine::LogCapture cap;
    const auto path = finder.GetPath(grid, c.start, c.end);
    EXPECT_EQ(path, c.expected);
    EXPECT_EQ(cap.Count(), 0u);  // found or unreachable: nothing is logged
    // The pinned path is the one the plain list search of the rules gives too.
    Testing::LiteralTilePathFinder literal;
    EXPECT_EQ(literal.GetPath(*grid, c.start, c.end), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, TilePathFinderPathTest,
    ::testing::Values(
        // Two routes of equal cost round a blocked centre: the (x+1, y) neighbour comes
        // first, so the route along +x is expanded first and wins.
        PathCase{"GeneratorOrderPrefersPlusX",
                 {"...", ".#.", "..."},
                 {0, 0},
                 {2, 2},
                 Cells({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}})},
        // Equal f: the node inserted first is taken first, which here keeps the diagonal.
        PathCase{"EqualFTakesEarliestInserted",
                 {"...", "...", "#.."},
                 {0, 2},
                 {2, 0},
                 Cells({{0, 2}, {1, 1}, {2, 0}})},
        // The heuristic of a node is measured from the cell it was expanded from.
        PathCase{"HeuristicFromExpandedCell",
                 {"...", "#..", "..."},
                 {1, 0},
                 {2, 2},
                 Cells({{1, 0}, {1, 1}, {2, 2}})},
        // A cheaper way to an open node relinks it; it keeps the heuristic it was made
        // with, which decides the order of the later picks.
        PathCase{"RelinkKeepsOldHeuristic",
                 {".#...", "..#..", ".#...", "...#.", "#...."},
                 {4, 1},
                 {0, 2},
                 Cells({{4, 1}, {4, 0}, {3, 0}, {2, 0}, {1, 1}, {0, 1}, {0, 2}})},
        PathCase{"RelinkedParentIsUsed",
                 {"##..", "#...", "....", "...#"},
                 {3, 2},
                 {0, 1},
                 Cells({{3, 2}, {2, 2}, {1, 1}, {0, 1}})},
        // A diagonal needs both side cells: with both blocked the goal is unreachable.
        PathCase{"NoCornerCutting", {".#.", "#..", "..."}, {2, 1}, {0, 2}, std::nullopt},
        // With one side open the walk goes round through it in two straight steps.
        PathCase{"OneSideOpenGoesRound", {"..", "#."}, {1, 0}, {0, 1}, Cells({{1, 0}, {1, 1}, {0, 1}})},
        // A side cell present with value 0 blocks the diagonal as an absent one does.
        PathCase{"ZeroValueSideBlocksDiagonal", {"..", "0."}, {1, 0}, {0, 1}, Cells({{1, 0}, {1, 1}, {0, 1}})},
        PathCase{"StartOnAbsentCell", {"...", "...", "#.."}, {0, 0}, {2, 0}, Cells({{0, 0}, {1, 0}, {2, 0}})},
        PathCase{"StartOnZeroCell", {"...", "...", "0.."}, {0, 0}, {1, 1}, Cells({{0, 0}, {1, 1}})},
        PathCase{"StartEqualsEnd", {"..", ".."}, {1, 1}, {1, 1}, Cells({{1, 1}})},
        PathCase{"UnreachableGoal", {"..#..", "..#..", "..#.."}, {0, 0}, {4, 2}, std::nullopt},
        PathCase{"NegativeCells", {"...", "...", "..."}, {-1, -1}, {1, 1}, std::nullopt}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(TilePathFinderTest, NegativeCoordinatesAreSearchedLikeAnyOther) {
    TilePathFinder finder;
    const auto path = finder.GetPath(MakeGrid({"...", ".#.", "..."}, -5, -7), {-5, -7}, {-3, -5});
    EXPECT_EQ(path, Cells({{-5, -7}, {-4, -7}, {-3, -7}, {-3, -6}, {-3, -5}}));
}

TEST(TilePathFinderTest, EndNotWalkableIsLoggedAndGivesNull) {
    struct Case {
        std::vector<std::string> rows;
        MapVector2 end;
    };
    const Case cases[] = {
        {{"...", "..#"}, {2, 0}},  // absent key
        {{"...", "..0"}, {2, 0}},  // value 0
        {{}, {0, 0}},              // empty table
    };
    for (const Case& c : cases) {
        TilePathFinder finder;
        engine::LogCapture cap;
        EXPECT_EQ(finder.GetPath(MakeGrid(c.rows), {0, 1}, c.end), std::nullopt);
        EXPECT_EQ(cap.Infos(), std::vector<std::string>{"EndTile is not walkable"});
        EXPECT_EQ(cap.Count(), 1u);
    }
}

TEST(TilePathFinderTest, KeepsTheTableOfTheLatestSearch) {
    TilePathFinder finder;
    EXPECT_FALSE(finder.IsWalkable({0, 0}));
    {
        auto table = MakeGrid({".."});
        finder.GetPath(table, {0, 0}, {1, 0});
    }
    // The table outlives its owner for as long as the finder holds it.
    EXPECT_TRUE(finder.IsWalkable({1, 0}));
    EXPECT_FALSE(finder.IsWalkable({2, 0}));
    finder.GetPath(MakeGrid({"#."}), {0, 0}, {1, 0});
    EXPECT_FALSE(finder.IsWalkable({0, 0}));
}

TEST(TilePathFinderTest, CellsThatCannotBeSearchedAreRejectedWithAnError) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const MapVector2 bad[] = {{nan, 0}, {0, inf}, {3e9f, 0}, {0, -1e8f}};
    for (const MapVector2& cell : bad) {
        TilePathFinder finder;
        auto table = MakeGrid({"..."});
        engine::LogCapture cap;
        EXPECT_EQ(finder.GetPath(table, cell, {1, 0}), std::nullopt);
        EXPECT_EQ(finder.GetPath(table, {1, 0}, cell), std::nullopt);
        EXPECT_EQ(finder.FindPathFromTileToFurniture(table, cell, {1, 0}, {1, 1}), std::nullopt);
        EXPECT_EQ(finder.FindPathFromTileToFurniture(table, {0, 0}, cell, {1, 1}), std::nullopt);
        EXPECT_EQ(cap.Errors().size(), 4u);
    }
}

TEST(TilePathFinderTest, OutputVectorIsReusedAndClearedOnFailure) {
    TilePathFinder finder;
    auto table = MakeGrid({"....", "...."});
    TilePath out;
    ASSERT_TRUE(finder.GetPath(table, {0, 0}, {3, 1}, out));
    EXPECT_EQ(out.front(), (MapVector2{0, 0}));
    EXPECT_EQ(out.back(), (MapVector2{3, 1}));
    EXPECT_FALSE(finder.GetPath(table, {0, 0}, {9, 9}, out));
    EXPECT_TRUE(out.empty());
}

// ---- furniture ----

TEST(TilePathFinderTest, FurnitureRingIsTheFootprintGrownByOneCell) {
    struct Case {
        MapVector2 cell;
        MapVector2 position;
        MapVector2 size;
        bool inRange;
    };
    const Case cases[] = {
        {{2, 2}, {3, 3}, {2, 2}, true},      // ring corner below-left
        {{5, 5}, {3, 3}, {2, 2}, true},      // ring corner above-right
        {{3, 5}, {3, 3}, {2, 2}, true},      // ring edge
        {{4, 4}, {3, 3}, {2, 2}, true},      // footprint itself
        {{6, 3}, {3, 3}, {2, 2}, false},     // two cells away
        {{1, 3}, {3, 3}, {2, 2}, false},
        {{3, 1}, {3, 3}, {2, 2}, false},
        {{3.5f, 3}, {3, 3}, {2, 2}, false},  // not a whole cell
        {{2, 2}, {3.5f, 3}, {2, 2}, true},   // low bound from the truncated corner
        {{5, 2}, {3.5f, 3}, {2, 2}, true},   // high bound 5.5
        {{6, 2}, {3.5f, 3}, {2, 2}, false},
        {{-4, -4}, {-3, -3}, {1, 1}, true},  // x from trunc(-3) - 1 = -4 to -3 + 1 = -2
        {{-2, -2}, {-3, -3}, {1, 1}, true},
        {{-5, -3}, {-3, -3}, {1, 1}, false},
        {{-1, -3}, {-3, -3}, {1, 1}, false},
        {{-3, 0}, {-2.5f, 0}, {1, 1}, true},  // trunc(-2.5) - 1 = -3 up to -1.5
        {{-4, 0}, {-2.5f, 0}, {1, 1}, false},
        {{-1, 0}, {-2.5f, 0}, {1, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TilePathFinder::IsTileInFurnitureRange(c.cell, c.position, c.size), c.inRange)
            << c.cell.x << "," << c.cell.y << " / " << c.position.x << "," << c.position.y;
    }
}

TEST(TilePathFinderTest, FurnitureSearchStopsAtTheFirstRingCellTaken) {
    TilePathFinder finder;
    // Footprint (4..5, 4..5) blocked; the ring is x 3..6, y 3..6.
    auto table = MakeGrid({"........", "........", "....##..", "....##..", "........", "........", "........",
                           "........"});
    engine::LogCapture cap;
    const auto path = finder.FindPathFromTileToFurniture(table, {0, 0}, {4, 4}, {2, 2});
    EXPECT_EQ(path, Cells({{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(cap.Infos(), (std::vector<std::string>{"FindPathFromTileToFurniture 11111111111", "endNode:(3.0, 3.0)"}));
}

TEST(TilePathFinderTest, FurnitureSearchLogsTheEndNodeWithOneDecimal) {
    struct Case {
        MapVector2 start;
        MapVector2 furniture;
        const char* line;
    };
    const Case cases[] = {
        {{3, 7}, {4, 8}, "endNode:(3.0, 7.0)"},
        {{-3, 7}, {-2, 8}, "endNode:(-3.0, 7.0)"},
        {{5, -12}, {4, -11}, "endNode:(5.0, -12.0)"},
    };
    for (const Case& c : cases) {
        TilePathFinder finder;
        engine::LogCapture cap;
        // The start lies in the ring: the path is the start cell alone, even in an empty table.
        EXPECT_EQ(finder.FindPathFromTileToFurniture(std::make_shared<WalkableTable>(), c.start, c.furniture, {1, 1}),
                  TilePath{c.start});
        EXPECT_EQ(cap.Infos(), (std::vector<std::string>{"FindPathFromTileToFurniture 11111111111", c.line}));
    }
}

TEST(TilePathFinderTest, FurnitureSearchWithoutReachableRingGivesNull) {
    TilePathFinder finder;
    engine::LogCapture cap;
    EXPECT_EQ(finder.FindPathFromTileToFurniture(std::make_shared<WalkableTable>(), {0, 0}, {5, 5}, {1, 1}),
              std::nullopt);
    EXPECT_EQ(finder.FindPathFromTileToFurniture(MakeGrid({"..#...."}), {0, 0}, {5, 0}, {1, 1}), std::nullopt);
    EXPECT_EQ(cap.Infos(), (std::vector<std::string>{"FindPathFromTileToFurniture 11111111111",
                                                     "FindPathFromTileToFurniture 11111111111"}));
}

TEST(TilePathFinderTest, HeuristicIsTenTimesManhattanDistance) {
    EXPECT_FLOAT_EQ(TilePathFinder::GetHPoint({0, 0}, {3, 4}), 70.0f);
    EXPECT_FLOAT_EQ(TilePathFinder::GetHPoint({-2, 5}, {1, 1}), 70.0f);
    EXPECT_FLOAT_EQ(TilePathFinder::GetHPoint({1, 1}, {1, 1}), 0.0f);
}

TEST(TilePathFinderTest, InstanceIsOneObject) { EXPECT_EQ(&TilePathFinder::Instance(), &TilePathFinder::Instance()); }

}  // namespace
}  // namespace BX::Map
