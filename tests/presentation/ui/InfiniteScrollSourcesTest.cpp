/*
 * Checks where a scroll list gets its cells and who fills them. Data sources turn a fill into a
 * call on the caller's function, and a return into either a second call or the message the cell
 * records. Template sources lend cells out of a pool that is made once, and one of them chooses
 * its template by index. The last test feeds pointer events straight to the drag helper of an
 * inner list and watches the outer list's content.
 */
#include "presentation/ui/InfiniteScrollSources.h"

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "presentation/ui/PassDragToInfiniteScroll.h"
#include "tests/presentation/ui/ScrollListFixture.h"

using BX::UI::InfiniteScrollDelegateExSource;
using BX::UI::InfiniteScrollDelegateSource;
using BX::UI::InfiniteScrollTemplateDelegateSource;
using BX::UI::InfiniteScrollTemplateSource;
using BX::UI::InfiniteVerticalScroll;
using scrolltest::messages;

namespace {

class ScrollSourcesTest : public scrolltest::ScrollWorld {};

TEST_F(ScrollSourcesTest, DelegatesGetTheCellAndItsIndex) {
    InfiniteVerticalScroll* list = MakeList(3);
    std::vector<std::string> calls;
    list->dataSource = std::make_shared<InfiniteScrollDelegateSource>(
        [&](engine::Transform& cell, int index) { calls.push_back(cell.sceneObject()->name() + " " + std::to_string(index)); });
    list->RefillCells(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"Cell 0", "Cell 1", "Cell 2"}));
    // No index message went out, so each cell still reports -1 when it goes back; the delegate
    // took over only the filling half.
    list->ClearCells();
    EXPECT_EQ(messages, (std::vector<std::string>{"return -1", "return -1", "return -1"})) << "the base's return message";
    calls.clear();
    messages.clear();
    // ClearCells sets totalCount to 0, so the list needs a count again before the next fill.
    list->totalCount = 2;
    list->dataSource = std::make_shared<InfiniteScrollDelegateExSource>(
        [&](engine::Transform&, int index) { calls.push_back("made " + std::to_string(index)); },
        [&](engine::Transform&) { calls.push_back("returned"); });
    list->RefillCells(0);
    list->ClearCells();
    EXPECT_EQ(calls, (std::vector<std::string>{"made 0", "made 1", "returned", "returned"}));
    EXPECT_TRUE(messages.empty()) << "no message with the extended delegates";
}

TEST_F(ScrollSourcesTest, ATemplateSourceMakesItsPoolOnceAndFillsItOverFrames) {
    InfiniteScrollTemplateSource source("UI/Templates", "Cell.template", 4);
    engine::SceneObject* cell = source.GetObject(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(source.inited);
    EXPECT_TRUE(cell->activeSelf()) << "shown by activation";
    // Asking for the same path again gives the pool that already exists, which lets the test count
    // its cells; PoolCount staying at 1 below bears this out.
    auto pool = pm().InitPool(scrolltest::kCellPath, 0, true, BX::Pool::PoolInflateType::INCREMENT,
                              BX::Pool::PoolRecycleType::ACTIVE);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetDetail(BX::Pool::PoolDetailType::All), 1) << "the fill's first, lent at once";
    Frames(10);
    EXPECT_EQ(pool->GetDetail(BX::Pool::PoolDetailType::All), 4) << "the rest made over the frames";
    EXPECT_EQ(source.GetObject(1)->name(), "Cell") << "the same pool, not a second one";
    EXPECT_EQ(pm().PoolCount(), 1u);
    // Two cells are out at this point, for index 0 and index 1, so handing back the first leaves
    // one active.
    source.ReturnObject(cell->transform());
    EXPECT_FALSE(cell->activeSelf());
    EXPECT_EQ(pool->GetDetail(BX::Pool::PoolDetailType::Active), 1);
}

TEST_F(ScrollSourcesTest, ATemplateDelegateSourcePicksTheTemplateByIndex) {
    AddTemplate("UI/Templates/Header.template", R"({"name": "Header", "components": [
        {"type": "RectTransform", "sizeDelta": [400, 100]}, {"type": "LayoutElement", "preferredHeight": 100},
        {"type": "RecordingCell"}]})");
    InfiniteVerticalScroll* list = MakeList(4);
    // The function answers with a position in the two vectors, which pair folder and file: index 0
    // gives 0, the header, and 1 to 3 give 1. Four rows of 100 stay below the view's 450, so all
    // four are held.
    list->templateSource = std::make_shared<InfiniteScrollTemplateDelegateSource>(
        std::vector<std::string>{"UI/Templates", "UI/Templates"},
        std::vector<std::string>{"Header.template", "Cell.template"}, [](int index) { return index == 0 ? 0 : 1; }, 0);
    list->RefillCells(0);
    std::vector<std::string> names;
    for (engine::Transform* t : list->content->transform().children()) names.push_back(t->sceneObject()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Header", "Cell", "Cell", "Cell"}));
    engine::LogCapture log;
    InfiniteScrollTemplateDelegateSource bad({"UI/Templates"}, {"Cell.template"}, [](int) { return 3; }, 0);
    EXPECT_EQ(bad.GetObject(7), nullptr);
    EXPECT_TRUE(log.Contains("[InfiniteScroll] no template 3 for index 7: 1 templates"));
}

// A horizontal-only list inside a vertical list, with the pass-drag helper on it.
TEST_F(ScrollSourcesTest, AnInnerListPassesDragsAcrossItsAxisPastTheThreshold) {
    InfiniteVerticalScroll* outer = MakeList(100);
    outer->RefillCells(0);
    engine::SceneObject* inner = engine::SceneObject::Create("Inner", view);
    // Activated only once axis and threshold are set, so the helper comes alive with its final
    // settings.
    inner->SetActive(false);
    inner->AddComponent<engine::RectTransform>()->SetSizeDelta({400, 100});
    auto* innerList = inner->AddComponent<BX::UI::InfiniteHorizontalScroll>();
    innerList->vertical = false;
    auto* pass = inner->AddComponent<BX::UI::PassDragToInfiniteScroll>();
    pass->Threshold = {0, 10};
    inner->SetActive(true);
    EXPECT_EQ(pass->targetScroll(), outer);
    EXPECT_EQ(pass->sourceScroll(), innerList);

    ui::PointerEventData e(events);
    e.position = {540, 960};
    pass->OnInitializePotentialDrag(e);
    pass->OnBeginDrag(e);
    EXPECT_TRUE(outer->dragging());
    e.position = {540, 972};
    e.delta = {0, 12};
    pass->OnDrag(e);
    EXPECT_FLOAT_EQ(outer->content->anchoredPosition().y, 12) << "12 across is past 10: passed";
    e.position = {540, 977};
    // The pointer is now 17 from its start, still more than 10, yet nothing moves: the step's own
    // delta is held against the threshold, not the whole distance.
    e.delta = {0, 5};
    pass->OnDrag(e);
    EXPECT_FLOAT_EQ(outer->content->anchoredPosition().y, 12) << "5 is not";
    // The last step was not passed on, but the outer list has begun a drag and must still be told
    // of its end.
    pass->OnEndDrag(e);
    EXPECT_FALSE(outer->dragging());

    // A new parent is looked up again.
    inner->transform().SetParent(&canvas->transform());
    EXPECT_EQ(pass->targetScroll(), nullptr);
}

}  // namespace
