#include <gtest/gtest.h>

#include <vector>

#include "tutorial/mask/MaskGeometry.h"

using namespace BX::FTUE::MaskGeometry;
using engine::Vector2;
using engine::Vector3;

namespace {
// The rectangles of a vertex list made of AddRectangle pieces, as (lb, rt).
std::vector<Corners> Rectangles(const std::vector<Vector3>& p) {
    std::vector<Corners> out;
    for (size_t i = 0; i + 3 < p.size(); i += 4) out.push_back({{p[i].x, p[i].y}, {p[i + 2].x, p[i + 2].y}});
    return out;
}
}  // namespace

// A full-screen mask of 1080 x 1920 with a centred pivot: local rect (-540, -960)-(540, 960).
TEST(MaskGeometry, GoldenBandsAroundAHole) {
    Corners own = OwnArea({-540, -960}, {540, 960});
    EXPECT_EQ(own, (Corners{{-550, -970}, {550, 970}}));
    std::vector<Vector3> positions;
    std::vector<int> indices;
    AddBands(positions, indices, own, {{-440, -760}, {-240, -660}});
    ASSERT_EQ(positions.size(), 16u);
    ASSERT_EQ(indices.size(), 24u);
    EXPECT_EQ(Rectangles(positions), (std::vector<Corners>{{{-550, -970}, {-440, 970}},    // left
                                                           {{-240, -970}, {550, 970}},     // right
                                                           {{-440, -660}, {-240, 970}},    // top
                                                           {{-440, -970}, {-240, -760}}})); // bottom
    EXPECT_EQ(std::vector<Vector3>(positions.begin(), positions.begin() + 4),
              (std::vector<Vector3>{{-550, -970, 0}, {-550, 970, 0}, {-440, 970, 0}, {-440, -970, 0}}));
    EXPECT_EQ(std::vector<int>(indices.begin() + 18, indices.end()), (std::vector<int>{12, 13, 14, 14, 15, 12}));
}

TEST(MaskGeometry, BandsOnlyWhereTheyHaveRoom) {
    Corners own{{-550, -970}, {550, 970}};
    std::vector<Vector3> p;
    std::vector<int> i;
    // A zero hole at the own area's lower-left screen corner: left and right bands dim it all.
    AddBands(p, i, own, {{-540, -960}, {-540, -960}});
    EXPECT_EQ(Rectangles(p), (std::vector<Corners>{{{-550, -970}, {-540, 970}}, {{-540, -970}, {550, 970}}}));

    // A hole reaching past the own area on the left drops the left band; top and bottom
    // still span the hole's width.
    p.clear();
    i.clear();
    AddBands(p, i, own, {{-600, -100}, {0, 100}});
    EXPECT_EQ(Rectangles(p), (std::vector<Corners>{{{0, -970}, {550, 970}}, {{-600, 100}, {0, 970}}, {{-600, -970}, {0, -100}}}));
}

TEST(MaskGeometry, ScalingAboutTheCentre) {
    Corners c = ScaleAboutCentre({{100, 200}, {200, 240}}, 0.95f);
    EXPECT_FLOAT_EQ(c.rt.x - c.lb.x, 95);
    EXPECT_FLOAT_EQ(c.rt.y - c.lb.y, 38);
    EXPECT_FLOAT_EQ((c.lb.x + c.rt.x) / 2, 150);
    EXPECT_FLOAT_EQ((c.lb.y + c.rt.y) / 2, 220);
    EXPECT_EQ(ScaleAboutCentre({{100, 200}, {300, 300}}, 1), (Corners{{100, 200}, {300, 300}}));
}

TEST(MaskGeometry, DiamondAndItsCorners) {
    DiamondPoints d = DiamondThrough({{0, 0}, {40, 20}});
    EXPECT_EQ(d.top, (Vector2{20, 20}));
    EXPECT_EQ(d.right, (Vector2{40, 10}));
    EXPECT_EQ(d.bottom, (Vector2{20, 0}));
    EXPECT_EQ(d.left, (Vector2{0, 10}));
    EXPECT_EQ(BoxOf(d), (Corners{{0, 0}, {40, 20}}));
    std::vector<Vector3> p;
    std::vector<int> i{7};
    AddDiamondCorners(p, i, d);
    EXPECT_EQ(p, (std::vector<Vector3>{{20, 0, 0}, {0, 0, 0}, {0, 10, 0},      // bottom, lower-left, left
                                       {0, 10, 0}, {0, 20, 0}, {20, 20, 0},    // left, upper-left, top
                                       {20, 20, 0}, {40, 20, 0}, {40, 10, 0},  // top, upper-right, right
                                       {40, 10, 0}, {40, 0, 0}, {20, 0, 0}}));  // right, lower-right, bottom
    EXPECT_EQ(i, (std::vector<int>{7, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

// Projected minimum and maximum corners fold into one rectangle; a pair that projects
// crosswise is put back in order after each step.
TEST(MaskGeometry, ScreenRectangleOfProjectedBounds) {
    EXPECT_EQ(FoldProjectedBounds({}), Corners{});
    std::vector<Corners> one{{{300, 400}, {100, 200}}};
    EXPECT_EQ(FoldProjectedBounds(one), (Corners{{100, 200}, {300, 400}}));
    std::vector<Corners> two{{{10, 10}, {50, 30}}, {{40, 5}, {80, 20}}};
    EXPECT_EQ(FoldProjectedBounds(two), (Corners{{10, 5}, {80, 30}}));
}
