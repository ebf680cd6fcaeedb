// Tile layers: sparse cells, bounds, column order, the isometric and rectangular grid
// conversions both ways, and the quads a camera draws (placement, orientation, order).
#include "platform/engine/TileLayer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "platform/engine/Engine.h"
#include "tests/support/VectorExpect.h"

using engine::BoundsInt;
using engine::TileLayer;
using engine::Vector3;
using engine::Vector3Int;
using bxtest::ExpectNear;

namespace {

// Members are built in declaration order, so the engine exists before the layer's scene object is
// created and is destroyed after the tile reference is dropped.
struct TileLayerTest : ::testing::Test {
    engine::Engine eng;
    TileLayer* layer = engine::SceneObject::Create("Layer")->AddComponent<TileLayer>();
    std::shared_ptr<engine::Tile> tile = engine::Tile::Create();
};

// The texture is fixed at 100 x 50 and the sprite rectangle starts at its corner, so w / 100 and h
// / 50 give the expected u1 and v1, and w / ppu gives the width in world units.
std::shared_ptr<engine::Sprite> SpriteOf(int w, int h, float ppu, engine::Vector2 pivot) {
    auto tex = std::make_shared<engine::Texture2D>("t", 100, 50);
    return std::make_shared<engine::Sprite>("s", tex, engine::Rect{0, 0, float(w), float(h)}, pivot, ppu);
}

}  // namespace

TEST_F(TileLayerTest, CellsHoldOneTileEachAndANullTileEmptiesTheCell) {
    EXPECT_EQ(layer->GetTile({1, 2, 0}), nullptr);
    layer->SetTile({1, 2, 0}, tile);
    layer->SetTile({1, 2, 1}, tile);
    EXPECT_EQ(layer->GetTile({1, 2, 0}), tile);
    EXPECT_TRUE(layer->HasTile({1, 2, 1}));
    // Swapped x and y must miss, which catches a key that mixes up the axes.
    EXPECT_FALSE(layer->HasTile({2, 1, 0}));
    auto other = engine::Tile::Create();
    layer->SetTile({1, 2, 0}, other);
    EXPECT_EQ(layer->GetTile({1, 2, 0}), other);
    layer->SetTile({1, 2, 0}, nullptr);
    EXPECT_FALSE(layer->HasTile({1, 2, 0}));
    // Replacing the tile at z 0 added no cell and the null tile removed that one, so just {1, 2,
    // 1} is left: z is part of the key.
    EXPECT_EQ(layer->tileCount(), 1u);
    layer->ClearAllTiles();
    EXPECT_EQ(layer->tileCount(), 0u);
}

TEST_F(TileLayerTest, BoundsAreTheSmallestBoxOfTheTilesAndCellsComeColumnByColumn) {
    EXPECT_EQ(layer->cellBounds(), BoundsInt{});
    for (Vector3Int c : {Vector3Int{3, -2}, Vector3Int{0, 1}, Vector3Int{0, 0}, Vector3Int{1, 0}, Vector3Int{-1, 5}})
        layer->SetTile(c, tile);
    const BoundsInt b = layer->cellBounds();
    EXPECT_EQ(b.position, (Vector3Int{-1, -2, 0}));
    // Sizes count both end cells: x runs from -1 to 3, which is 5, y from -2 to 5, which is 8, and
    // the single z plane gives 1.
    EXPECT_EQ(b.size, (Vector3Int{5, 8, 1}));
    EXPECT_TRUE(b.Contains({3, 5, 0}));
    // The far edge is exclusive: -1 + 5 = 4 is the first x outside the box.
    EXPECT_FALSE(b.Contains({4, 0, 0}));
    std::vector<Vector3Int> cells;
    layer->GetCellsWithTiles(cells);
    // The order is by x and then by y, whatever the order of the SetTile calls above.
    const std::vector<Vector3Int> expected{{-1, 5}, {0, 0}, {0, 1}, {1, 0}, {3, -2}};
    EXPECT_EQ(cells, expected);
    // Cells at the ends of the integer range keep their bounds (the size saturates).
    layer->ClearAllTiles();
    layer->SetTile({INT_MIN, 0, 0}, tile);
    layer->SetTile({INT_MAX, 0, 0}, tile);
    EXPECT_EQ(layer->cellBounds().position.x, INT_MIN);
    EXPECT_EQ(layer->cellBounds().size.x, INT_MAX);
}

// The layer keeps its default layout here. A step in x moves a cell by (0.25, 0.125) and a step in
// y by (-0.25, 0.125), so {3, -2} lands at (0.75 + 0.5, 0.375 - 0.25) = (1.25, 0.125).
TEST_F(TileLayerTest, IsometricCellsSitAtAQuarterAcrossAndAnEighthUp) {
    struct Row {
        Vector3Int cell;
        Vector3 origin;
    } rows[] = {{{0, 0}, {0, 0, 0}},         {{1, 0}, {0.25f, 0.125f, 0}}, {{0, 1}, {-0.25f, 0.125f, 0}},
                {{3, -2}, {1.25f, 0.125f, 0}}, {{-4, -4}, {0, -1, 0}}};
    for (const Row& r : rows) {
        ExpectNear(layer->CellToWorld(r.cell), r.origin);
        // The origin is the bottom corner: it and points just inside the diamond map back.
        EXPECT_EQ(layer->WorldToCell(r.origin + Vector3{0, 0.001f, 0}), r.cell);
        EXPECT_EQ(layer->WorldToCell(layer->GetCellCenterWorld(r.cell)), r.cell);
        // The diamond is 0.25 high, so its centre lies 0.125 straight above the bottom corner.
        ExpectNear(layer->GetCellCenterWorld(r.cell), r.origin + Vector3{0, 0.125f, 0});
    }
    // Just below the bottom corner lies the cell one step down in both.
    EXPECT_EQ(layer->WorldToCell({0, -0.001f, 0}), (Vector3Int{-1, -1, 0}));
    // The layer's object places the grid.
    layer->transform().SetPosition({10, 20, 0});
    ExpectNear(layer->CellToWorld({1, 0, 0}), {10.25f, 20.125f, 0});
    // Taking off the object's position leaves (0.25, 0.2), which is 0.075 above the bottom corner
    // of cell {1, 0}.
    EXPECT_EQ(layer->WorldToCell({10.25f, 20.2f, 0}), (Vector3Int{1, 0, 0}));
}

TEST_F(TileLayerTest, RectangularCellsAndConversionsOfPositionsOutsideTheRange) {
    layer->cellLayout = engine::CellLayout::Rectangle;
    layer->cellSize = {1, 0.5f, 1};
    ExpectNear(layer->CellToWorld({2, -3, 0}), {2, -1.5f, 0});
    // Positions are floored, not truncated: -1.01 / 0.5 = -2.02 belongs to row -3, where
    // truncation would give -2.
    EXPECT_EQ(layer->WorldToCell({2.99f, -1.01f, 0}), (Vector3Int{2, -3, 0}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(layer->WorldToCell({nan, 0, 0}), (Vector3Int{0, 0, 0}));
    // Each axis clamps on its own. A plain cast of a float that does not fit an int is undefined
    // in C++, so the limits have to be applied before converting.
    EXPECT_EQ(layer->WorldToCell({1e30f, -1e30f, 0}), (Vector3Int{INT_MAX, INT_MIN, 0}));
}

TEST_F(TileLayerTest, QuadsPlaceTheSpriteAtTheCellCentreTurnedByTheOrientation) {
    // A 50 x 25 pixel diamond at 100 pixels per unit, pivot at its centre: one cell.
    tile->sprite = SpriteOf(50, 25, 100, {25, 12.5f});
    tile->color = {1, 0.5f, 1, 1};
    layer->color = {0.5f, 1, 1, 1};
    layer->SetTile({1, 0, 0}, tile);
    std::vector<engine::TileQuad> quads;
    layer->GetTileQuads(quads);
    ASSERT_EQ(quads.size(), 1u);
    // The centre of cell {1, 0} is (0.25, 0.25). The pivot of (25, 12.5) pixels at 100 per unit
    // takes off (0.25, 0.125), which leaves the quad's corner.
    ExpectNear(quads[0].origin, {0.25f - 0.25f, 0.25f - 0.125f, 0});
    ExpectNear(quads[0].edgeU, {0.5f, 0, 0});
    ExpectNear(quads[0].edgeV, {0, 0.25f, 0});
    EXPECT_FLOAT_EQ(quads[0].u1, 0.5f);
    EXPECT_FLOAT_EQ(quads[0].v1, 0.5f);
    // The tint is the tile colour times the layer colour, channel by channel.
    EXPECT_EQ(quads[0].tint, (engine::Color{0.5f, 0.5f, 1, 1}));
    // A custom orientation turns the sprite about the cell's centre; XY ignores the matrix.
    layer->SetOrientationMatrix(engine::Matrix4x4::Rotate(engine::Quaternion::Euler(0, 0, 90)));
    layer->GetTileQuads(quads);
    ExpectNear(quads[0].edgeU, {0.5f, 0, 0});
    layer->SetOrientation(engine::TileOrientation::Custom);
    layer->GetTileQuads(quads);
    // A quarter turn about z takes +x to +y and +y to -x, so the edges keep their lengths. Reading
    // quads[0] again also shows that GetTileQuads replaces the old contents of the vector.
    ExpectNear(quads[0].edgeU, {0, 0.5f, 0});
    ExpectNear(quads[0].edgeV, {-0.25f, 0, 0});
    ExpectNear(quads[0].origin + (quads[0].edgeU + quads[0].edgeV) * 0.5f, {0.25f, 0.25f, 0});
}

TEST_F(TileLayerTest, QuadsComeBackToFrontAndTilesWithoutASpriteDrawNothing) {
    tile->sprite = SpriteOf(50, 25, 100, {25, 12.5f});
    for (Vector3Int c : {Vector3Int{0, 0}, Vector3Int{2, 2}, Vector3Int{1, 0}, Vector3Int{0, 1}, Vector3Int{0, 0, 1}})
        layer->SetTile(c, tile);
    layer->SetTile({5, 5, 0}, engine::Tile::Create());
    std::vector<engine::TileQuad> quads;
    layer->GetTileQuads(quads);
    std::vector<Vector3Int> order;
    for (const auto& q : quads) order.push_back(q.cell);
    // Cells higher on the screen come first, and height grows with x + y: 4, then 1, 1, then 0, 0.
    // At equal height {0, 1} precedes {1, 0}, and z 0 precedes z 1 so that the upper tile is
    // painted last. The tile without a sprite at {5, 5} is absent.
    const std::vector<Vector3Int> expected{{2, 2}, {0, 1}, {1, 0}, {0, 0}, {0, 0, 1}};
    EXPECT_EQ(order, expected);
}
