#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "tests/presentation/ui/ScrollListFixture.h"

using BX::UI::InfiniteScroll;
using BX::UI::InfiniteVerticalScroll;
using MovePos = BX::UI::InfiniteScroll::MovePosType;

namespace {

class ScrollToCellTest : public scrolltest::ScrollWorld {
protected:
    // How far the list has scrolled from index 0 at the top: the content's position plus
    // the rows handed back above it.
    static float Scrolled(InfiniteScroll* list) {
        return list->content->anchoredPosition().y + 100.0f * static_cast<float>(list->itemTypeStart);
    }
    ui::Bounds Cell(InfiniteScroll* list, int index) {
        return CellBox(list, static_cast<size_t>(index - list->itemTypeStart));
    }
};

TEST_F(ScrollToCellTest, MovesAtItsSpeedUntilTheCellIsHeldThenLandsExactly) {
    InfiniteVerticalScroll* list = MakeList(100);
    list->RefillCells(0);
    list->SrollToCell(50, 1000, MovePos::Top);
    const float dt = 1.0f / 30;
    float before = Scrolled(list);
    int frames = 0;
    while (frames < 400) {
        Frames(1, dt);
        ++frames;
        const float moved = Scrolled(list) - before;
        before = Scrolled(list);
        if (moved < dt * 1000 - 0.01f) break;  // the last step
        EXPECT_NEAR(moved, dt * 1000, 0.01f) << "frame " << frames;
    }
    ASSERT_TRUE(list->itemTypeStart <= 50 && 50 < list->itemTypeEnd);
    EXPECT_NEAR(Cell(list, 50).max().y, 225, 1e-3f) << "top edges meet";
    EXPECT_NEAR(frames, 150, 1) << "5000 units at 1000 per second (the last may be a sliver)";
    Frames(5, dt);
    EXPECT_NEAR(Cell(list, 50).max().y, 225, 1e-3f) << "and it stays";
}

TEST_F(ScrollToCellTest, DownMeetsTheBottomEdgesAndTheEndOfTheListStopsIt) {
    InfiniteVerticalScroll* list = MakeList(100);
    list->RefillCells(0);
    list->SrollToCell(20, 2000, MovePos::Down);
    Frames(120);
    EXPECT_NEAR(Cell(list, 20).min().y, -225, 1e-3f);
    list->SrollToCell(99, 5000, MovePos::Top);
    Frames(120);
    EXPECT_EQ(list->itemTypeEnd, 100);
    EXPECT_GE(Cell(list, 99).min().y, -225.0f - 1e-3f) << "the last cell shows entirely, and no further";
    list->SrollToCell(0, 5000, MovePos::Top);
    Frames(200);
    EXPECT_EQ(list->itemTypeStart, 0);
    EXPECT_NEAR(Cell(list, 0).max().y, 225, 1e-3f);
}

TEST_F(ScrollToCellTest, ABadIndexOrSpeedDoesNothingAndAnEndlessListTakesAnyIndex) {
    InfiniteVerticalScroll* list = MakeList(100);
    list->RefillCells(0);
    for (auto [index, speed] : {std::pair{100, 1000.0f}, {-1, 1000.0f}, {10, 0.0f}, {10, -5.0f}}) {
        list->SrollToCell(index, speed, MovePos::Top);
        Frames(3);
        EXPECT_EQ(list->content->anchoredPosition().y, 0) << index << " at " << speed;
    }
    list->totalCount = -1;
    list->SrollToCell(250, 10000, MovePos::Top);
    Frames(120);
    EXPECT_NEAR(Cell(list, 250).max().y, 225, 1e-3f);
}

TEST_F(ScrollToCellTest, APausedClockMovesNothing) {
    InfiniteVerticalScroll* list = MakeList(100);
    list->RefillCells(0);
    engine::Time::SetTimeScale(0);
    list->SrollToCell(30, 1000, MovePos::Top);
    Frames(10);
    EXPECT_EQ(list->content->anchoredPosition().y, 0);
    engine::Time::SetTimeScale(1);
    Frames(200);
    EXPECT_NEAR(Cell(list, 30).max().y, 225, 1e-3f);
}

// The mend (the first test proves it): the moves recycle, so an endless list that never
// springs back reaches its cell.
TEST_F(ScrollToCellTest, AnEndlessListReachesItsCell) {
    InfiniteVerticalScroll* list = MakeList(-1);
    list->movementType = ui::ScrollRect::MovementType::Unrestricted;
    list->RefillCells(0);
    list->SrollToCell(50, 1000, MovePos::Top);
    Frames(300);
    ASSERT_GE(50, list->itemTypeStart);
    ASSERT_LT(50, list->itemTypeEnd);
    EXPECT_NEAR(Cell(list, 50).max().y, 225, 1e-3f) << "its top edge meets the view's";
    EXPECT_LE(list->content->transform().childCount(), 8u);
}

TEST_F(ScrollToCellTest, ItStopsWhenNoCellCanComeIn) {
    InfiniteVerticalScroll* list = MakeList(-1);
    list->movementType = ui::ScrollRect::MovementType::Unrestricted;
    list->templateSource = std::make_shared<scrolltest::FailingSource>(20);
    list->RefillCells(0);
    list->SrollToCell(50, 1000, MovePos::Top);
    Frames(120);
    const float stopped = list->content->anchoredPosition().y;
    EXPECT_EQ(list->itemTypeEnd, 20);
    Frames(30);
    EXPECT_EQ(list->content->anchoredPosition().y, stopped) << "the routine ended instead of moving on forever";
}

TEST_F(ScrollToCellTest, ItWaitsWhileTheListIsDragged) {
    InfiniteVerticalScroll* list = MakeList(100);
    list->RefillCells(0);
    list->SrollToCell(40, 1000, MovePos::Top);
    events->PointerDown(0, {540, 960});
    events->PointerMove(0, {540, 975});
    const float held = list->content->anchoredPosition().y;
    Frames(10);
    EXPECT_EQ(list->content->anchoredPosition().y, held);
    events->PointerUp(0, {540, 975});
    Frames(200);
    EXPECT_NEAR(Cell(list, 40).max().y, 225, 1e-3f);
}

}  // namespace

namespace {

// Steps far longer than the view and its margins: each frame's recycling must trim the
// side it leaves, not only fill the side it enters.
TEST_F(ScrollToCellTest, FastMovesKeepOnlyTheCellsInViewAndTheMargin) {
    struct Case {
        const char* name;
        bool fling;
    } cases[] = {{"scroll to cell", false}, {"fling", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InfiniteVerticalScroll* list = MakeList(1000);
        list->RefillCells(0);
        if (c.fling) {
            list->decelerationRate = 1;  // keeps its speed
            list->SetVelocity({0, 30000});
        } else {
            list->SrollToCell(900, 30000, MovePos::Top);
        }
        size_t most = 0;
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            most = std::max(most, list->content->transform().childCount());
        }
        EXPECT_GT(list->itemTypeStart, 500) << "it went far";
        // 450 in view, at most 1.5 cells of margin on each side, a row partly in.
        EXPECT_LE(most, 9u);
        EXPECT_EQ(static_cast<int>(list->content->transform().childCount()), list->itemTypeEnd - list->itemTypeStart);
        // A step of 1000 takes its ten cells before the ones it left go back.
        EXPECT_LE(list->counters().made, 20);
        engine::DestroyImmediate(view);
    }
}

// Frames far longer than the list's view (half a second and two at 60000 a second, a
// frame that stalls): the move recycles on its way, so no more cells are made than the
// view and its margins hold, and the list ends where frames of any length take it.
TEST_F(ScrollToCellTest, LongFramesMakeNoMoreCellsThanTheViewHolds) {
    for (const float dt : {0.5f, 2.0f}) {
        for (const bool fling : {false, true}) {
            SCOPED_TRACE(std::string(fling ? "fling" : "scroll to cell") + ", frames of " + std::to_string(dt) + " s");
            InfiniteVerticalScroll* list = MakeList(1000);
            list->RefillCells(0);
            if (fling) {
                list->decelerationRate = 1;
                list->SetVelocity({0, 60000});
            } else {
                list->SrollToCell(999, 60000, MovePos::Down);
            }
            size_t most = 0;
            for (int i = 0; i < 8; ++i) {
                Frames(1, dt);
                most = std::max(most, list->content->transform().childCount());
            }
            EXPECT_LE(most, 9u);
            EXPECT_LE(list->counters().made, static_cast<int64_t>(most) + 1) << "made no more than it held";
            EXPECT_EQ(static_cast<int>(list->content->transform().childCount()), list->itemTypeEnd - list->itemTypeStart);
            if (!fling) {
                EXPECT_EQ(list->itemTypeEnd, 1000);
                EXPECT_NEAR(Cell(list, 999).min().y, -225, 1e-3f) << "the bottom edges meet";
                list->SrollToCell(0, 60000, MovePos::Top);
                Frames(8, dt);
                EXPECT_EQ(list->itemTypeStart, 0);
                EXPECT_NEAR(Cell(list, 0).max().y, 225, 1e-3f);
                EXPECT_LE(list->counters().made, 10);
            }
            engine::DestroyImmediate(view);
        }
    }
}

}  // namespace
