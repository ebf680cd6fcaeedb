#include "platform/ui/ScrollRect.h"

#include <gtest/gtest.h>

#include "tests/platform/ui/UITestSupport.h"

using namespace engine;

namespace {

// A 400 x 400 vertical scroll view centred on the screen, with a 400 x 1000 content
// hanging from its top edge.
struct ScrollRectTest : ui_test::UIScene {
    ui::ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;

    void SetUp() override {
        UIScene::SetUp();
        SceneObject* view = Box("View", {540, 960}, {400, 400});
        scroll = view->AddComponent<ui::ScrollRect>();
        scroll->horizontal = false;
        SceneObject* c = SceneObject::Create("Content", view);
        content = c->AddComponent<RectTransform>();
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 1000});
        content->SetAnchoredPosition({0, 0});
        scroll->content = content;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng.Step(1.0f / 30);
    }
};

TEST_F(ScrollRectTest, NormalizedPositionMapsTheContentTravel) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // top edge at the view's top
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 600);
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 450);
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 0.25f);
    // Horizontally the content is no wider than the view and never moves.
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);
}

TEST_F(ScrollRectTest, ADragMovesTheContentAndItGlidesAfterTheRelease) {
    std::vector<Vector2> told;
    scroll->onValueChanged.AddListener([&](Vector2 p) { told.push_back(p); });
    events->PointerDown(0, {540, 900});
    for (int y = 920; y <= 1100; y += 20) {
        events->PointerMove(0, {540, static_cast<float>(y)});
        Frames(1);
    }
    // The content follows the pointer from where the drag began (920), not from the press.
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 180);
    EXPECT_GT(scroll->velocity().y, 0);
    events->PointerUp(0, {540, 1100});
    const float released = content->anchoredPosition().y;
    Frames(10);
    EXPECT_GT(content->anchoredPosition().y, released);  // inertia carries it on
    Frames(300);
    EXPECT_EQ(scroll->velocity(), (Vector2{0, 0}));
    EXPECT_FALSE(told.empty());
}

TEST_F(ScrollRectTest, PastTheEdgeItStretchesAndSpringsBack) {
    events->PointerDown(0, {540, 960});
    events->PointerMove(0, {540, 950});  // the drag begins here
    events->PointerMove(0, {540, 800});  // pulls the top edge down into the view
    EXPECT_LT(content->anchoredPosition().y, 0);
    EXPECT_GT(content->anchoredPosition().y, -160);  // damped: less than the pointer's travel
    events->PointerUp(0, {540, 800});
    Frames(60);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.01f);
}

TEST_F(ScrollRectTest, ClampedContentStopsAtItsEdges) {
    scroll->movementType = ui::ScrollRect::MovementType::Clamped;
    events->PointerDown(0, {540, 960});
    events->PointerMove(0, {540, 950});
    events->PointerMove(0, {540, 800});
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0);
    events->PointerMove(0, {540, 1800});
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 600);
}

TEST_F(ScrollRectTest, TheWheelScrollsTheAllowedAxis) {
    scroll->scrollSensitivity = 10;
    events->Scroll({540, 960}, {0, -5});
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 50);
    // A horizontal wheel on a vertical view scrolls it vertically.
    events->Scroll({540, 960}, {-8, 0});
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, -30);
}

TEST(SmoothDampTest, ReachesTheTargetWithoutOvershooting) {
    float v = 0, x = 0;
    for (int i = 0; i < 100; ++i) {
        x = ui::SmoothDamp(x, 10, v, 0.1f, 1e9f, 1.0f / 30);
        EXPECT_LE(x, 10);
    }
    EXPECT_NEAR(x, 10, 1e-3f);
}

}  // namespace
