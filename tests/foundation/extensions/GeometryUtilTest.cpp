/*
 * Checks three planar tests that matter for hit detection: the signed cross product, whether two
 * points lie on the same side of a line, and whether a point lies in a triangle. Points exactly on
 * a line or edge count as inside or same side.
 */
#include "foundation/extensions/GeometryUtil.h"

#include <gtest/gtest.h>

using BX::Util::GeometryUtil;
using V = engine::Vector2;

TEST(GeometryUtil, CrossIsTheZOfThePlanarCross) {
    EXPECT_FLOAT_EQ(GeometryUtil::Cross({1, 0}, {0, 1}), 1);
    EXPECT_FLOAT_EQ(GeometryUtil::Cross({0, 1}, {1, 0}), -1);
    // Parallel vectors: 2 * 6 - 3 * 4 = 0.
    EXPECT_FLOAT_EQ(GeometryUtil::Cross({2, 3}, {4, 6}), 0);
}

TEST(GeometryUtil, SameSideTable) {
    // The line runs along the x axis, so the side of a point is simply the sign of its y.
    const V a{0, 0}, b{4, 0};
    const struct {
        V p1, p2;
        bool same;
    } cases[] = {
        {{1, 1}, {3, 2}, true},
        {{1, -1}, {3, -2}, true},
        {{1, 1}, {1, -1}, false},
        {{1, 0}, {1, -1}, true},   // p1 on the line
        {{9, 0}, {-3, 0}, true},   // both on the line, beyond the segment
        {{1, 1e-6f}, {1, -1e-6f}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GeometryUtil::SameSide(a, b, c.p1, c.p2), c.same) << c.p1.x << "," << c.p1.y;
    }
}

TEST(GeometryUtil, PointInTriangleIncludesEdgesAndCorners) {
    // The slanted edge is x + y = 4: {2, 2} lies on it and counts as inside, {3, 3} with a sum of
    // 6 is outside.
    const V a{0, 0}, b{4, 0}, c{0, 4};
    const struct {
        V p;
        bool inside;
    } cases[] = {
        {{1, 1}, true},
        {a, true}, {b, true}, {c, true},        // corners
        {{2, 0}, true}, {{0, 2}, true}, {{2, 2}, true},  // edges
        {{3, 3}, false},
        {{-1, 1}, false},
        {{1, -0.01f}, false},
        {{5, 0}, false},                        // on the line of an edge, outside the triangle
    };
    for (const auto& k : cases) {
        EXPECT_EQ(GeometryUtil::PointInTriangle(a, b, c, k.p), k.inside) << k.p.x << "," << k.p.y;
        // Reversed corners flip the sign of every cross product, which must not change the answer.
        EXPECT_EQ(GeometryUtil::PointInTriangle(c, b, a, k.p), k.inside) << "either winding";
    }
}
