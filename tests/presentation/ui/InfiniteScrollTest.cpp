/*
 * Drives a recycling list through fills, drags, glides and refreshes, and checks which cells it
 * holds, where they lie and what they were told. The list holds the items from itemTypeStart up to
 * but not including itemTypeEnd as children of its content, so the range and the child count must
 * agree. Moving the content adds cells on the side it uncovers and trims those farther past the
 * view than the threshold. Recording cells write their fills and returns to the shared messages,
 * which a test clears before the step it wants to see alone.
 */
#include "presentation/ui/InfiniteScroll.h"

#include <gtest/gtest.h>

#include "platform/engine/Canvas.h"
#include "platform/engine/Log.h"
#include "tests/presentation/ui/ScrollListFixture.h"

using BX::UI::InfiniteHorizontalScroll;
using BX::UI::InfiniteScroll;
using BX::UI::InfiniteVerticalScroll;
using engine::Vector2;
using scrolltest::messages;

namespace {

// The Part's list: 100 items, cells of 100 with no spacing, a view of 450 (top at 225,
// bottom at -225 in the view's space).
class InfiniteScrollTest : public scrolltest::ScrollWorld {
protected:
    // Both helpers need at least one held cell, as they measure the first and the last child.
    float ContentTop(InfiniteScroll* list) { return CellBox(list, 0).max().y; }
    float ContentBottom(InfiniteScroll* list) {
        return CellBox(list, list->content->transform().childCount() - 1).min().y;
    }
};

TEST_F(InfiniteScrollTest, RefillFromZeroFillsTheViewAndGrowsTheThreshold) {
    InfiniteVerticalScroll* list = MakeList(100);
    list->RefillCells(0);
    EXPECT_EQ(Held(list), Range(0, 5)) << "sizes reach 500 >= 450";
    EXPECT_EQ(list->itemTypeStart, 0);
    EXPECT_EQ(list->itemTypeEnd, 5);
    EXPECT_EQ(Content(list)->anchoredPosition().y, 0);
    EXPECT_FLOAT_EQ(list->threshold, 150) << "1.5 x the cell size";
    EXPECT_FLOAT_EQ(ContentTop(list), 225);
    EXPECT_EQ(messages, (std::vector<std::string>{"index 0", "index 1", "index 2", "index 3", "index 4"}));
}

// The content moves by d, so a cell is due when 450 + d passes 100 x itemTypeEnd, and a trim when
// d - 100 x itemTypeStart passes 150. At 60 index 5 comes in; at 160 index 6 comes in and 0 goes
// back; at 260 index 7 comes in and 1 goes back.
TEST_F(InfiniteScrollTest, DraggingUpAddsAtTheBottomAndTrimsTheTopOnlyPastTheThreshold) {
    InfiniteVerticalScroll* list = MakeList(100);
    list->RefillCells(0);
    messages.clear();
    events->PointerDown(0, {540, 960});
    events->PointerMove(0, {540, 970});  // the drag begins here
    int firstTrim = -1;
    for (int d = 10; d <= 300; d += 10) {
        events->PointerMove(0, {540, 970.0f + static_cast<float>(d)});
        if (d <= 150) {
            EXPECT_EQ(list->itemTypeStart, 0) << "no more than the threshold above the view at " << d;
        }
        if (list->itemTypeStart > 0 && firstTrim < 0) firstTrim = d;
        EXPECT_EQ(static_cast<int>(list->content->transform().childCount()), list->itemTypeEnd - list->itemTypeStart);
        EXPECT_LE(ContentBottom(list), -225.0f) << "the bottom stays covered at " << d;
    }
    events->PointerUp(0, {540, 1270});
    EXPECT_GT(firstTrim, 150);
    EXPECT_EQ(Held(list), Range(2, 8));
    EXPECT_EQ(messages, (std::vector<std::string>{"index 5", "index 6", "return 0", "index 7", "return 1"}));
    EXPECT_FLOAT_EQ(ContentTop(list), 325) << "the cells kept their places through the trims";
}

TEST_F(InfiniteScrollTest, RefillFromTheEndShowsTheLastItemsFlushWithTheBottom) {
    InfiniteVerticalScroll* list = MakeList(100);
    list->RefillCellsFromEnd(0);
    EXPECT_EQ(Held(list), Range(95, 100));
    EXPECT_FLOAT_EQ(Content(list)->anchoredPosition().y, 50) << "500 added, 450 needed";
    EXPECT_FLOAT_EQ(ContentBottom(list), -225);
}

TEST_F(InfiniteScrollTest, AReversedListStartsFromTheFarEnd) {
    InfiniteVerticalScroll* list = MakeList(100);
    list->reverseDirection = true;
    // Reversed, the two fills trade ends: this one counts back from item 100, and the fill from
    // the end begins at item 0.
    list->RefillCells(0);
    EXPECT_EQ(list->itemTypeStart, 95);
    EXPECT_EQ(list->itemTypeEnd, 100);
    list->RefillCellsFromEnd(0);
    EXPECT_EQ(Held(list), Range(0, 5));
}

TEST_F(InfiniteScrollTest, AGridAddsAndRemovesWholeRows) {
    InfiniteVerticalScroll* list = MakeList(100, 3);
    list->RefillCells(0);
    EXPECT_EQ(Held(list), Range(0, 15)) << "five rows of three";
    EXPECT_EQ(list->contentConstraintCount(), 3);
    // d only labels a failure. Start and end must both stay multiples of 3, since part of a row
    // added or removed at the top would shift the remaining cells into other columns.
    for (int d = 50; d <= 600; d += 50) {
        Drag({0, 50}, 1);
        EXPECT_EQ(list->itemTypeStart % 3, 0) << d;
        EXPECT_EQ(list->itemTypeEnd % 3, 0) << d;
    }
    EXPECT_GT(list->itemTypeStart, 0);
}

TEST_F(InfiniteScrollTest, AGridFilledFromInsideARowWarnsAndStillReachesItsFirstItem) {
    InfiniteVerticalScroll* list = MakeList(100, 3);
    engine::LogCapture log;
    // 4 % 3 = 1, so item 4 lands in the first column, where items 0, 3, 6 and so on belong.
    list->RefillCells(4);
    EXPECT_TRUE(log.Contains("Grid will become strange since we can't fill items in the first line"));
    EXPECT_EQ(list->itemTypeStart, 4);
    // Dragging down toward the start brings in the rest of the first row, then whole rows.
    for (int i = 0; i < 8 && list->itemTypeStart > 0; ++i) Drag({0, -50}, 1);
    EXPECT_EQ(list->itemTypeStart, 0) << "cells 0 to 3 come in";
    list->RefillCellsFromEnd(2);
    EXPECT_TRUE(log.Contains("Grid will become strange since we can't fill items in the last line"));
}

TEST_F(InfiniteScrollTest, AFlexibleGridIsReportedAndTakesItsCount) {
    InfiniteVerticalScroll* list = MakeList(10, 3);
    auto* grid = Content(list)->sceneObject()->GetComponent<ui::GridLayoutGroup>();
    // Changed before the count is first asked for, because the list works it out once and keeps
    // the answer.
    grid->constraint = ui::GridLayoutGroup::Constraint::Flexible;
    grid->constraintCount = 2;
    engine::LogCapture log;
    EXPECT_EQ(list->contentConstraintCount(), 2);
    EXPECT_TRUE(log.Contains("[InfiniteScroll] Flexible not supported yet"));
    EXPECT_EQ(list->contentConstraintCount(), 2);
    EXPECT_EQ(log.Count(), 1u) << "worked out once";
}

TEST_F(InfiniteScrollTest, AnEndlessListNeverRunsOutOfCells) {
    InfiniteVerticalScroll* list = MakeList(-1);
    list->RefillCells(0);
    EXPECT_EQ(Held(list), Range(0, 5));
    Drag({0, 3000}, 70);
    EXPECT_GT(list->itemTypeEnd, 33);
    EXPECT_LE(ContentBottom(list), -225.0f);
    EXPECT_LE(list->content->transform().childCount(), 8u) << "only the cells in view and the margin";
}

TEST_F(InfiniteScrollTest, GlidingPastTheEndOfAFiniteListKeepsItsFirstCells) {
    InfiniteVerticalScroll* list = MakeList(10);
    list->RefillCellsFromEnd(0);
    ASSERT_EQ(Held(list), Range(5, 10));
    // The fill leaves 50 above the view, and with item 9 already in, no cell can come in below.
    // Trimming at the top would now only shrink the list, so the first cells must stay however far
    // the glide carries them.
    list->SetVelocity({0, 3000});
    bool pastThreshold = false;
    for (int i = 0; i < 20 && list->velocity() != Vector2{}; ++i) {
        Frames(1);
        pastThreshold = pastThreshold || ContentTop(list) - 225 > list->threshold;
        EXPECT_EQ(list->itemTypeStart, 5) << "frame " << i;
    }
    EXPECT_TRUE(pastThreshold) << "the rule mattered: more than the threshold lay above the view";
}

TEST_F(InfiniteScrollTest, AnArraySourceSendsContentAndNoneSendsTheIndex) {
    InfiniteVerticalScroll* list = MakeList(3);
    list->SetObjectsToFill(std::vector<std::any>{std::string("a"), std::string("b"), std::string("c")});
    list->RefillCells(0);
    EXPECT_EQ(messages, (std::vector<std::string>{"content a", "content b", "content c"}));
    messages.clear();
    // Passing no content puts back the shared source that sends indices. The cells of the first
    // fill never got an index, so they report -1 as they go back, all three before any is filled
    // again.
    list->SetObjectsToFill(std::nullopt);
    EXPECT_EQ(list->dataSource, BX::UI::InfiniteScrollSendIndexSource::Instance());
    list->RefillCells(0);
    EXPECT_EQ(messages, (std::vector<std::string>{"return -1", "return -1", "return -1", "index 0", "index 1", "index 2"}));
}

// Mend: the array is read only inside its bounds.
TEST_F(InfiniteScrollTest, AnArrayShorterThanTheListSendsNothingPastItsEnd) {
    InfiniteVerticalScroll* list = MakeList(5);
    // Three entries against five items: cells 3 and 4 are still made and held, but get no content
    // and a log each.
    list->SetObjectsToFill(std::vector<std::any>{std::string("a"), std::string("b"), std::string("c")});
    engine::LogCapture log;
    list->RefillCells(0);
    EXPECT_EQ(messages, (std::vector<std::string>{"content a", "content b", "content c"}));
    EXPECT_EQ(Held(list).size(), 5u);
    EXPECT_TRUE(log.Contains("[InfiniteScroll] no content for index 3: objectsToFill holds 3"));
    EXPECT_TRUE(log.Contains("[InfiniteScroll] no content for index 4: objectsToFill holds 3"));
}

TEST_F(InfiniteScrollTest, ACellWithoutAReceiverIsReportedForItsDataButNotForItsReturn) {
    AddTemplate("UI/Templates/Bare.template", R"({"name": "Bare", "components": [
        {"type": "RectTransform", "sizeDelta": [400, 100]}, {"type": "LayoutElement", "preferredHeight": 100}]})");
    InfiniteVerticalScroll* list = MakeList(2);
    list->templateSource = std::make_shared<BX::UI::InfiniteScrollTemplateSource>("UI/Templates", "Bare.template", 0);
    engine::LogCapture log;
    list->RefillCells(0);
    EXPECT_TRUE(log.Contains("Message \"ScrollCellIndex\" to \"Bare\" has no receiver"));
    list->SetObjectsToFill(std::vector<std::any>{std::string("a"), std::string("b")});
    log.Clear();
    list->RefillCells(0);
    EXPECT_TRUE(log.Contains("Message \"ScrollCellContent\" to \"Bare\" has no receiver"));
    // The second fill handed the first Bare cells back, so returns did happen without a receiver
    // and stayed silent.
    EXPECT_FALSE(log.ContainsFragment("ScrollCellReturn"));
}

TEST_F(InfiniteScrollTest, RefreshGivesTheHeldCellsTheirDataAgainAndDropsWhatIsGone) {
    InfiniteVerticalScroll* list = MakeList(100);
    list->RefillCells(0);
    messages.clear();
    list->totalCount = 3;
    // Cells 0 to 2 get their index again without going back; 3 and 4 now lie past the count and
    // are returned.
    list->RefreshCells();
    EXPECT_EQ(Held(list), Range(0, 3));
    EXPECT_EQ(list->itemTypeEnd, 3);
    EXPECT_EQ(messages, (std::vector<std::string>{"index 0", "index 1", "index 2", "return 3", "return 4"}));
    messages.clear();
    list->totalCount = 100;
    list->RefreshCells();
    EXPECT_EQ(Held(list), Range(0, 5)) << "the gap below is filled again";
}

// Mend: a negative count is endless, so a refresh keeps the cells.
TEST_F(InfiniteScrollTest, RefreshKeepsTheCellsOfAnEndlessList) {
    // Taken as a limit, -1 would put every index past the end and drop all the cells.
    InfiniteVerticalScroll* list = MakeList(-1);
    list->RefillCells(10);
    // The held range alone could not tell kept cells from ones returned and filled again at the
    // same indices, so the number taken is compared too.
    const auto taken = list->counters().taken;
    list->RefreshCells();
    EXPECT_EQ(Held(list), Range(10, 15));
    EXPECT_EQ(list->counters().taken, taken) << "no cell was handed back and taken again";
}

TEST_F(InfiniteScrollTest, ClearHandsEveryCellBackLastFirst) {
    InfiniteVerticalScroll* list = MakeList(100);
    list->RefillCells(0);
    messages.clear();
    list->ClearCells();
    EXPECT_EQ(messages, (std::vector<std::string>{"return 4", "return 3", "return 2", "return 1", "return 0"}));
    EXPECT_EQ(list->totalCount, 0);
    EXPECT_EQ(list->itemTypeEnd, 0);
    EXPECT_EQ(list->content->transform().childCount(), 0u);
}

TEST_F(InfiniteScrollTest, FillsDoNothingOutsidePlayOrWithoutATemplateSource) {
    InfiniteVerticalScroll* list = MakeList(100);
    engine_.application().isPlaying = false;
    list->RefillCells(0);
    EXPECT_EQ(list->itemTypeEnd, 0);
    // Back in play, so that the missing template source is the sole reason for the second empty
    // fill.
    engine_.application().isPlaying = true;
    list->templateSource = nullptr;
    list->RefillCells(0);
    EXPECT_EQ(list->content->transform().childCount(), 0u);
}

TEST_F(InfiniteScrollTest, CountersTellCellsMadeFromCellsReused) {
    InfiniteVerticalScroll* list = MakeList(100);
    list->RefillCells(0);
    EXPECT_EQ(list->counters().made, 5);
    EXPECT_EQ(list->counters().reused, 0);
    Drag({0, 1500}, 60);
    const InfiniteScroll::CellCounters& c = list->counters();
    // A taken cell is either new or reused, and those taken but not returned are the ones held. A
    // drag of 1500 brings the end to about item 20, so with at most 8 made, the rest must be cells
    // that were handed back.
    EXPECT_EQ(c.taken, c.made + c.reused);
    EXPECT_EQ(c.taken - c.returned, static_cast<int64_t>(list->content->transform().childCount()));
    EXPECT_LE(c.made, 8) << "a handful of cells made";
    EXPECT_GE(c.reused, 10) << "the rest reused";
}

// ---- the scroll view's own formulas, on the list ----

TEST_F(InfiniteScrollTest, ADragPastTheTopIsDampedByTheRubberBand) {
    InfiniteVerticalScroll* list = MakeList(100);
    list->RefillCells(0);
    // The pointer stays down, since a release would let the list spring back.
    Drag({0, -100}, 10, false);  // pull the top of the list down by 100
    const float o = 100;         // how far it would go past the edge
    // For 100 past the edge of a view of 450: 100 x 0.55 / 450 is about 0.122, and (1 - 1 / 1.122)
    // x 450 is about 49, so the content follows by roughly half.
    const float rubber = (1 - 1 / (o * 0.55f / 450 + 1)) * 450;
    EXPECT_NEAR(Content(list)->anchoredPosition().y, -rubber, 1e-3f);
    events->PointerUp(0, {540, 850});
}

TEST_F(InfiniteScrollTest, AGlideLosesItsSpeedByTheDecelerationRate) {
    InfiniteVerticalScroll* list = MakeList(-1);
    list->RefillCells(0);
    list->SetVelocity({0, 1000});
    const float dt = 1.0f / 30;
    Frames(1, dt);
    // 0.135 is the share of speed left after one second, so a frame of 1/30 s keeps about 0.935 of
    // it: 1000 falls to about 935, then to about 875.
    const float v1 = 1000 * std::pow(0.135f, dt);
    EXPECT_NEAR(list->velocity().y, v1, 1e-2f);
    const int top = list->itemTypeStart;
    Frames(1, dt);
    EXPECT_NEAR(list->velocity().y, v1 * std::pow(0.135f, dt), 1e-2f);
    EXPECT_GE(list->itemTypeStart, top) << "the glide recycles as it goes";
    // 1000 x 0.135^t drops below 1 after about 3.45 s, some 104 frames, so 122 in all are enough.
    Frames(120, dt);
    EXPECT_EQ(list->velocity(), Vector2{}) << "stopped below 1 unit per second";
}

TEST_F(InfiniteScrollTest, TheWheelMovesTheAllowedAxisBySensitivity) {
    InfiniteVerticalScroll* list = MakeList(100);
    list->RefillCells(0);
    list->scrollSensitivity = 2;
    events->Scroll({540, 960}, {0, -15});  // y is negated: the content moves up
    EXPECT_FLOAT_EQ(Content(list)->anchoredPosition().y, 30);
    // The 20 wins over the 5 and is not negated: 20 x 2 adds 40 to the 30 already there.
    events->Scroll({540, 960}, {20, 5});  // one axis allowed: the larger component drives it
    EXPECT_FLOAT_EQ(Content(list)->anchoredPosition().y, 70);
}

TEST_F(InfiniteScrollTest, CellsFadeAsTheySlidePastTheTop) {
    AddTemplate("UI/Templates/Faded.template", R"({"name": "Faded", "components": [
        {"type": "RectTransform", "sizeDelta": [400, 100]}, {"type": "LayoutElement", "preferredHeight": 100},
        {"type": "CanvasGroup"}, {"type": "RecordingCell"}]})");
    InfiniteVerticalScroll* list = MakeList(100);
    list->templateSource = std::make_shared<BX::UI::InfiniteScrollTemplateSource>("UI/Templates", "Faded.template", 0);
    list->RefillCells(0);
    auto alpha = [&](size_t child) {
        return list->content->transform().GetChild(child)->sceneObject()->GetComponent<engine::CanvasGroup>()->alpha();
    };
    // Both drags together come to 90, below the threshold of 150, so cell 0 is not trimmed and
    // child 0 is the same cell in both checks.
    Drag({0, 30}, 3);
    EXPECT_FLOAT_EQ(alpha(0), 0.7f) << "|100 - 30| / 100";
    EXPECT_FLOAT_EQ(alpha(1), 1);
    Drag({0, 60}, 3);
    EXPECT_NEAR(alpha(0), 0.1f, 1e-5f);
}

// ---- mends ----

TEST_F(InfiniteScrollTest, AMissingTemplateOrAFailedTakeStopsTheAddWithALog) {
    InfiniteVerticalScroll* list = MakeList(100);
    list->templateSource = std::make_shared<BX::UI::InfiniteScrollTemplateSource>("UI/Templates", "Missing.template", 0);
    engine::LogCapture log;
    list->RefillCells(0);
    EXPECT_EQ(list->itemTypeEnd, 0);
    EXPECT_EQ(list->content->transform().childCount(), 0u);
    EXPECT_TRUE(log.Contains("[InfiniteScroll] the template \"UI/Templates/Missing.template\" gives no cell"));
    // This source gives three cells and then none: the fill must end at 300 of 450 instead of
    // asking on without end.
    list->templateSource = std::make_shared<scrolltest::FailingSource>(3);
    list->RefillCells(0);
    EXPECT_EQ(Held(list), Range(0, 3)) << "no null cell, and the range matches the cells";
    EXPECT_EQ(list->itemTypeEnd, 3);
}

TEST_F(InfiniteScrollTest, AHorizontalCellWithoutAPreferredWidthIsMeasuredByItsWidth) {
    AddTemplate("UI/Templates/Wide.template", R"({"name": "Wide", "components": [
        {"type": "RectTransform", "sizeDelta": [150, 400]}, {"type": "RecordingCell"}]})");
    auto* list = MakeList<InfiniteHorizontalScroll>(100);
    auto* row = Content(list)->sceneObject()->GetComponent<ui::HorizontalLayoutGroup>();
    // The row must leave its cells' width alone: the template has no LayoutElement, so its own 150
    // is what the list has to measure.
    row->childControlWidth = false;
    list->templateSource = std::make_shared<BX::UI::InfiniteScrollTemplateSource>("UI/Templates", "Wide.template", 0);
    list->RefillCells(0);
    EXPECT_EQ(Held(list), Range(0, 3)) << "150 x 3 reaches the view's 450";
    EXPECT_FLOAT_EQ(list->threshold, 225);
}

TEST_F(InfiniteScrollTest, AHorizontalListRecyclesAlongX) {
    auto* list = MakeList<InfiniteHorizontalScroll>(100);
    list->RefillCells(0);
    EXPECT_EQ(Held(list), Range(0, 5));
    // The same sums as in the vertical list: 300 to the left takes in 5, 6 and 7 and returns 0 and
    // 1.
    Drag({-300, 0}, 30);
    EXPECT_EQ(Held(list), Range(2, 8));
    Drag({300, 0}, 30);
    EXPECT_EQ(list->itemTypeStart, 0);
}

TEST_F(InfiniteScrollTest, AViewOfZeroSizeRecyclesNothing) {
    InfiniteVerticalScroll* list = MakeList(100);
    view->GetComponent<engine::RectTransform>()->SetSizeDelta({400, 0});
    list->RefillCells(0);
    EXPECT_EQ(list->itemTypeEnd, 0) << "nothing is needed";
    // The glide runs on empty content; a view without height needs no cell, so movement must not
    // bring any in either.
    list->SetVelocity({0, 500});
    Frames(5);
    EXPECT_EQ(list->content->transform().childCount(), 0u);
}

}  // namespace
