// The scripts' tile helpers: truncated cells, tinted run-time tiles replacing each other,
// the layer rotation matrix (Euler z, then x, then y) and its reset.
#include "map/tiles/TilemapUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tests/support/VectorExpect.h"

using BX::Map::TilemapUtil;
using engine::Vector3;
using engine::Vector3Int;

namespace {

struct TilemapUtilTest : ::testing::Test {
    engine::Engine eng;
    engine::TileLayer* layer = engine::SceneObject::Create("Map")->AddComponent<engine::TileLayer>();
};

// R = Ry(y) * Rx(x) * Rz(z) from the plain rotation matrices, row by row.
engine::Matrix4x4 EulerZxy(float xDeg, float yDeg, float zDeg) {
    // The reference is worked out in double and narrowed at the end, which keeps its own rounding
    // far below the 1e-5 tolerance used to compare.
    const double k = 3.14159265358979323846 / 180;
    const double cx = std::cos(xDeg * k), sx = std::sin(xDeg * k), cy = std::cos(yDeg * k), sy = std::sin(yDeg * k);
    const double cz = std::cos(zDeg * k), sz = std::sin(zDeg * k);
    const double rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
    const double ry[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
    const double rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
    // Both products add into their cells with +=, so they must start at zero. yx is Ry * Rx and r
    // is yx * Rz; on a column vector the rightmost factor acts first, which gives the order z, x,
    // y.
    double yx[3][3] = {}, r[3][3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int n = 0; n < 3; ++n) yx[i][j] += ry[i][n] * rx[n][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int n = 0; n < 3; ++n) r[i][j] += yx[i][n] * rz[n][j];
    // Starting from the identity leaves the fourth row and column at 0, 0, 0, 1, since the loop
    // below writes just the 3x3 block.
    engine::Matrix4x4 m = engine::Matrix4x4::identity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = static_cast<float>(r[i][j]);
    return m;
}

// All sixteen entries are compared, so a stray translation or a changed bottom row fails here too.
void ExpectMatrixNear(const engine::Matrix4x4& a, const engine::Matrix4x4& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a(i, j), b(i, j), 1e-5f) << "row " << i << " column " << j;
}

}  // namespace

TEST_F(TilemapUtilTest, FloatCellsAreTruncatedTowardZeroWithZSetToZero) {
    auto tile = engine::Tile::Create();
    // 2.9 becomes 2 and -1.9 becomes -1; rounding down would have picked -2. The z of 5 is
    // discarded rather than truncated.
    TilemapUtil::SetTile(layer, {2.9f, -1.9f, 5}, tile);
    EXPECT_TRUE(layer->HasTile({2, -1, 0}));
    EXPECT_EQ(layer->tileCount(), 1u);
    EXPECT_EQ(TilemapUtil::GetTile(layer, {2.9f, -1.9f, 5}), tile);
    // Other fractions and another z still name cell (2, -1, 0).
    EXPECT_EQ(TilemapUtil::GetTile(layer, {2.1f, -1.1f, -3}), tile);
    bxtest::ExpectNear(TilemapUtil::CellToWorld(layer, {2.9f, -1.9f, 5}), layer->CellToWorld({2, -1, 0}));
    // The line before compares two calls that could drift together; these literal numbers pin the
    // layer's default geometry as well.
    bxtest::ExpectNear(TilemapUtil::CellToWorld(layer, {2.9f, -1.9f, 5}), {0.75f, 0.125f, 0});
    // The point is not the exact position returned for the cell (y is 0.2, not 0.125), so this
    // covers a point elsewhere in the cell.
    EXPECT_EQ(TilemapUtil::WorldToCell(layer, {0.75f, 0.2f, 0}), (Vector3Int{2, -1, 0}));
    // No tile empties the cell.
    TilemapUtil::SetTile(layer, {2.5f, -1.5f, 0}, nullptr);
    EXPECT_EQ(layer->tileCount(), 0u);
}

TEST_F(TilemapUtilTest, CellsWithoutAnIntegerFormAndMissingLayersAreLoggedAndChangeNothing) {
    engine::LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TilemapUtil::SetTile(layer, {nan, 0, 0}, engine::Tile::Create());
    // 3e9 is finite but above 2147483647, the largest 32-bit int, so it has no cell any more than
    // NaN has.
    TilemapUtil::SetTile(layer, {3e9f, 0, 0}, engine::Tile::Create());
    EXPECT_EQ(layer->tileCount(), 0u);
    EXPECT_EQ(TilemapUtil::GetTile(layer, {0, INFINITY, 0}), nullptr);
    EXPECT_EQ(TilemapUtil::CellToWorld(layer, {nan, 0, 0}), Vector3{});
    TilemapUtil::ClearTiles(nullptr);
    TilemapUtil::SetTileColor(nullptr, 0, 0, {}, nullptr);
    EXPECT_EQ(TilemapUtil::GetTile(nullptr, {0, 0, 0}), nullptr);
    // One error per refused call: four for the bad coordinates and three for the null layers. A
    // call that logged twice or kept quiet would break the count.
    EXPECT_EQ(log.Errors().size(), 7u);
}

TEST_F(TilemapUtilTest, EachTintedTileIsANewObjectAndReplacesTheOneBefore) {
    auto sprite = std::make_shared<engine::Sprite>("floor", nullptr, engine::Rect{0, 0, 50, 25});
    TilemapUtil::SetTileColor(layer, 3, -2, {1, 0, 0, 1}, sprite);
    // A weak pointer, so the test does not keep the first tile alive itself; the expiry check
    // further down depends on that.
    std::weak_ptr<engine::Tile> first = layer->GetTile({3, -2, 0});
    ASSERT_FALSE(first.expired());
    EXPECT_EQ(first.lock()->color, (engine::Color{1, 0, 0, 1}));
    TilemapUtil::SetTileColor(layer, 3, -2, {0, 1, 0, 0.5f}, sprite);
    // This one is held strongly, so its address cannot be reused while it is compared with the
    // tile of cell (0, 0).
    const auto second = layer->GetTile({3, -2, 0});
    EXPECT_EQ(second->color, (engine::Color{0, 1, 0, 0.5f}));
    EXPECT_EQ(second->sprite, sprite);
    EXPECT_TRUE(first.expired());  // the layer no longer holds the first tile
    // Two cells tinted alike still hold two tiles.
    TilemapUtil::SetTileColor(layer, 0, 0, {0, 1, 0, 0.5f}, sprite);
    EXPECT_NE(layer->GetTile({0, 0, 0}), second);
    TilemapUtil::ClearTiles(layer);
    EXPECT_EQ(layer->tileCount(), 0u);
}

TEST_F(TilemapUtilTest, TheRotationIsEulerZThenXThenYWithNoTranslationOrScale) {
    // The angles include zero, a quarter turn, a negative one and one beyond 180 degrees, so a
    // sign error or a limited range would show.
    for (float angle : {0.0f, 30.0f, 90.0f, -45.0f, 200.0f}) {
        const engine::Matrix4x4 m = TilemapUtil::TileRotationMatrix(angle);
        // The angle goes in as the y rotation; x stays 0 and z is a fixed 125 degrees.
        ExpectMatrixNear(m, EulerZxy(0, angle, 125));
        for (int j = 0; j < 3; ++j) {
            // The fourth column would hold a translation and the fourth row a projection; both
            // must be empty.
            EXPECT_FLOAT_EQ(m(j, 3), 0);
            EXPECT_FLOAT_EQ(m(3, j), 0);
            // The length of a column is the scale along that axis, so 1 means unscaled.
            const float column = std::sqrt(m(0, j) * m(0, j) + m(1, j) * m(1, j) + m(2, j) * m(2, j));
            EXPECT_NEAR(column, 1, 1e-5f);
        }
        EXPECT_FLOAT_EQ(m(3, 3), 1);
    }
    // At angle 0 it is the plain turn of 125 degrees in the plane.
    bxtest::ExpectNear(TilemapUtil::TileRotationMatrix(0).MultiplyVector({1, 0, 0}),
                       {std::cos(125 * 3.14159265f / 180), std::sin(125 * 3.14159265f / 180), 0});
}

TEST_F(TilemapUtilTest, RotationMakesTheLayerCustomAndTheResetKeepsItCustomUnrotated) {
    EXPECT_EQ(layer->orientation(), engine::TileOrientation::XY);
    TilemapUtil::SetTileRotation(layer, 40);
    EXPECT_EQ(layer->orientation(), engine::TileOrientation::Custom);
    ExpectMatrixNear(layer->orientationMatrix(), EulerZxy(0, 40, 125));
    TilemapUtil::ReSetTileRotation(layer);
    // The reset does not go back to XY. Code that wants to know whether a layer is turned has to
    // look at the matrix, not at the orientation.
    EXPECT_EQ(layer->orientation(), engine::TileOrientation::Custom);
    // Compared exactly: the reset has to store the identity itself, not turn the layer back and
    // leave rounding behind.
    EXPECT_EQ(layer->orientationMatrix(), engine::Matrix4x4::identity());
}
