// The map position key x + y * 100000: encoding, decoding and the float cell form.
#include <gtest/gtest.h>

#include <limits>

#include "map/MapPosKey.h"
#include "map/TilePathFinder.h"

namespace BX::Map {
namespace {

// One cell with its expected key, and the cell which that key decodes to. The two cells differ
// where several cells share a key.
struct KeyCase {
    int32_t x, y;
    int32_t key;
    int32_t decodedX, decodedY;  // equal to (x, y) inside the unique range
};

TEST(MapPosKeyTest, EncodesAndDecodes) {
    // Decoding picks the x from -49999 to 50000. So 499997 is -3 + 5 * 100000 and not 99997 + 4 *
    // 100000, while (-50000, 3) gives 250000, which reads back as (50000, 2).
    const KeyCase cases[] = {
        {0, 0, 0, 0, 0},
        {0, 1, 100000, 0, 1},
        {1, 0, 1, 1, 0},
        {-3, 5, 499997, -3, 5},
        {7, -2, -199993, 7, -2},
        {-49999, -1, -149999, -49999, -1},
        {50000, -4, -350000, 50000, -4},
        {50000, 3, 350000, 50000, 3},
        {0, 21474, 2147400000, 0, 21474},
        {0, -21474, -2147400000, 0, -21474},
        // Outside the unique range keys alias cells inside it.
        {-50000, 3, 250000, 50000, 2},
        {-50000, 0, -50000, 50000, -1},
        {50001, 0, 50001, -49999, 1},
        {100000, 0, 100000, 0, 1},
        {0, 21475, -2147467296, 32704, -21475},  // wraps in 32 bits
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(MapPosKey(c.x, c.y), c.key) << c.x << "," << c.y;
        // The finder's own key function must agree with the free one, or tables filled with one
        // couldn't be searched with the other.
        EXPECT_EQ(TilePathFinder::GetMapPosKey(c.x, c.y), c.key);
        EXPECT_EQ(MapCellFromKey(c.key), (MapCell{c.decodedX, c.decodedY})) << c.key;
    }
}

TEST(MapPosKeyTest, EveryKeyDecodesToACellThatEncodesBack) {
    const int32_t keys[] = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() + 1,
                            -2147450000, -2147400001, -50001, -50000, -49999, -1, 0, 49999, 50000, 50001,
                            2147400000, 2147450000, std::numeric_limits<int32_t>::max() - 1,
                            std::numeric_limits<int32_t>::max()};
    // Here the round trip starts from the key, so it must hold for all keys, including those near
    // the 32-bit limits and on both sides of the x boundary.
    for (int32_t key : keys) {
        const MapCell cell = MapCellFromKey(key);
        EXPECT_GT(cell.x, -50000) << key;
        EXPECT_LE(cell.x, 50000) << key;
        EXPECT_EQ(MapPosKey(cell.x, cell.y), key) << key;
    }
    // At the limits y * 100000 alone doesn't fit in 32 bits: -21475 gives -2147500000, and only
    // adding 16352 brings the sum back to the lowest value.
    EXPECT_EQ(MapCellFromKey(std::numeric_limits<int32_t>::min()), (MapCell{16352, -21475}));
    EXPECT_EQ(MapCellFromKey(std::numeric_limits<int32_t>::max()), (MapCell{-16353, 21475}));
    // The counter is 64 bits wide because the last step goes past the largest 32-bit value. The
    // step is 17 short of a million, so x shifts by 17 each time and the roughly 4,300 keys cover
    // varied columns.
    for (int64_t key = std::numeric_limits<int32_t>::min(); key <= std::numeric_limits<int32_t>::max(); key += 999983) {
        const MapCell cell = MapCellFromKey(static_cast<int32_t>(key));
        ASSERT_EQ(MapPosKey(cell.x, cell.y), static_cast<int32_t>(key));
    }
}

TEST(MapPosKeyTest, FloatCellsTruncateTowardZeroAndRejectWhatHasNoIntegerForm) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        MapVector2 cell;
        std::optional<int32_t> key;
    };
    // The limits aren't symmetric: -2147483648 is the lowest 32-bit value and has a key, while
    // 2147483648 is one past the highest and has none.
    const Case cases[] = {
        {{3, 7}, MapPosKey(3, 7)},
        {{3.9f, -2.9f}, MapPosKey(3, -2)},
        {{-0.5f, 0.5f}, MapPosKey(0, 0)},
        {{-2147483648.0f, 0}, MapPosKey(std::numeric_limits<int32_t>::min(), 0)},
        {{2147483648.0f, 0}, std::nullopt},
        {{0, -3e9f}, std::nullopt},
        {{nan, 0}, std::nullopt},
        {{0, nan}, std::nullopt},
        {{inf, 0}, std::nullopt},
        {{0, -inf}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(MapPosKeyOf(c.cell), c.key) << c.cell.x << "," << c.cell.y;

    // Only cell (0, 0) is in the table. (0.7, -0.7) truncates to it and counts as walkable,
    // whereas a cell without a key, or a null table, gives false.
    WalkableTable table{{MapPosKey(0, 0), 1}};
    EXPECT_TRUE(TilePathFinder::IsWalkableIn(&table, {0.7f, -0.7f}));
    EXPECT_FALSE(TilePathFinder::IsWalkableIn(&table, {nan, 0}));
    EXPECT_FALSE(TilePathFinder::IsWalkableIn(nullptr, {0, 0}));
}

}  // namespace
}  // namespace BX::Map
