// The free-rectangle packer the sheets and the skeleton atlas share.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "presentation/skeleton/BxAtlasPage.h"
#include "presentation/spritesheets/RectanglePacker.h"

using BX::SpritePacker::IntRectangle;
using BX::SpritePacker::RectanglePacker;

namespace {

using Box = std::tuple<int, int, int, int>;

template <class R>
Box BoxOf(const R& r) {
    return {r.x, r.y, r.width, r.height};
}

template <class P>
std::vector<Box> FreeList(const P& p) {
    std::vector<Box> out;
    for (const auto& f : p.freeAreas()) out.push_back(BoxOf(f));
    return out;
}

}  // namespace

TEST(RectanglePacker, PlacesTheFirstTextureAtTheCornerAndSplitsTheSheetAroundItsPadding) {
    RectanglePacker p(2048, 2048, 4);
    auto first = p.AddRectangle(100, 50);
    ASSERT_TRUE(first);
    EXPECT_EQ(BoxOf(*first), Box(0, 0, 100, 50));
    EXPECT_EQ(first->right, 100);
    EXPECT_EQ(first->bottom, 50);
    EXPECT_EQ(FreeList(p), (std::vector<Box>{{0, 54, 2048, 1994}, {104, 0, 1944, 2048}}));
    EXPECT_EQ(p.packedWidth(), 100);
    EXPECT_EQ(p.packedHeight(), 50);
    const engine::Rect uv = first->Normalize(2048, 2048);
    EXPECT_EQ(uv.width, 0.048828125f);
    EXPECT_EQ(uv.height, 0.0244140625f);
    auto second = p.AddRectangle(100, 50);
    ASSERT_TRUE(second);
    EXPECT_EQ(BoxOf(*second), Box(0, 54, 100, 50)) << "the area with the smaller x wins, whatever its y";
    EXPECT_EQ(p.rectangleCount(), 2);
}

TEST(RectanglePacker, ASheetSizedTextureFitsAnEmptySheetAndThenNothingDoes) {
    RectanglePacker p(2048, 2048, 4);
    auto whole = p.AddRectangle(2048, 2048);
    ASSERT_TRUE(whole);
    EXPECT_EQ(BoxOf(*whole), Box(0, 0, 2048, 2048));
    EXPECT_TRUE(p.freeAreas().empty());
    EXPECT_FALSE(p.AddRectangle(1, 1));
    EXPECT_FALSE(RectanglePacker(2048, 2048, 4).AddRectangle(2049, 1));
}

TEST(RectanglePacker, AmongAreasOfTheSameXTheOneLaterInTheListWins) {
    // Two recycled areas at x = 0, in the order they were recycled; a bigger x = 0 area
    // lies earlier in the list. The request fits all three without fitting one exactly.
    for (bool aFirst : {true, false}) {
        RectanglePacker p(2048, 2048, 4);
        auto a = p.AddRectangle(100, 50);
        auto b = p.AddRectangle(100, 50);
        p.RecyclingRectangle(aFirst ? *a : *b);
        p.RecyclingRectangle(aFirst ? *b : *a);
        ASSERT_EQ(std::get<0>(FreeList(p).front()), 0);
        auto c = p.AddRectangle(50, 20);
        ASSERT_TRUE(c);
        EXPECT_EQ(BoxOf(*c), aFirst ? Box(0, 54, 50, 20) : Box(0, 0, 50, 20)) << "recycled a first: " << aFirst;
    }
}

TEST(RectanglePacker, AnExactFitEndsTheSearchEvenBeforeAnAreaWithASmallerX) {
    RectanglePacker p(2048, 2048, 4);
    p.AddRectangle(100, 1000);                  // (0, 0)
    auto tall = p.AddRectangle(50, 1100);       // too tall below it: (104, 0)
    ASSERT_EQ(BoxOf(*tall), Box(104, 0, 50, 1100));
    p.RecyclingRectangle(*tall);                // (104, 0, 54, 1104) at the end of the list
    const auto areas = FreeList(p);
    ASSERT_EQ(areas.back(), Box(104, 0, 54, 1104));
    ASSERT_EQ(areas.front(), Box(0, 1104, 2048, 944)) << "an area with x = 0 that fits lies earlier";
    auto exact = p.AddRectangle(50, 60);        // 54 wide with its padding: the recycled area's width
    ASSERT_TRUE(exact);
    EXPECT_EQ(BoxOf(*exact), Box(104, 0, 50, 60));
}

TEST(RectanglePacker, RecyclingGivesBackOnlyPlacedRectanglesGrownByThePadding) {
    RectanglePacker p(256, 256, 4);
    auto a = p.AddRectangle(10, 20);
    const size_t before = p.freeAreas().size();
    IntRectangle stranger{1, 1, 10, 20, 11, 21, 0};
    p.RecyclingRectangle(stranger);
    EXPECT_EQ(p.freeAreas().size(), before);
    std::vector<IntRectangle> list{*a};
    p.RecyclingRectangles(&list);
    p.RecyclingRectangles(nullptr);
    EXPECT_EQ(p.rectangleCount(), 0);
    const IntRectangle& back = p.freeAreas().back();
    EXPECT_EQ(BoxOf(back), Box(0, 0, 14, 24));
    EXPECT_EQ(back.right, 14);
    EXPECT_EQ(back.bottom, 24);
    EXPECT_EQ(p.packedWidth(), 10) << "recycling never lowers the used extent";
}

TEST(RectanglePacker, ResetPoolsEverythingAndPlacementsReuseThePools) {
    RectanglePacker p(512, 512, 4);
    for (int i = 0; i < 20; ++i) p.AddRectangle(30 + i, 17 + i);
    p.Reset(512, 512, 2);
    EXPECT_EQ(p.rectangleCount(), 0);
    EXPECT_EQ(FreeList(p), (std::vector<Box>{{0, 0, 512, 512}}));
    EXPECT_EQ(p.padding(), 2);
    EXPECT_EQ(p.packedWidth(), 0);
    const size_t pooled = p.rectanglePoolSize();
    EXPECT_GT(pooled, 20u);
    EXPECT_EQ(p.sizePoolSize(), 1u) << "one size record, taken and given back by every placement";
    p.AddRectangle(5, 5);
    EXPECT_LT(p.rectanglePoolSize(), pooled);

    IntRectangle into{0, 0, 0, 0, 77, 88, 0};
    p.GetRectangle(0, into);
    EXPECT_EQ(BoxOf(into), Box(0, 0, 5, 5));
    EXPECT_EQ(into.right, 77) << "right and bottom are not updated";
    EXPECT_EQ(p.GetRectangleId(0), 0);
}

TEST(RectanglePacker, TheTouchSlackDecidesWhetherAnAreaTouchingThePaddedRectangleIsSplit) {
    // Unpadded 100 x 100: after a 40 x 40 at (0, 0) and one at (0, 40), the area right
    // of them starts exactly at x = 40. The sheets (slack 1) split it again, which lets
    // the filter drop the part of the split that lies inside it; the atlas page (slack 0)
    // leaves it alone and keeps that part as a free area of its own.
    RectanglePacker sheet(100, 100, 0);
    BX::Skeleton::PagePacker page(100, 100, 0);
    sheet.AddRectangle(40, 40);
    page.PackRectangle(40, 40);
    sheet.AddRectangle(40, 40);
    page.PackRectangle(40, 40);
    EXPECT_EQ(FreeList(sheet), (std::vector<Box>{{0, 80, 100, 20}, {40, 0, 60, 100}}));
    EXPECT_EQ(FreeList(page), (std::vector<Box>{{40, 0, 60, 100}, {0, 80, 100, 20}, {40, 40, 60, 60}}));
}
