// The grid-benchmark map loader and path check used by the map benchmarks.
#include <gtest/gtest.h>

#include <sstream>

#include "bench/GridBenchmarkMap.h"

namespace BX::Map::Bench {
namespace {

// Row 0 is the first line after "map", so y grows downwards here.
TEST(GridBenchmarkMapTest, ParsesMapsAndScenarios) {
    std::istringstream mapText("type octile\nheight 3\nwidth 4\nmap\n.G@.\n..T.\r\n@...\n");
    const auto m = ParseGridMap(mapText);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->width, 4);
    EXPECT_EQ(m->height, 3);
    EXPECT_TRUE(m->Passable(1, 0));   // 'G'
    EXPECT_FALSE(m->Passable(2, 0));  // '@'
    EXPECT_FALSE(m->Passable(2, 1));  // 'T'
    EXPECT_TRUE(m->Passable(3, 1));   // CR stripped
    // Column 4 lies just outside a width of 4 and counts as blocked.
    EXPECT_FALSE(m->Passable(4, 0));
    // Twelve cells less the two '@' and the 'T'.
    EXPECT_EQ(m->ToWalkableTable()->size(), 9u);

    // The second row has two cells where the header promises three, so the whole map is refused.
    std::istringstream bad("type octile\nheight 2\nwidth 3\nmap\n...\n..\n");
    EXPECT_FALSE(ParseGridMap(bad));
    std::istringstream notOctile("type tile\nheight 1\nwidth 1\nmap\n.\n");
    EXPECT_FALSE(ParseGridMap(notOctile));

    std::istringstream scen("version 1\n0\tm.map\t4\t3\t0\t0\t3\t2\t3.82842712\n2\tm.map\t4\t3\t1\t1\t0\t1\t1\n");
    const auto scenarios = ParseScenarios(scen);
    ASSERT_EQ(scenarios.size(), 2u);
    EXPECT_EQ(scenarios[0].goalX, 3);
    EXPECT_EQ(scenarios[0].goalY, 2);
    EXPECT_DOUBLE_EQ(scenarios[0].optimal, 3.82842712);
    EXPECT_EQ(scenarios[1].bucket, 2);
}

// A path counts only if it joins the given start and goal in single steps over free cells, and a
// diagonal must not touch a blocked corner.
TEST(GridBenchmarkMapTest, ValidatesPathsAndMeasuresThem) {
    std::istringstream mapText("type octile\nheight 3\nwidth 3\nmap\n...\n.@.\n...\n");
    const GridMap m = *ParseGridMap(mapText);
    const TilePath around{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}};
    EXPECT_DOUBLE_EQ(*ValidatedLength(m, around, 0, 0, 2, 2), 4.0);
    EXPECT_FALSE(ValidatedLength(m, TilePath{{0, 0}, {1, 1}, {2, 2}}, 0, 0, 2, 2));      // through the wall
    // Both ends are free, but the diagonal passes the blocked centre (1, 1).
    EXPECT_FALSE(ValidatedLength(m, TilePath{{1, 0}, {2, 1}}, 1, 0, 2, 1));              // cuts the corner
    EXPECT_FALSE(ValidatedLength(m, TilePath{{0, 0}, {2, 0}}, 0, 0, 2, 0));              // a jump
    EXPECT_FALSE(ValidatedLength(m, around, 0, 0, 2, 1));                                // wrong goal
    const std::vector<double> dist = OctileDistances(m, 0, 0);
    // Cells are indexed as y * width + x. Cutting corners would give 1 + 1.41 + 1, about 3.41, so
    // 4 shows that the rule is kept.
    EXPECT_DOUBLE_EQ(dist[2 * 3 + 2], 4.0);  // no corner cutting round the wall
    // The blocked centre has no distance and is marked with -1.
    EXPECT_DOUBLE_EQ(dist[1 * 3 + 1], -1.0);
}

}  // namespace
}  // namespace BX::Map::Bench
