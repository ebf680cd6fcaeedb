// The walkable viewer's painting rules: walkable cells painted over what the display
// layer shows, furniture footprints stepped in whole cells from their corner, and the
// footprints that would never end or are not numbers refused.
#include "map/tiles/TileMapWalkableViewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

using BX::Map::MapVector2;
using BX::Map::TileMapWalkableViewer;
using engine::Vector3Int;

namespace {

// eng is declared first, so it is built before the objects the other initialisers create and
// destroyed after them.
struct ViewerTest : ::testing::Test {
    engine::Engine eng;
    engine::SceneObject* map = engine::SceneObject::Create("Map");
    engine::TileLayer* walkable = engine::SceneObject::Create("Walkable", map)->AddComponent<engine::TileLayer>();
    engine::TileLayer* current = engine::SceneObject::Create("Current", map)->AddComponent<engine::TileLayer>();
    TileMapWalkableViewer* viewer = map->AddComponent<TileMapWalkableViewer>();
    std::shared_ptr<engine::Tile> floor = engine::Tile::Create(nullptr, engine::Color::white(), "floor");

    void SetUp() override {
        viewer->tilemapWalkable = walkable;
        viewer->tilemapCurrent = current;
        viewer->tileEnable = engine::Tile::Create(nullptr, {0, 1, 0, 1}, "enable");
        viewer->tileDisable = engine::Tile::Create(nullptr, {1, 0, 0, 1}, "disable");
    }

    // Tiles are matched by pointer, so another tile with the same colour does not count. The z of
    // a cell is dropped, which suits these tests because they work at z 0.
    std::set<std::tuple<int, int>> Painted(const std::shared_ptr<engine::Tile>& tile) const {
        std::vector<Vector3Int> cells;
        current->GetCellsWithTiles(cells);
        std::set<std::tuple<int, int>> out;
        for (Vector3Int c : cells)
            if (current->GetTile(c) == tile) out.insert({c.x, c.y});
        return out;
    }
};

}  // namespace

TEST_F(ViewerTest, WalkableCellsArePaintedAndWhatTheDisplayShowsElsewhereStays) {
    viewer->InitWalkableTileData();
    EXPECT_EQ(current->tileCount(), 0u);  // nothing walkable, nothing painted

    current->SetTile({9, 9, 0}, floor);
    // Cell (1, 0) is also walkable below, so this floor tile has to give way, while (9, 9) is on
    // the display layer alone and has to survive.
    current->SetTile({1, 0, 0}, floor);
    for (Vector3Int c : {Vector3Int{0, 0}, Vector3Int{1, 0}, Vector3Int{-2, 3}}) walkable->SetTile(c, floor);
    viewer->InitWalkableTileData();
    EXPECT_EQ(Painted(viewer->tileEnable), (std::set<std::tuple<int, int>>{{0, 0}, {1, 0}, {-2, 3}}));
    EXPECT_EQ(current->GetTile({9, 9, 0}), floor);
}

TEST_F(ViewerTest, FurnitureFootprintsStepInWholeCellsFromTheirCorner) {
    using Cells = std::set<std::tuple<int, int>>;
    // A column or row is painted while its step is below the size: 1.5 admits steps 0 and 1, so
    // two columns. Each stepped value is cut toward zero, so a corner at -1.5 lands on -1, where
    // rounding down would give -2. At 16777216 a float plus 1 stays 16777216, so stepping the
    // position itself in float would not advance; the last row expects both cells.
    struct Row {
        const char* rule;
        MapVector2 pos, size;
        Cells cells;
    } rows[] = {
        {"whole numbers: pos .. pos + size - 1", {2, 3}, {2, 1}, {{2, 3}, {3, 3}}},
        {"a size of 0 on x paints nothing", {2, 3}, {0, 2}, {}},
        {"a size of 0 on y paints nothing", {2, 3}, {2, 0}, {}},
        {"a negative size paints nothing", {2, 3}, {-1, 2}, {}},
        {"1.5 gives two columns", {2, 3}, {1.5f, 1}, {{2, 3}, {3, 3}}},
        {"a half-cell corner truncates each step", {0.5f, -1.5f}, {1.5f, 1}, {{0, -1}, {1, -1}}},
        {"past 2^24 the steps still end", {16777216.0f, 0}, {2, 1}, {{16777216, 0}, {16777217, 0}}},
    };
    for (const Row& r : rows) {
        // Without this the cells of the row before would still be there, and the rows that paint
        // nothing would fail.
        current->ClearAllTiles();
        viewer->SetFurnitureData(r.pos, r.size);
        EXPECT_EQ(Painted(viewer->tileDisable), r.cells) << r.rule;
    }
}

TEST_F(ViewerTest, FootprintsThatAreNotFiniteAreRefused) {
    engine::LogCapture log;
    // An infinite size has no last step to reach, and a NaN corner has no whole cell.
    viewer->SetFurnitureData({0, 0}, {INFINITY, 1});
    viewer->SetFurnitureData({NAN, 0}, {1, 1});
    EXPECT_EQ(current->tileCount(), 0u);
    EXPECT_EQ(log.Errors().size(), 2u);
    viewer->tilemapCurrent = nullptr;
    viewer->SetFurnitureData({0, 0}, {1, 1});
    viewer->InitWalkableTileData();
    // The capture keeps counting: two refused footprints, then one error from each of the two
    // calls made without a display layer.
    EXPECT_EQ(log.Errors().size(), 4u);
}
