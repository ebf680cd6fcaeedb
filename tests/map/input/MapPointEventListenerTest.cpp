// The map's touch input: scripted touch frames against the bridge calls the scripts
// receive and the map camera's position and size, on the driven clock.
#include "map/input/MapPointEventListener.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "map/camera/MapCameraController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Orientation.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/PolygonCollider2D.h"
#include "map/input/UiHitTest.h"
#include "tutorial/manager/FtueManager.h"
#include "tutorial/manager/FtueSection.h"
#include "tests/map/MapInputFixture.h"
#include "tests/support/VectorExpect.h"

using BX::Map::MapPointEventListener;
using bxtest::ExpectNear;
using engine::Input;
using engine::SceneObject;
using engine::Vector3;

namespace {

// A number as the recording bridge prints it.
std::string Fixed(float v) {
    // Three decimals, so 1.4 becomes "1.400". The buffer is ample for map coordinates, and
    // snprintf cuts longer text instead of writing past the end.
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(v));
    return text;
}

// Tests script touches, step frames, and read back the script calls and the camera. At size 7 on a
// screen 1920 pixels high the view is 14 units tall and 7.875 wide, so a pixel is 14 / 1920 units;
// most expected numbers below follow from that.
class MapPointEventListenerTest : public maptest::MapInputWorld {
protected:
    void SetUp() override {
        MapInputWorld::SetUp();
        // These settings are static members of the listener and outlive its objects, so each test
        // has to start from known values.
        MapPointEventListener::isFinishing = false;
        MapPointEventListener::ScaleSpeed = 2;
        SetBounds(-11, 17.1f, -15, 14.5f);
    }
    void TearDown() override {
        // Puts the starting bounds back for whatever runs next in the process, since several tests
        // narrow or widen them.
        SetBounds(-11, 17.1f, -15, 14.5f);
        MapInputWorld::TearDown();
    }
    // The edges of the map in world units. The position clamp reads them, and so does the
    // calculation of the largest camera size, so a change affects both.
    static void SetBounds(float xMin, float xMax, float yMin, float yMax) {
        MapPointEventListener::baseXMin = xMin;
        MapPointEventListener::baseXMax = xMax;
        MapPointEventListener::baseYMin = yMin;
        MapPointEventListener::baseYMax = yMax;
    }
    // The cameras (the map camera ray-casts 2-D colliders for the event system), then the
    // click surface: a large collider with the listener, which finds the camera when it
    // wakes.
    void MakeMap(Vector3 cameraAt = {0, 0, -10}) {
        // The listener looks the camera up by the path Cameras/MapCamera, so both names and the
        // nesting are part of the setup, and the camera has to exist before the listener is added.
        SceneObject* cameras = SceneObject::Create("Cameras");
        SceneObject* camObject = SceneObject::Create("MapCamera", cameras);
        camObject->transform().SetLocalPosition(cameraAt);
        cam = camObject->AddComponent<engine::Camera>();
        camObject->AddComponent<ui::Physics2DRaycaster>();
        SceneObject* surface = SceneObject::Create("MapSurface");
        // 100 by 100 units around the origin, well beyond the starting bounds, so a tap hits the
        // surface wherever the clamped camera looks.
        surface->AddComponent<ui::PolygonCollider2D>()->SetPoints({{-50, -50}, {-50, 50}, {50, 50}, {50, -50}});
        listener = surface->AddComponent<MapPointEventListener>();
    }
    Vector3 CamAt() const { return cam->transform().localPosition(); }

    // Both point at what the last MakeMap made and dangle once a test destroys those objects.
    engine::Camera* cam = nullptr;
    MapPointEventListener* listener = nullptr;
};

TEST_F(MapPointEventListenerTest, AtCreationItTakesTheMapCameraAtSize7AndReportsOnlyLandscape) {
    MakeMap();
    EXPECT_EQ(listener->mapCamera.Get(), cam);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 7);
    EXPECT_TRUE(listener->isPortrait);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{}) << "portrait is the starting orientation";
    // Wider than high counts as landscape. The listener compares the screen with its isPortrait
    // flag, so the call comes on the frame after the change and is not repeated.
    engine::Screen::SetResolution(1920, 1080);
    Frame();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"CallScriptMethod LandscapeHandler"});
    Frames(3);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{}) << "reported on changes only";
    engine::Screen::SetResolution(1080, 1920);
    Frame();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"CallScriptMethod PortraitHandler"});
}

// The screen is already wide when the listener is made, and the call is there before a frame has
// run, so the first check belongs to its creation.
TEST_F(MapPointEventListenerTest, StartingInLandscapeReportsItAtOnce) {
    engine::Screen::SetResolution(1920, 1080);
    MakeMap();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"CallScriptMethod LandscapeHandler"});
    EXPECT_FALSE(listener->isPortrait);
}

TEST_F(MapPointEventListenerTest, WithoutTheMapCameraItSaysSoAndStillReportsTaps) {
    engine::LogCapture cap;
    SceneObject* surface = SceneObject::Create("MapSurface");
    listener = surface->AddComponent<MapPointEventListener>();
    EXPECT_EQ(cap.Warnings(), std::vector<std::string>{"MapPointEventListener: no camera at Cameras/MapCamera"});
    // A complete drag and release without a camera: the drag is still reported once, and neither
    // the movement nor the glide after the release may fail for want of something to move.
    Input::BeginTouch(0, {500, 500});
    Frame();
    Input::MoveTouch(0, {700, 500});
    Frame();
    Input::EndTouch(0, {900, 500});
    Frames(3);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnMapPointDrag"});
    listener->OnMapPointClick({1, 2, 0});
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnMapClick 1.000 2.000"});
}

// The camera moves against the finger by pixels / 1920 * size * 2. With size 7, 108 pixels to the
// right give -0.7875 units, and the next 54 bring x to -1.18125. The clamp stays out of it,
// because at this size the camera may go from -7.0625 to 13.1625 in x and from -8 to 7.5 in y.
TEST_F(MapPointEventListenerTest, AOneFingerDragMovesTheCameraByTheScreenHeightRule) {
    MakeMap();
    Input::BeginTouch(0, {540, 960});
    Frame();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
    Input::MoveTouch(0, {648, 960});  // (108, 0)
    Frame();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnMapPointDrag"});
    EXPECT_TRUE(listener->isDrag);
    // Both axes are divided by the screen height.
    ExpectNear(CamAt(), {108.0f / 1920 * 7 * -2, 0, -10});
    Input::MoveTouch(0, {702, 1152});  // (54, 192)
    Frame();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{}) << "one report per drag";
    ExpectNear(CamAt(), {162.0f / 1920 * 7 * -2, 192.0f / 1920 * 7 * -2, -10});
    // This pixel is not applied to the camera either. It ends the drag although the finger is
    // still down, which is why the 3 pixels that follow count as a new drag and are reported
    // again.
    Input::MoveTouch(0, {703, 1152});  // at most 1 pixel: no drag this frame
    Frame();
    EXPECT_FALSE(listener->isDrag);
    ExpectNear(CamAt(), {162.0f / 1920 * 7 * -2, 192.0f / 1920 * 7 * -2, -10});
    Input::MoveTouch(0, {700, 1152});
    Frame();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnMapPointDrag"}) << "a new drag";
}

TEST_F(MapPointEventListenerTest, DraggingUpAWholeScreenHeightMovesTheCameraDownTwiceItsSize) {
    // With the starting bounds the camera would be held at y = -15 + 7 = -8, short of the -14 this
    // test expects.
    SetBounds(-100, 100, -100, 100);
    MakeMap();
    Input::BeginTouch(0, {540, 0});
    Frame();
    Input::MoveTouch(0, {540, 1920});
    Frame();
    ExpectNear(CamAt(), {0, -14, -10});
}

TEST_F(MapPointEventListenerTest, AReleaseGlidesAgainstTheLastMovementAndStopsShortOfItsTarget) {
    MakeMap();
    Input::BeginTouch(0, {540, 960});
    Frame();
    Input::MoveTouch(0, {600, 960});
    Frame();
    const Vector3 released = CamAt();
    Input::EndTouch(0, {630, 1000});  // the last movement (30, 40) in pixels
    Frame();
    EXPECT_FALSE(listener->isDrag);
    // Here each axis is divided by its own screen side, unlike the drag, which divides both by the
    // height. (30 / 1080, 40 / 1920) normalizes to (0.8, 0.6), so the target lies 0.32 units to
    // the left of the camera and 0.24 below it.
    const Vector3 dir = engine::Normalize({30.0f / 1080, 40.0f / 1920, 0});
    const Vector3 target = released - dir * 0.4f;
    ExpectNear(listener->moveTarget, target);
    // The glide runs after the updates: this frame already took its first step.
    ExpectNear(CamAt(), engine::Lerp(released, target, maptest::kFrame * 0.5f));
    // A zero moveTarget means that no glide is running, so waiting for it is waiting for the glide
    // to end.
    ASSERT_TRUE(eng.RunUntil([&] { return listener->moveTarget == Vector3::zero(); }, 200));
    const float left = engine::Distance(CamAt(), target);
    // Each step covers a fixed share of what is left, so the camera would only creep toward the
    // target. The glide is cut off with about 0.17 of the 0.4 units remaining.
    EXPECT_NEAR(left, 0.17f, 0.01f) << "an exponential ease that stops short";
    const Vector3 stopped = CamAt();
    Frames(5);
    ExpectNear(CamAt(), stopped);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnMapPointDrag"});
}

// MakeMap adds no trigger, so the one found here was added by the listener itself, with a click
// entry as its only one.
TEST_F(MapPointEventListenerTest, ItsEventTriggerHasOneClickEntry) {
    MakeMap();
    auto* trigger = listener->sceneObject()->GetComponent<ui::EventTrigger>();
    ASSERT_NE(trigger, nullptr);
    ASSERT_EQ(trigger->triggers.size(), 1u);
    EXPECT_EQ(trigger->triggers[0].eventID, ui::EventTriggerType::PointerClick);
    EXPECT_EQ(listener->executionOrder(), MapPointEventListener::kExecutionOrder);
}

// Taps through the event system: the press hits the surface's collider through the map
// camera, and the click reports the hit's world point. The event system's pass comes
// before the listener's update, so a release that ends a small drag (past dragDelta, short
// of the event system's own drag threshold, which would cancel the click) still sees the
// drag and reports nothing.
TEST_F(MapPointEventListenerTest, ATapIsAClickButAReleaseAfterADragIsNot) {
    MakeMap();
    Events();
    // 96 pixels below the centre are 0.7 units by the same scale, which gives the reported point
    // (1.4, -0.7) with the camera at the origin.
    Input::BeginTouch(0, {540 + 192, 960 - 96});  // 192 px at size 7 on 1920 px: 1.4 units
    Frame();
    Input::EndTouch(0);
    Frames(2);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnMapClick 1.400 -0.700"});
    Input::BeginTouch(0, {540, 960});
    Frame();
    // 5 pixels are more than the single pixel the listener tolerates, so this is a drag for the
    // map while the event system still treats the release as a click.
    Input::MoveTouch(0, {545, 960});
    Frame();
    Input::EndTouch(0);
    Frames(2);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnMapPointDrag"});
    // After that release the next tap is a click again (now from where the drag left it).
    const Vector3 at = CamAt();
    // The centre of the screen looks straight at the camera's own x and y, so the expected click
    // point can be read from the camera.
    Input::BeginTouch(0, {540, 960});
    Frame();
    Input::EndTouch(0);
    Frames(2);
    const std::string expected = "OnMapClick " + Fixed(at.x) + " " + Fixed(at.y);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{expected});
}

// The target is cleared even though the running drag suppresses the report: stopping the glide
// does not depend on the click being sent.
TEST_F(MapPointEventListenerTest, AClickStopsAGlide) {
    MakeMap();
    listener->moveTarget = {1, 1, -10};
    listener->isDrag = true;
    listener->OnMapPointClick({0, 0, 0});
    EXPECT_EQ(listener->moveTarget, Vector3::zero());
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{}) << "no click while a drag runs";
}

// The strips cover y 0 to 200 on layer 5 and 1720 to 1920 on layer 8, so the presses at 100 and
// 1800 land on UI. The one at 850 lands on layer 3 and drags the map as if nothing were there.
TEST_F(MapPointEventListenerTest, AFingerOverUiOnLayer5Or8NeitherDragsNorGlidesButStopsAGlide) {
    MakeMap();
    PutUiAt(0, 0, 1080, 200, 5);
    PutUiAt(0, 1720, 1080, 1920, 8);
    PutUiAt(0, 800, 1080, 900, 3);  // another layer: not UI for the map
    for (float y : {100.0f, 1800.0f}) {
        SCOPED_TRACE(y);
        // A non-zero target stands for a glide under way, so the touch has something to stop.
        listener->moveTarget = {2, 2, -10};
        const Vector3 before = CamAt();
        Input::BeginTouch(0, {540, y});
        Frame();
        EXPECT_EQ(listener->moveTarget, Vector3::zero()) << "the glide stops";
        Input::MoveTouch(0, {640, y + 50});
        Frame();
        // A release with movement would start a glide on the open map; the frames after it show
        // that none begins here.
        Input::EndTouch(0, {700, y + 60});
        Frames(3);
        ExpectNear(CamAt(), before);
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
    }
    Input::BeginTouch(0, {540, 850});
    Frame();
    Input::MoveTouch(0, {640, 850});
    Frame();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnMapPointDrag"});
}

TEST_F(MapPointEventListenerTest, TheHitTestReusesOneSharedRecord) {
    MakeMap();
    // Two overlapping pieces make a test yield at least two results, so the list has had to
    // allocate storage before its address is taken.
    PutUiAt(0, 0, 1080, 1920, 5);
    PutUiAt(0, 0, 1080, 1920, 8);
    const auto& probe = BX::Map::UiHitTest::SharedProbe();
    Input::BeginTouch(0, {540, 960});
    Frame();
    // Taken after the first test has grown the list. Emptying a vector keeps its storage, so the
    // address and the capacity should hold as long as the results fit.
    const auto* buffer = probe.results.data();
    const size_t capacity = probe.results.capacity();
    ASSERT_GE(capacity, 2u);
    for (int i = 0; i < 10; ++i) {
        Input::MoveTouch(0, {540.0f + 10 * static_cast<float>(i), 960});
        Frame();
        EXPECT_EQ(probe.results.data(), buffer) << "the same list, no new storage";
        EXPECT_TRUE(probe.results.empty()) << "emptied after each test";
    }
    EXPECT_EQ(probe.results.capacity(), capacity);
    // The last pass of the loop put the finger at 540 + 10 * 9 = 630, so the shared pointer record
    // carries the latest touch.
    EXPECT_EQ(probe.pointer.position.x, 630);
}

TEST_F(MapPointEventListenerTest, SetDragStateTurnsOneFingerInputOff) {
    MakeMap();
    // Turned off before the finger goes down; the 160 pixels that follow neither move the camera
    // nor count as a drag for the scripts.
    listener->SetDragState(false);
    Input::BeginTouch(0, {540, 960});
    Frame();
    Input::MoveTouch(0, {700, 960});
    Frame();
    ExpectNear(CamAt(), {0, 0, -10});
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
}

TEST_F(MapPointEventListenerTest, PinchingZoomsByTheDistanceGainedSinceTheSecondFingerWentDown) {
    MakeMap();
    Input::BeginTouch(0, {440, 960});
    Input::BeginTouch(1, {640, 960});
    Frame();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnMapPointDrag"}) << "once, though both fingers began";
    EXPECT_TRUE(listener->isDrag);
    // The distance between the fingers at touch-down, 640 - 440. Later frames are measured against
    // it and not against the frame before.
    EXPECT_FLOAT_EQ(listener->_lastDis, 200);
    Input::MoveTouch(1, {700, 960});  // 60 px gained
    Frame();
    // Frame time * pixels gained * ScaleSpeed * 0.1. The 60 pixels gained therefore zoom in at 12
    // units of size per second for as long as a finger keeps moving.
    const float step = maptest::kFrame * 60 * 2 * 0.1f;
    EXPECT_FLOAT_EQ(cam->orthographicSize, 7 - step);
    EXPECT_FLOAT_EQ(listener->_newSize, 7 - step);
    EXPECT_EQ(BX::FTUE::FtueManager::Existing(), nullptr) << "asking about the tutorial made no tutorial engine";
    Frame();  // held apart: both stationary, no zoom
    EXPECT_FLOAT_EQ(cam->orthographicSize, 7 - step);
    Input::MoveTouch(1, {700, 961});  // still about 60 px gained since touch-down: the same step again
    Frame();
    EXPECT_NEAR(cam->orthographicSize, 7 - 2 * step, 1e-4f);
    // Swaying by one pixel keeps the finger from being stationary, since a held finger gives no
    // zoom. The steps pile up until the smallest size stops them.
    for (int i = 0; i < 10; ++i) {
        Input::MoveTouch(1, {700, 960.0f + static_cast<float>(i % 2)});
        Frame();
    }
    EXPECT_FLOAT_EQ(cam->orthographicSize, 5.5f) << "never below the smallest size";
    for (int i = 0; i < 30; ++i) {
        // At x = 540 the fingers are 100 pixels apart against 200 at touch-down, so the gain is
        // negative and the size grows until it meets the largest.
        Input::MoveTouch(1, {540, 960.0f + static_cast<float>(i % 2)});  // 100 px closer: zooming out
        Frame();
    }
    EXPECT_FLOAT_EQ(cam->orthographicSize, 11) << "never above the largest size";
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
    Input::BeginTouch(2, {1000, 1000});
    Frame();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{}) << "a third finger is not part of the gesture";
    // Losing one of the two gesture fingers by cancellation ends the drag just as lifting it
    // would, although other touches are still down.
    Input::CancelTouch(1);
    Frame();
    EXPECT_FALSE(listener->isDrag);
}

// Two fingers are held back while a tutorial section runs, while the mask panel is up and
// while the scripts finish a move: no zoom, no report, no clamp; isForce still clears.
TEST_F(MapPointEventListenerTest, TwoFingersAreIgnoredWhileSomethingHoldsTheMap) {
    enum class Hold { Tutorial, MaskPanel, Finishing };
    for (Hold hold : {Hold::Tutorial, Hold::MaskPanel, Hold::Finishing}) {
        SCOPED_TRACE(static_cast<int>(hold));
        MakeMap();
        // Set after MakeMap, so nothing has pulled it back yet; a clamp in either of the next
        // frames would bring x to 13.1625.
        cam->transform().SetLocalPosition({40, 0, -10});  // outside the bounds: a clamp would move it
        SceneObject* top = nullptr;
        if (hold == Hold::Tutorial)
            BX::FTUE::FtueManager::Instance()->CurrentSection = std::make_shared<BX::FTUE::FtueSection>();
        if (hold == Hold::MaskPanel) {
            top = SceneObject::Create("TopCanvas");
            SceneObject::Create("MaskPanel", top);
        }
        if (hold == Hold::Finishing) MapPointEventListener::isFinishing = true;
        // isForce holds the clamp off, so its being cleared while the camera stays at 40 shows
        // that the clamp was skipped for the gesture's own reason.
        listener->isForce = true;
        Input::BeginTouch(0, {440, 960});
        Input::BeginTouch(1, {640, 960});
        Frame();
        Input::MoveTouch(1, {840, 960});
        Frame();
        EXPECT_FALSE(listener->isForce);
        EXPECT_FLOAT_EQ(cam->orthographicSize, 7);
        ExpectNear(CamAt(), {40, 0, -10});
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
        Input::EndTouch(0);
        Input::EndTouch(1);
        Frames(2);
        // Clean up for the next case.
        BX::FTUE::FtueManager::Instance()->CurrentSection = nullptr;
        // Static, so it would carry over into the following cases and hide what they test.
        MapPointEventListener::isFinishing = false;
        if (top) engine::DestroyImmediate(top);
        // Destroys the Cameras root together with the map camera, so that the next MakeMap's path
        // lookup finds the new camera and not this one.
        engine::DestroyImmediate(cam->sceneObject()->transform().parent()->sceneObject());
        engine::DestroyImmediate(listener->sceneObject());
        Frame();
    }
}

// The same pinch runs twice, during the section and after it. The fingers are lifted in between,
// so the second gesture takes its own starting distance, and its 60 pixels zoom in and are
// reported as a new drag.
TEST_F(MapPointEventListenerTest, OnceTheTutorialSectionEndsTwoFingersZoomAgain) {
    MakeMap();
    auto* tutorial = BX::FTUE::FtueManager::Instance();
    tutorial->CurrentSection = std::make_shared<BX::FTUE::FtueSection>();
    Input::BeginTouch(0, {440, 960});
    Input::BeginTouch(1, {640, 960});
    Frame();
    Input::MoveTouch(1, {700, 960});
    Frame();
    EXPECT_FLOAT_EQ(cam->orthographicSize, 7);
    Input::EndTouch(0);
    Input::EndTouch(1);
    Frames(2);
    tutorial->CurrentSection = nullptr;
    Input::BeginTouch(0, {440, 960});
    Input::BeginTouch(1, {640, 960});
    Frame();
    Input::MoveTouch(1, {700, 960});
    Frame();
    EXPECT_LT(cam->orthographicSize, 7);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnMapPointDrag"});
}

// With one finger, finishing blocks the drag but not the clamp, unlike the two-finger case, where
// both are held back. The right limit is the bound less half the view width: 17.1 - 3.9375 =
// 13.1625.
TEST_F(MapPointEventListenerTest, WhileFinishingTapsAreStillReportedAndTheClampRuns) {
    MakeMap({40, 0, -10});
    MapPointEventListener::isFinishing = true;
    Input::BeginTouch(0, {540, 960});
    Frame();
    Input::MoveTouch(0, {700, 960});
    Frame();
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
    // No drag, but the end-of-frame clamp put the camera against the right bound.
    ExpectNear(CamAt(), {17.1f - 7.0f * 1080 / 1920, 0, -10});
    listener->OnMapPointClick({3, 4, 0});
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnMapClick 3.000 4.000"});
}

TEST_F(MapPointEventListenerTest, IsForceSkipsTheClampUntilADragStarts) {
    MakeMap();
    listener->isForce = true;
    // Two frames without a touch leave the camera far outside, so isForce holds for as long as no
    // drag begins.
    cam->transform().SetLocalPosition({40, 0, -10});
    Frames(2);
    ExpectNear(CamAt(), {40, 0, -10});
    Input::BeginTouch(0, {540, 960});
    Frame();
    // 20 pixels move the camera by less than 0.15 units, nowhere near the bound, so its final
    // place comes from the clamp that the drag let back in.
    Input::MoveTouch(0, {560, 960});
    Frame();
    EXPECT_FALSE(listener->isForce);
    ExpectNear(CamAt(), {17.1f - 7.0f * 1080 / 1920, 0, -10});
}

// The clamp: left before right, bottom before top (a view larger than the bounds sits
// against the right and top edges); the camera moves only when something was clamped or
// the caller asks.
TEST_F(MapPointEventListenerTest, TheBoundsClampKeepsTheViewInsideTheMap) {
    // With w = 3.9375 as half the view width and 7 as half its height, the camera may stand
    // between -7.0625 and 13.1625 in x and between -8 and 7.5 in y. z is not limited but taken
    // over with the position, as the last row shows with -3.
    MakeMap();
    const float w = 7.0f * 1080 / 1920;
    struct Case {
        const char* why;
        Vector3 pos;
        bool isUpdate;
        Vector3 expected;
    };
    const Case cases[] = {
        {"inside, no update: the camera stays", {1, 2, -5}, false, {0, 0, -10}},
        {"inside, update: moved there", {1, 2, -5}, true, {1, 2, -5}},
        {"past the left edge", {-20, 0, -10}, false, {-11 + w, 0, -10}},
        {"past the right edge", {30, 0, -10}, false, {17.1f - w, 0, -10}},
        {"below the bottom", {0, -20, -10}, false, {0, -15 + 7, -10}},
        {"above the top", {0, 20, -3}, false, {0, 14.5f - 7, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Every case starts from the same place, so a camera that should stay can be told from one
        // that was moved.
        cam->transform().SetLocalPosition({0, 0, -10});
        listener->CheckMapRageLimit(c.pos, c.isUpdate);
        ExpectNear(CamAt(), c.expected);
    }
    // Bounds narrower than the view: the right and top edges win.
    SetBounds(-1, 1, -2, 2);
    cam->orthographicSize = 7;
    // Worked out from bounds this small, the largest size would be 5.5. Setting it by hand leaves
    // room for the size 7 that the expected position is built on.
    listener->_maxSize = 11;
    listener->CheckMapRageLimit({0, 0, -10}, false);
    ExpectNear(CamAt(), {1 - w, 2 - 7, -10});
}

// The largest size follows the bounds and the aspect; with bounds smaller than the
// closest zoom it stays at the smallest size, so the zoom limits never cross.
TEST_F(MapPointEventListenerTest, TheLargestSizeFollowsTheBoundsAndTheAspect) {
    MakeMap();
    struct Case {
        const char* why;
        int width, height;
        float xMin, xMax, yMin, yMax;
        float maxSize;
    };
    // The expected size is the smallest of 11, half the map's height less 1, and half its width
    // scaled by screen height over width less 1, but at least 5.5. On the square screen the halves
    // give 13.75 and 13.05, so 11 holds; a height of 14 gives 6; a height of 6 would give 2 and is
    // raised to 5.5.
    const Case cases[] = {
        {"portrait, initial bounds", 1080, 1920, -11, 17.1f, -15, 14.5f, 11},
        {"square, initial bounds", 1000, 1000, -11, 17.1f, -15, 14.5f, 11},
        {"16:9 landscape, initial bounds", 1920, 1080, -11, 17.1f, -15, 14.5f, 28.1f * 1080 / 1920 * 0.5f - 1},
        {"low bounds: half the height less 1", 1080, 1920, -20, 20, -4, 10, 6},
        {"bounds below the closest zoom: the smallest size", 1080, 1920, -20, 20, -3, 3, 5.5f},
        {"narrow and landscape: the smallest size", 1920, 1080, -3, 3, -15, 14.5f, 5.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        engine::Screen::SetResolution(c.width, c.height);
        SetBounds(c.xMin, c.xMax, c.yMin, c.yMax);
        // Larger than any limit in the table, so each case has to lower the camera and not merely
        // store the limit.
        cam->orthographicSize = 20;
        listener->CheckCameraOrthographicSizeMax();
        EXPECT_FLOAT_EQ(listener->_maxSize, c.maxSize);
        EXPECT_FLOAT_EQ(cam->orthographicSize, c.maxSize) << "a larger size is lowered";
        EXPECT_GE(listener->_maxSize, listener->_baseSize);
    }
    EXPECT_NEAR(28.1f * 1080 / 1920 * 0.5f - 1, 6.90f, 0.01f);
}

TEST_F(MapPointEventListenerTest, PinchingWithinMapBoundsSmallerThanTheClosestZoomKeepsTheSmallestSize) {
    // Set before the listener is made, because it works out its largest size at creation. Half of
    // 6 less 1 is 2, so the limit is raised to the smallest size and both zoom limits meet at 5.5.
    SetBounds(-20, 20, -3, 3);
    MakeMap();
    EXPECT_FLOAT_EQ(listener->_maxSize, 5.5f);
    Input::BeginTouch(0, {440, 960});
    Input::BeginTouch(1, {640, 960});
    Frame();
    // The fingers end up 460, 340 and 560 pixels apart, against 200 at touch-down, so all three
    // moves ask for a zoom in that the meeting limits leave no room for.
    for (float x : {900.0f, 100.0f, 1000.0f}) {
        Input::MoveTouch(1, {x, 960});
        Frame();
        EXPECT_FLOAT_EQ(cam->orthographicSize, 5.5f);
    }
}

TEST(MapCameraControllerTest, FollowsRaisedAndPulledBackAlongTheTargetsForwardAxis) {
    engine::Engine eng;
    SceneObject* target = SceneObject::Create("Walker");
    target->transform().SetPosition({4, 0, 2});
    target->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));  // facing +x
    auto* follower = SceneObject::Create("Follower")->AddComponent<BX::Map::MapCameraController>();
    // Of the offset (9, 2, 3), the 2 raises the goal and the 3 pulls it back along the direction
    // the target faces. Facing +x from (4, 0, 2), that gives (4 - 3, 0 + 2, 2) = (1, 2, 2).
    EXPECT_TRUE(follower->AddFollow(&target->transform(), {9, 2, 3}));
    SceneObject* other = SceneObject::Create("Other");
    EXPECT_FALSE(follower->AddFollow(&other->transform(), {0, 0, 0})) << "already following";
    EXPECT_EQ(follower->target(), &target->transform());
    eng.Step(0.1f);
    {
        SCOPED_TRACE("x of the offset unused");
        ExpectNear(follower->targetPosition(), {1, 2, 2});
    }
    // The follower starts at the origin and covers a fifth of the way in this 0.1 s step, so its
    // position is the goal times 0.2.
    ExpectNear(follower->transform().position(), Vector3{1, 2, 2} * 0.2f);
    eng.RunFrames(200, 0.1f);
    ExpectNear(follower->transform().position(), {1, 2, 2});
    // A second target is refused while one is being followed, so the first has to be let go before
    // another can be taken.
    follower->StopFollow();
    EXPECT_TRUE(follower->AddFollow(&other->transform(), {0, 0, 0}));
    // The other object stood at the origin with no offset, so a follower still chasing it would
    // leave (1, 2, 2). Staying there shows that the follow ended before any movement.
    engine::DestroyImmediate(other);
    eng.Step(0.1f);
    EXPECT_FALSE(follower->isFollow) << "a destroyed target ends the follow";
    ExpectNear(follower->transform().position(), {1, 2, 2});
}

}  // namespace
