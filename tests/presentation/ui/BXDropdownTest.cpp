/*
 * Drives a real dropdown through opening, binding its rows, changing its value, fading and
 * closing, on a clock the tests advance. The fixture builds the header item and the inactive list.
 * The first Show that may open checks this template, then sets up a row pool and puts a blocker
 * under the canvas. Later shows reuse the rows still in the list, while Hide drops the blocker and
 * fades the list out. The callbacks write to one shared log, `calls`, so the tests can check their
 * order.
 */
#include "presentation/ui/BXDropdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/pools/SceneObjectPool.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Log.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Raycasters.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/UITypes.h"
#include "presentation/ui/UIWidgetTypes.h"
#include "tests/content/pools/PoolFixture.h"

using BX::UI::BXDropdown;
using BX::UI::BXDropdownItem;

namespace {

// A dropdown in the middle of a 1080 x 1920 overlay canvas: its header row "Item" (a
// direct child) and the list "Content" (inactive, rows of 60 stacked from its top).
class DropdownTest : public bxtest::PoolWorld {
protected:
    void SetUp() override {
        PoolWorld::SetUp();
        ui::RegisterUITypes();
        BX::Presentation::RegisterUIWidgetTypes();
        engine::render::Screen::SetResolution(1080, 1920);
        events = engine::SceneObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
        // Pointer input comes from the tests' own PointerDown and PointerUp calls alone.
        events->readsEngineInput = false;
        canvas = engine::SceneObject::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        rootCanvas = canvas->AddComponent<ui::Canvas>();
        rootCanvas->sortingLayerName = "Popup";
        canvas->AddComponent<ui::GraphicRaycaster>();
        engine::SceneObject* o = engine::SceneObject::Create("Sort", canvas);
        o->AddComponent<engine::RectTransform>()->SetSizeDelta({300, 60});
        dropdown = o->AddComponent<BXDropdown>();
        engine::SceneObject* item = engine::SceneObject::Create("Item", o);
        item->AddComponent<engine::RectTransform>()->SetSizeDelta({300, 60});
        item->AddComponent<ui::LayoutElement>()->preferredHeight = 60;
        dropdown->dropdownItem = item->AddComponent<BXDropdownItem>();
        engine::SceneObject* list = engine::SceneObject::Create("Content", o);
        auto* rect = list->AddComponent<engine::RectTransform>();
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 0});
        // With the anchors at the bottom of the dropdown and the pivot at the top of the list, the
        // list hangs down from the dropdown's lower edge.
        rect->SetPivot({0.5f, 1});
        list->AddComponent<ui::VerticalLayoutGroup>()->childForceExpandHeight = false;
        // The list takes its height from its rows, so five rows of 60 make it 300 high. The
        // placement test near the end depends on that height.
        list->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
        list->SetActive(false);
        dropdown->content = rect;
        dropdown->totalCount = 5;
        dropdown->callbackShow = [this] { calls.push_back("show"); };
        dropdown->callbackHide = [this] { calls.push_back("hide"); };
        dropdown->onValueChanged().AddListener([this](int v) { calls.push_back("value " + std::to_string(v)); });
        Frames(1);
    }

    engine::Transform& List() { return dropdown->content->transform(); }
    std::vector<int> RowIndices() {
        std::vector<int> out;
        for (engine::Transform* t : List().children()) out.push_back(t->sceneObject()->GetComponent<BXDropdownItem>()->idx);
        return out;
    }
    // Destruction waits for the end of the frame, so a blocker already marked for it is still a
    // child of the canvas and has to be left out.
    std::vector<engine::SceneObject*> Blockers() {
        std::vector<engine::SceneObject*> out;
        for (engine::Transform* t : canvas->transform().children())
            if (t->sceneObject()->name() == "Blocker" && !t->sceneObject()->destroying()) out.push_back(t->sceneObject());
        return out;
    }
    // The fixture gives the list no CanvasGroup, so call this only after a Show has opened the
    // list.
    float Alpha() { return dropdown->content->sceneObject()->GetComponent<engine::CanvasGroup>()->alpha(); }

    ui::EventSystem* events = nullptr;
    engine::SceneObject* canvas = nullptr;
    ui::Canvas* rootCanvas = nullptr;
    BXDropdown* dropdown = nullptr;
    std::vector<std::string> calls;
};

TEST_F(DropdownTest, TheTemplateErrorsStopTheShowAfterItsCallback) {
    struct Case {
        const char* name;
        const char* error;
    } cases[] = {
        {"no content", "The dropdown content is not assigned. The content needs to be assigned."},
        {"item not a direct child", "The dropdown item is not valid. The item must be dropdown's child."},
        {"no item", "The dropdown item is not valid. The item must be dropdown's child."},
    };
    // Kept aside because the first case clears the dropdown's own reference. It restores that
    // reference for the later cases and lets the checks reach the list.
    engine::Handle<engine::RectTransform> content = dropdown->content;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        dropdown->content = content;
        const std::string n = c.name;
        if (n == "no content") dropdown->content = nullptr;
        // This move is not undone, so the order of the cases matters: the last case clears the
        // item reference altogether and does not care where the item sits.
        if (n == "item not a direct child")
            dropdown->dropdownItem->transform().SetParent(&content->transform(), false);
        if (n == "no item") dropdown->dropdownItem = nullptr;
        engine::LogCapture log;
        dropdown->Show();
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.error});
        EXPECT_EQ(calls, std::vector<std::string>{"show"});
        EXPECT_FALSE(dropdown->validTemplate());
        EXPECT_FALSE(content->sceneObject()->activeSelf());
        EXPECT_TRUE(Blockers().empty());
        // A rejected template must leave nothing behind: no open list, no blocker and no pool.
        EXPECT_EQ(pm().PoolCount(), 0u);
    }
}

TEST_F(DropdownTest, TheFirstShowSetsUpThePoolAndTheListsCanvasThenBindsTheRows) {
    // Set before the list has ever opened: the header must still show 2 once Show has bound it.
    dropdown->SetValue(2);
    dropdown->Show();
    ASSERT_TRUE(dropdown->validTemplate());
    // The instance id of the item makes the name differ between dropdowns, so two of them do not
    // share a pool.
    EXPECT_EQ(dropdown->poolName, "BXDropdown_" + std::to_string(dropdown->dropdownItem->sceneObject()->GetInstanceID()));
    ASSERT_TRUE(pm().ContainsPool(dropdown->poolName));
    engine::SceneObject* list = dropdown->content->sceneObject();
    auto* listCanvas = list->GetComponent<ui::Canvas>();
    ASSERT_NE(listCanvas, nullptr);
    EXPECT_TRUE(listCanvas->overrideSorting);
    EXPECT_EQ(listCanvas->sortingOrder, 30000);
    EXPECT_EQ(listCanvas->sortingLayerName, "Popup");
    EXPECT_NE(list->GetComponent<ui::GraphicRaycaster>(), nullptr);
    EXPECT_TRUE(list->activeSelf());
    EXPECT_EQ(RowIndices(), (std::vector<int>{0, 1, 2, 3, 4}));
    // The header shows the value.
    EXPECT_EQ(dropdown->dropdownItem->idx, 2);
    EXPECT_TRUE(dropdown->dropdownItem->isHeader);
    // The blocker: full screen under the root canvas, one order below the list.
    ASSERT_EQ(Blockers().size(), 1u);
    engine::SceneObject* blocker = Blockers()[0];
    auto* blockerCanvas = blocker->GetComponent<ui::Canvas>();
    EXPECT_TRUE(blockerCanvas->overrideSorting);
    // One below the list's 30000, so that the rows stay above the blocker and can still be tapped.
    EXPECT_EQ(blockerCanvas->sortingOrder, 29999);
    EXPECT_EQ(blockerCanvas->sortingLayerName, "Popup");
    auto* blockerRect = blocker->GetComponent<engine::RectTransform>();
    EXPECT_EQ(blockerRect->anchorMin(), (engine::Vector2{0, 0}));
    EXPECT_EQ(blockerRect->anchorMax(), (engine::Vector2{1, 1}));
    EXPECT_EQ(blockerRect->sizeDelta(), (engine::Vector2{0, 0}));
    // The pool fills to 10 over the following frames (the five rows are lent).
    Frames(20);
    // The pool is looked up through a row it has lent out, by the instance id of that row.
    BX::Pool::SceneObjectPool* pool = pm().Find(List().GetChild(0)->sceneObject()->GetInstanceID());
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetDetail(BX::Pool::PoolDetailType::Active), 5);
    EXPECT_GE(pool->GetDetail(BX::Pool::PoolDetailType::All), 10);
}

TEST_F(DropdownTest, ReopeningWithFewerRowsReusesTheFirstAndReturnsTheRest) {
    dropdown->Show();
    std::vector<engine::SceneObject*> before;
    for (engine::Transform* t : List().children()) before.push_back(t->sceneObject());
    // Passing true closes the list at once, without the fade. The rows stay in the list, which is
    // what lets the next Show reuse them.
    dropdown->Hide(true);
    dropdown->totalCount = 3;
    dropdown->Show();
    ASSERT_EQ(RowIndices(), (std::vector<int>{0, 1, 2}));
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(List().GetChild(i)->sceneObject(), before[i]);
    BX::Pool::SceneObjectPool* pool = pm().Find(before[0]->GetInstanceID());
    ASSERT_NE(pool, nullptr);
    for (size_t i = 3; i < 5; ++i) {
        EXPECT_FALSE(pool->IsUsing(before[i]->GetInstanceID())) << "row " << i << " went back";
        // A returned row loses its index, so it cannot be mistaken for a bound one.
        EXPECT_EQ(before[i]->GetComponent<BXDropdownItem>()->idx, -1);
    }
    // The last row went back first: the pool's holder keeps them in the order returned.
    engine::Transform* holder = before[3]->transform().parent();
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(before[4]->transform().parent(), holder);
    EXPECT_LT(before[4]->transform().GetSiblingIndex(), before[3]->transform().GetSiblingIndex());
    // Growing again takes from the pool.
    dropdown->Hide(true);
    dropdown->totalCount = 6;
    // The three rows still in the list are kept and three more are borrowed, which makes six.
    dropdown->Show();
    EXPECT_EQ(RowIndices(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(DropdownTest, TheValueIsClampedAndOnlyAChangeIsTold) {
    dropdown->SetValue(7);
    EXPECT_EQ(dropdown->value(), 4);
    EXPECT_EQ(dropdown->dropdownItem->idx, 4);
    dropdown->SetValue(7);  // clamps to the value it has: nothing
    dropdown->SetValue(-3);
    // With no rows there is no valid range to clamp to, so the call below leaves the value at the
    // 0 that -3 was clamped to.
    dropdown->totalCount = 0;
    dropdown->SetValue(2);  // no rows: nothing
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"value 4", "value 0"}));
}

TEST_F(DropdownTest, ShowAndHideFadeOverUnscaledTime) {
    engine::Time::SetTimeScale(0);  // a paused game still opens its lists
    dropdown->Show();
    EXPECT_EQ(Alpha(), 0);
    std::vector<float> alphas;
    for (int i = 0; i < 5; ++i) {
        // The fade lasts 0.15 s, so each frame of 0.05 s moves the alpha by a third: 1/3, 2/3,
        // then 1, where it stays.
        Frames(1, 0.05f);
        alphas.push_back(Alpha());
    }
    EXPECT_NEAR(alphas[0], 1.0f / 3, 1e-4f);
    EXPECT_NEAR(alphas[1], 2.0f / 3, 1e-4f);
    EXPECT_EQ(alphas[2], 1);
    EXPECT_EQ(alphas[4], 1);
    dropdown->Hide();
    // The dropdown lets go of its blocker at once, although the object itself lasts until the end
    // of the frame.
    EXPECT_EQ(dropdown->blocker(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"show", "hide"}));
    Frames(1, 0.05f);
    EXPECT_TRUE(Blockers().empty()) << "destroyed at the end of the frame";
    EXPECT_NEAR(Alpha(), 2.0f / 3, 1e-4f);
    EXPECT_TRUE(dropdown->content->sceneObject()->activeSelf());
    // The first of these frames brings the alpha to 1/3 and the second to 0. The list must stay
    // active until the fade is over, or it would vanish early.
    Frames(3, 0.05f);
    EXPECT_EQ(Alpha(), 0);
    EXPECT_FALSE(dropdown->content->sceneObject()->activeSelf()) << "deactivated 0.15 s of real time later";
    // The time scale is set through a static call and not on this fixture, so it is put back for
    // the tests that follow.
    engine::Time::SetTimeScale(1);
}

TEST_F(DropdownTest, ASecondShowKeepsOneBlockerAndATapOnItCloses) {
    dropdown->Show();
    dropdown->Show();
    ASSERT_EQ(Blockers().size(), 1u);
    Frames(10);
    // The tap is matched to a target by its screen position, so the canvases are brought up to
    // date first.
    ui::Canvas::ForceUpdateCanvases();
    events->PointerDown(0, {20, 20});  // far from the list
    events->PointerUp(0, {20, 20});
    EXPECT_EQ(dropdown->blocker(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"show", "show", "hide"}));
    Frames(10);
    EXPECT_TRUE(Blockers().empty());
    EXPECT_FALSE(dropdown->content->sceneObject()->activeSelf());
}

TEST_F(DropdownTest, HidingAnInactiveDropdownHidesAtOnce) {
    dropdown->Show();
    dropdown->sceneObject()->SetActive(false);
    // No frame runs before the checks, so an inactive dropdown has to skip the fade even though no
    // immediate hide was asked for.
    dropdown->Hide();
    EXPECT_EQ(Alpha(), 0);
    EXPECT_FALSE(dropdown->content->sceneObject()->activeSelf());
    EXPECT_EQ(dropdown->blocker(), nullptr);
}

TEST_F(DropdownTest, AnInactiveOrLockedDropdownRunsOnlyItsCallback) {
    dropdown->interactable = false;
    // The show callback runs before the dropdown looks at whether it may open, so the callback is
    // no proof that the list is visible.
    dropdown->Show();
    EXPECT_FALSE(dropdown->content->sceneObject()->activeSelf());
    EXPECT_EQ(calls, std::vector<std::string>{"show"});
    EXPECT_FALSE(dropdown->validTemplate()) << "set up only when it opens";
}

TEST_F(DropdownTest, ARowWithoutAnItemIsSkippedWithALog) {
    // Added before the first Show, the stray takes the place of row 0. It still counts toward the
    // total of 5, so four real rows follow, with the indices 1 to 4.
    engine::SceneObject* stray = engine::SceneObject::Create("Stray", dropdown->content->sceneObject());
    stray->AddComponent<engine::RectTransform>();
    engine::LogCapture log;
    dropdown->Show();
    EXPECT_TRUE(log.ContainsFragment("row 0 \"Stray\" has no dropdown item"));
    ASSERT_EQ(List().childCount(), 5u);
    EXPECT_EQ(List().GetChild(0)->sceneObject(), stray);
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(List().GetChild(i)->sceneObject()->GetComponent<BXDropdownItem>()->idx, static_cast<int>(i));
}

TEST_F(DropdownTest, DestroyingTheDropdownTakesItsBlockerAlong) {
    dropdown->Show();
    engine::SceneObject* blocker = Blockers()[0];
    engine::Handle<engine::SceneObject> held(blocker);
    // The blocker is a child of the canvas, not of the dropdown, so it does not go with the
    // hierarchy: the dropdown has to destroy it itself. The frame below lets a deferred
    // destruction finish.
    engine::DestroyImmediate(dropdown->sceneObject());
    Frames(1);
    EXPECT_EQ(held.Get(), nullptr);
}

}  // namespace

namespace {

// The list opens downward from the dropdown; near the bottom of the screen it would
// leave the canvas, so its layout is flipped to open upward.
TEST_F(DropdownTest, AListThatWouldLeaveTheCanvasOpensTheOtherWay) {
    struct Case {
        const char* name;
        float y;  // the dropdown's screen height
        bool flipped;
    } cases[] = {{"middle", 960, false}, {"near the bottom", 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dropdown is 60 high and the list 300. At 960 the list reaches from 930 down to 630.
        // At 100 it would reach from 70 down to -230, so it is flipped and reaches from 130 up to
        // 430.
        dropdown->transform().SetPosition({540, c.y, 0});
        ui::Canvas::ForceUpdateCanvases();
        dropdown->Show();
        const engine::RectTransform& list = *dropdown->content;
        // Opening upward swaps the two: the list's lower edge (pivot 0) sits on the dropdown's
        // upper edge (anchor 1).
        EXPECT_EQ(list.pivot().y, c.flipped ? 0 : 1);
        EXPECT_EQ(list.anchorMin().y, c.flipped ? 1 : 0);
        // Corners are measured from the centre of the canvas, which is 1920 high, so its lower
        // edge is at -960.
        const ui::Corners corners = ui::RectTransformUtility::CornersIn(list, canvas->transform());
        for (const auto& p : corners) EXPECT_GE(p.y, -960.0f) << "inside the canvas";
        dropdown->Hide(true);
    }
}

}  // namespace
