/*
 * Checks that a paged scroll view picks a page when a drag ends, moves to it and reports it. Build
 * makes the view, the content and the pages, and must run first in a test because scroll and
 * center are null until then. EndDragAt places the view and ends a drag there; the chosen page
 * arrives in told through the handler given to InitPageArray.
 */
#include "presentation/ui/CenterOn.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/ui/ScrollRect.h"

using engine::SceneObject;

namespace {

// A horizontal page view: a 100-unit view over a content of `pages` pages of 100 units.
struct CenterOnTest : ::testing::Test {
    engine::Engine eng;
    SceneObject* view = SceneObject::Create("Pages");
    ui::ScrollRect* scroll = nullptr;
    UITools::CenterOn* center = nullptr;
    ui::PointerEventData drag{nullptr};
    std::vector<int> told;

    void Build(int pages) {
        view->AddComponent<engine::RectTransform>()->SetSizeDelta({100, 100});
        scroll = view->AddComponent<ui::ScrollRect>();
        scroll->vertical = false;
        scroll->movementType = ui::ScrollRect::MovementType::Unrestricted;
        SceneObject* content = SceneObject::Create("Content", view);
        auto* r = content->AddComponent<engine::RectTransform>();
        // Five pages make a content of 500 units, of which 400 can be scrolled. With no pages the
        // content still fills the view.
        r->SetSizeDelta({100.0f * std::max(pages, 1), 100});
        for (int i = 0; i < pages; ++i) SceneObject::Create("Page" + std::to_string(i), content);
        scroll->content = r;
        center = view->AddComponent<UITools::CenterOn>();
        // The pages must exist by now, since the page positions are worked out from them here.
        center->InitPageArray([this](int page) { told.push_back(page); });
    }
    // A drag that ends with the view at this normalized position.
    void EndDragAt(float position) {
        scroll->SetHorizontalNormalizedPosition(position);
        center->OnEndDrag(drag);
    }
};

TEST_F(CenterOnTest, FivePagesPickTheNearestWithTheLowerOnATie) {
    Build(5);
    EXPECT_EQ(center->ScrollRect.Get(), scroll);
    // Page i of n sits at i / (n - 1), so the step for five pages is 1/4.
    EXPECT_EQ(center->pageArray, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    // 0.6 is 0.1 away from page 2 and 0.15 away from page 3.
    EndDragAt(0.6f);
    EXPECT_EQ(center->CurrentPage, 2);
    EXPECT_FLOAT_EQ(center->targetPagePosition, 0.5f);
    EXPECT_FALSE(center->isDrag);  // settling
    // 0.125 lies exactly halfway between 0 and 0.25, both exact as floats, so this is a true tie.
    EndDragAt(0.125f);
    EXPECT_EQ(center->CurrentPage, 0);
    EXPECT_EQ(told, (std::vector<int>{2, 0}));
}

TEST_F(CenterOnTest, SettlingReachesThePageAndStops) {
    Build(5);
    EndDragAt(0.6f);
    // isDrag turns true again once the settling is over, which makes it the condition to wait for.
    eng.RunUntil([&] { return center->isDrag; }, 300, 1.0f / 30);
    ASSERT_TRUE(center->isDrag);
    // Within what the view can still move by (it drops moves under 0.01 of 400 units).
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.5f, 1e-4f);
    // Idle now: a drag moves the view freely.
    scroll->SetHorizontalNormalizedPosition(0.9f);
    eng.RunFrames(5);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.9f, 1e-4f);
}

TEST_F(CenterOnTest, OnePageAndNoPages) {
    Build(1);
    // A single page would make n - 1 zero, so its position must come out as a plain 0.
    EXPECT_EQ(center->pageArray, (std::vector<float>{0}));
    EndDragAt(0.9f);
    EXPECT_EQ(center->CurrentPage, 0);
    EXPECT_EQ(told, (std::vector<int>{0}));
}

TEST_F(CenterOnTest, WithoutPagesADragEndChangesNothing) {
    Build(0);
    center->CurrentPage = 3;
    EndDragAt(0.5f);
    EXPECT_EQ(center->CurrentPage, 3);
    EXPECT_TRUE(told.empty());
}

TEST_F(CenterOnTest, HandlersAreReplacedAddedAndRemoved) {
    Build(3);
    std::vector<int> other;
    const auto extra = UITools::CenterOn::OnPageChanged(this, [&](int p) { other.push_back(p); });
    center->AddPageChangedListener(extra);
    EndDragAt(1);
    center->RemovePageChangedListener(extra);
    EndDragAt(0);
    center->InitPageArray(nullptr);  // drops every handler
    EndDragAt(1);
    // On three pages the positions 1, 0 and 1 are pages 2, 0 and 2. The last drag finds no handler
    // left, and the extra one heard only the first.
    EXPECT_EQ(told, (std::vector<int>{2, 0}));
    EXPECT_EQ(other, (std::vector<int>{2}));
}

}  // namespace
