/*
 * Checks how a canvas gets its size and place from the screen or a camera, how nested canvases
 * resolve to a root and a sorting order, and how RectTransformUtility converts points and corners
 * between spaces. The tests share a fixture scene whose overlay canvas starts out at 1080 x 1920
 * pixels. Where a test changes the scale, the screen or the camera, it runs ForceUpdateCanvases or
 * an engine step before reading the new layout. Corner arrays run from bottom left through top
 * left and top right to bottom right.
 */
#include "platform/ui/Canvas.h"

#include <gtest/gtest.h>

#include "platform/render/Screen.h"

#include "platform/engine/Camera.h"
#include "platform/ui/RectTransformUtility.h"
#include "tests/platform/ui/UITestSupport.h"
#include "tests/support/VectorExpect.h"

using namespace engine;
using bxtest::ExpectNear;
using ui::RectTransformUtility;

namespace {

using CanvasTest = ui_test::UIScene;

TEST_F(CanvasTest, AnOverlayCanvasCoversTheScreenInPixels) {
    auto* rect = canvasObject->GetComponent<RectTransform>();
    EXPECT_EQ(rect->size(), (Vector2{1080, 1920}));
    EXPECT_EQ(canvasObject->transform().position(), (Vector3{540, 960, 0}));
    // scaleFactor 2: half as many canvas units, each two pixels.
    canvas->scaleFactor = 2;
    ui::Canvas::ForceUpdateCanvases();
    EXPECT_EQ(rect->size(), (Vector2{540, 960}));
    // Halving the units leaves the area covered unchanged: 540 x 2 = 1080 and 960 x 2 = 1920.
    const ui::Corners c = RectTransformUtility::WorldCorners(*rect);
    ExpectNear(c[0], {0, 0, 0});
    ExpectNear(c[2], {1080, 1920, 0});
}

TEST_F(CanvasTest, WhatIsAnchoredToAnEdgeFollowsANewScreenSize) {
    SceneObject* bar = SceneObject::Create("TopBar", canvasObject);
    auto* r = bar->AddComponent<RectTransform>();
    // Both anchors sit on the top edge and span its full width, so the size delta adds 0 to the
    // parent's width and gives a height of 100. With the pivot at the top, position (0, 0) keeps
    // the bar against the edge.
    r->SetAnchorMin({0, 1});
    r->SetAnchorMax({1, 1});
    r->SetPivot({0.5f, 1});
    r->SetSizeDelta({0, 100});
    r->SetAnchoredPosition({0, 0});
    engine::render::Screen::SetResolution(1920, 1080);
    eng.Step(0.02f);
    EXPECT_EQ(r->size(), (Vector2{1920, 100}));
    EXPECT_EQ(r->anchoredPosition(), (Vector2{0, 0}));
    ExpectNear(RectTransformUtility::WorldCorners(*r)[1], {0, 1080, 0});
}

TEST_F(CanvasTest, ACameraCanvasFillsTheCameraView) {
    SceneObject* camObject = SceneObject::Create("UICamera");
    camObject->transform().SetPosition({10, 20, -50});
    auto* camera = camObject->AddComponent<Camera>();
    camera->orthographicSize = 9.6f;  // 19.2 units over 1920 pixels
    canvas->renderMode = ui::RenderMode::ScreenSpaceCamera;
    canvas->SetWorldCamera(camera);
    ui::Canvas::ForceUpdateCanvases();
    EXPECT_EQ(canvas->eventCamera(), camera);
    // The canvas is centred on the camera's axis, 100 units ahead of it: -50 + 100 = 50.
    ExpectNear(canvasObject->transform().position(), {10, 20, 50});
    // A screen point lands on the canvas where the overlay would have it.
    SceneObject* box = Box("Box", {0, 0}, {200, 100});
    // Screen point (100, 200) measured from the centre (540, 960) gives (-440, -760), so the box
    // is centred under the point tested below.
    box->GetComponent<RectTransform>()->SetAnchoredPosition({-440, -760});
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*canvasObject->GetComponent<RectTransform>(),
                                                                         {100, 200}, camera, local));
    EXPECT_NEAR(local.x, -440, 1e-2f);
    EXPECT_NEAR(local.y, -760, 1e-2f);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*box->GetComponent<RectTransform>(), {100, 200}, camera));
    // A world canvas without a camera of its own takes the main camera.
    canvas->renderMode = ui::RenderMode::WorldSpace;
    canvas->SetWorldCamera(nullptr);
    EXPECT_EQ(canvas->eventCamera(), nullptr);
    camObject->SetTag("MainCamera");
    // The tag alone changes the answer, with no canvas update in between.
    EXPECT_EQ(canvas->eventCamera(), camera);
}

TEST_F(CanvasTest, NestedCanvasesSortWithTheirParentUnlessTheyOverride) {
    canvas->sortingOrder = 3;
    SceneObject* inner = Box("Inner", {540, 960}, {100, 100}, nullptr, false);
    auto* innerCanvas = inner->AddComponent<ui::Canvas>();
    innerCanvas->sortingOrder = 30000;
    SceneObject* leaf = Box("Leaf", {540, 960}, {10, 10}, inner);
    EXPECT_EQ(ui::Canvas::Nearest(*leaf), innerCanvas);
    EXPECT_FALSE(innerCanvas->isRootCanvas());
    EXPECT_EQ(innerCanvas->rootCanvas(), canvas);
    // The inner canvas's own 30000 is ignored until it overrides sorting; before that it reports
    // its root's 3.
    EXPECT_EQ(innerCanvas->renderOrder(), 3);
    innerCanvas->overrideSorting = true;
    EXPECT_EQ(innerCanvas->renderOrder(), 30000);
    // A disabled canvas is passed over.
    innerCanvas->SetEnabled(false);
    EXPECT_EQ(ui::Canvas::Nearest(*leaf), canvas);
    // A nested canvas is not driven: it keeps the rectangle it was given.
    EXPECT_EQ(inner->GetComponent<RectTransform>()->size(), (Vector2{100, 100}));
}

TEST_F(CanvasTest, CornersInAnotherRectanglesSpace) {
    SceneObject* a = Box("A", {300, 400}, {100, 50});
    a->transform().SetLocalScale({2, 2, 1});
    SceneObject* b = Box("B", {500, 500}, {10, 10});
    // Scaled by 2, A covers 200 x 100 around (300, 400), so it spans 200..400 by 350..450.
    // Subtracting B's position gives the corners; B's size plays no part.
    const ui::Corners c = RectTransformUtility::CornersIn(*a->GetComponent<RectTransform>(), b->transform());
    ExpectNear(c[0], {-300, -150, 0});  // (200, 350) seen from (500, 500)
    ExpectNear(c[1], {-300, -50, 0});
    ExpectNear(c[2], {-100, -50, 0});
    ExpectNear(c[3], {-100, -150, 0});
}

TEST_F(CanvasTest, AScreenPointInAFullScreenRectangle) {
    // A 1080 x 1920 rectangle with a centred pivot on the overlay: screen (100, 200) is
    // (-440, -760) in its own space.
    SceneObject* mask = Box("Mask", {540, 960}, {1080, 1920});
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*mask->GetComponent<RectTransform>(),
                                                                         {100, 200}, nullptr, local));
    EXPECT_EQ(local, (Vector2{-440, -760}));
}

TEST_F(CanvasTest, EdgePlacementAndFlips) {
    SceneObject* parent = Box("Parent", {540, 960}, {400, 200});
    SceneObject* child = Box("Child", {0, 0}, {10, 10}, parent);
    auto* r = child->GetComponent<RectTransform>();
    // Each call sets one axis only, so the height of 50 from the first survives the second, which
    // sets the width to 60.
    RectTransformUtility::SetInsetAndSizeFromParentEdge(*r, ui::RectEdge::Top, 20, 50);
    RectTransformUtility::SetInsetAndSizeFromParentEdge(*r, ui::RectEdge::Left, 30, 60);
    EXPECT_EQ(r->size(), (Vector2{60, 50}));
    // The parent spans -200..200 by -100..100 about its centre. The left edge is thus -200 + 30 =
    // -170 and the top 100 - 20 = 80.
    const ui::Corners c = RectTransformUtility::CornersIn(*r, parent->transform());
    ExpectNear(c[1], {-170, 80, 0});  // 30 in from the left edge, 20 down from the top
    ExpectNear(c[3], {-110, 30, 0});
    // Mirrored vertically: as far up from the bottom as it was down from the top.
    RectTransformUtility::FlipLayoutOnAxis(*r, ui::RectAxis::Vertical, false, false);
    const ui::Corners f = RectTransformUtility::CornersIn(*r, parent->transform());
    // The bottom edge now lies 20 above the parent's: -100 + 20 = -80.
    ExpectNear(f[0], {-170, -80, 0});
    EXPECT_EQ(r->pivot(), (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(r->anchorMin().y, 0);
    // Keeping the position only mirrors the pivot.
    r->SetPivot({0.5f, 0});
    // The pivot was moved off centre first because 0.5 mirrors to itself and would show no change,
    // whereas 0 becomes 1.
    const Vector2 before = r->anchoredPosition();
    RectTransformUtility::FlipLayoutOnAxis(*r, ui::RectAxis::Vertical, true, false);
    EXPECT_EQ(r->pivot(), (Vector2{0.5f, 1}));
    EXPECT_EQ(r->anchoredPosition(), before);
}

}  // namespace
