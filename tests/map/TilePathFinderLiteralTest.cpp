// The fast search must give exactly the paths (and the null results) of the plain
// list-based search on random grids.
#include <gtest/gtest.h>

#include <random>

#include "map/TilePathFinder.h"
#include "tests/map/GridFixture.h"
#include "tests/map/LiteralTilePathFinder.h"

namespace BX::Map {
namespace {

struct RandomCase {
    uint32_t seed;
    int32_t size;
    double density;
    bool mixedBlockers;  // false: blockers are absent keys only
    int32_t originX;
    int32_t originY;
};

std::ostream& operator<<(std::ostream& os, const RandomCase& c) {
    return os << "seed" << c.seed << "_size" << c.size << "_density" << c.density << (c.mixedBlockers ? "_zero" : "_absent");
}

class TilePathFinderLiteralTest : public ::testing::TestWithParam<RandomCase> {};

MapVector2 RandomCell(std::mt19937& rng, const RandomCase& c) {
    // A margin of one cell outside the grid gives starts and ends on absent keys too.
    std::uniform_int_distribution<int32_t> d(-1, c.size);
    return MapVector2{static_cast<float>(c.originX + d(rng)), static_cast<float>(c.originY + d(rng))};
}

TEST_P(TilePathFinderLiteralTest, FastSearchMatchesListSearch) {
    const RandomCase c = GetParam();
    std::mt19937 rng(c.seed);
    auto table = Testing::MakeRandomGrid(rng, c.size, c.density, c.mixedBlockers, c.originX, c.originY);
    Testing::LiteralTilePathFinder literal;
    TilePathFinder fast;
    int found = 0;
    for (int q = 0; q < 12; ++q) {
        const MapVector2 start = RandomCell(rng, c);
        const MapVector2 end = RandomCell(rng, c);
        const auto expected = literal.GetPath(*table, start, end);
        const auto actual = fast.GetPath(table, start, end);
        ASSERT_EQ(expected.has_value(), actual.has_value()) << "query " << q;
        if (expected) {
            ASSERT_EQ(*expected, *actual) << "query " << q;
            ++found;
        }
    }
    for (int q = 0; q < 6; ++q) {
        const MapVector2 start = RandomCell(rng, c);
        const MapVector2 furniture = RandomCell(rng, c);
        const MapVector2 size{static_cast<float>(1 + rng() % 3), static_cast<float>(1 + rng() % 3)};
        const auto expected = literal.FindPathFromTileToFurniture(*table, start, furniture, size);
        const auto actual = fast.FindPathFromTileToFurniture(table, start, furniture, size);
        ASSERT_EQ(expected.has_value(), actual.has_value()) << "furniture query " << q;
        if (expected) {
            ASSERT_EQ(*expected, *actual) << "furniture query " << q;
        }
    }
    // Dense grids may cut most queries off; open ones must find most paths.
    if (c.density <= 0.15) {
        EXPECT_GT(found, 0);
    }
}

std::vector<RandomCase> Cases() {
    std::vector<RandomCase> cases;
    const int32_t sizes[] = {3, 6, 12, 20, 32};
    const double densities[] = {0.1, 0.25, 0.4};
    uint32_t seed = 1;
    for (int32_t size : sizes)
        for (double density : densities)
            for (bool mixed : {false, true}) {
                // Some grids away from the origin, in negative coordinates too.
                const int32_t ox = (seed % 3 == 0) ? -size / 2 : (seed % 3 == 1 ? 0 : 40000);
                const int32_t oy = (seed % 4 == 0) ? -size - 5 : 0;
                cases.push_back({seed++, size, density, mixed, ox, oy});
            }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(RandomGrids, TilePathFinderLiteralTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RandomCase>& info) {
                             std::ostringstream os;
                             os << info.param;
                             std::string s = os.str();
                             for (char& ch : s)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return s;
                         });

}  // namespace
}  // namespace BX::Map

namespace BX::Map {
namespace {

// Long thin regions, far longer than the search's cell table is wide, with side pockets.
TEST(TilePathFinderLiteralShapeTest, LongCorridorsMatchListSearch) {
    std::mt19937 rng(77);
    for (int horizontal : {1, 0}) {
        auto table = std::make_shared<WalkableTable>();
        for (int i = 0; i < 400; ++i)
            for (int j = 0; j < 3; ++j) {
                const bool blocked = j == 1 && rng() % 5 == 0;
                const int x = horizontal ? i - 200 : j;
                const int y = horizontal ? j : i - 200;
                (*table)[MapPosKey(x, y)] = blocked ? 0 : 1;
            }
        Testing::LiteralTilePathFinder literal;
        TilePathFinder fast;
        const MapVector2 ends[][2] = {{{-200, 0}, {199, 2}}, {{0, -200}, {2, 199}}, {{0, 0}, {-150, 1}}};
        for (const auto& q : ends) {
            const MapVector2 a = horizontal ? q[0] : MapVector2{q[0].y, q[0].x};
            const MapVector2 b = horizontal ? q[1] : MapVector2{q[1].y, q[1].x};
            EXPECT_EQ(literal.GetPath(*table, a, b), fast.GetPath(table, a, b));
        }
    }
}

// Regions spanning many of the search's cell pages in every direction from the start,
// negative offsets included, with searches reaching and flooding them.
TEST(TilePathFinderLiteralShapeTest, WideGridsAcrossCellPagesMatchListSearch) {
    std::mt19937 rng(9);
    const auto table = Testing::MakeRandomGrid(rng, 80, 0.15, true, -41, -37);
    Testing::LiteralTilePathFinder literal;
    TilePathFinder fast;
    const MapVector2 queries[][2] = {{{0, 0}, {38, 42}}, {{0, 0}, {-41, -37}}, {{-40, 41}, {37, -36}}, {{5, -30}, {-35, 40}}};
    for (const auto& q : queries) {
        EXPECT_EQ(literal.GetPath(*table, q[0], q[1]), fast.GetPath(table, q[0], q[1]));
        EXPECT_EQ(literal.FindPathFromTileToFurniture(*table, q[0], q[1], {2, 3}),
                  fast.FindPathFromTileToFurniture(table, q[0], q[1], {2, 3}));
    }
    // A goal walled in: both flood the start's whole region and give nothing.
    auto walled = std::make_shared<WalkableTable>(*table);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) (*walled)[MapPosKey(20 + dx, 20 + dy)] = (dx || dy) ? 0 : 1;
    EXPECT_EQ(literal.GetPath(*walled, {-30, -30}, {20, 20}), std::nullopt);
    EXPECT_EQ(fast.GetPath(walled, {-30, -30}, {20, 20}), std::nullopt);
}

}  // namespace
}  // namespace BX::Map
