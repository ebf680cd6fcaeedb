// The ground-plane camera rig: grab-the-ground drags, pinch zoom, following a target
// inside the screen rectangle, scripted pans, direct placement and joystick gating, all
// on the driven clock with the rig's camera pitched 45 degrees, 10 units up.
#include "map/camera/CameraController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/RectTransform.h"
#include "platform/tween/Ease.h"
#include "tests/map/MapInputFixture.h"
#include "tests/support/VectorExpect.h"

using BX::CameraController;
using BX::CameraFollowingState;
using bxtest::ExpectNear;
using engine::Input;
using engine::SceneObject;
using engine::Vector3;

namespace {

constexpr float kPixelsPerUnit = 1920.0f / 14;  // camera size 7 on a 1920-pixel-high screen

// A script callback that records what the rig looked like when it was called.
struct RecordingCallback final : BX::ScriptFunction {
    const CameraController* rig = nullptr;
    std::vector<bool> panningWhenCalled;
    bool Call(std::span<const BX::ScriptValue> args, BX::ScriptValue*) override {
        EXPECT_TRUE(args.empty());
        panningWhenCalled.push_back(rig->isPanning);
        return true;
    }
};

class CameraControllerTest : public maptest::MapInputWorld {
protected:
    void SetUp() override {
        MapInputWorld::SetUp();
        SceneObject* rigObject = SceneObject::Create("Rig");
        SceneObject* camObject = SceneObject::Create("MapCamera", rigObject);
        camObject->transform().SetLocalPosition({0, 10, -10});
        camObject->transform().SetLocalRotation(engine::Quaternion::Euler(45, 0, 0));
        cam = camObject->AddComponent<engine::Camera>();
        cam->orthographicSize = 7;
        rig = rigObject->AddComponent<CameraController>();
        rig->mapCamera = cam;
        Frame();  // Start
    }
    // The screen rectangle of the follow rule: a screen-space overlay (no main camera),
    // so its world points are pixels.
    void MakeCameraRect(float width, float height) {
        SceneObject* canvas = SceneObject::Create("UICanvas");
        SceneObject* panel = SceneObject::Create("CameraRectPanel", canvas);
        panel->transform().SetPosition({540, 960, 0});
        panel->AddComponent<engine::RectTransform>()->SetSizeDelta({width, height});
    }
    SceneObject* MakeTarget(Vector3 at) {
        SceneObject* t = SceneObject::Create("Target");
        t->transform().SetPosition(at);
        return t;
    }
    Vector3 RigAt() const { return rig->transform().position(); }

    CameraController* rig = nullptr;
    engine::Camera* cam = nullptr;
};

TEST_F(CameraControllerTest, APitchOf45AtHeight10LooksAtTheGround14Point142Ahead) {
    EXPECT_NEAR(rig->cameraDistance, 14.142f, 1e-3f);
    ExpectNear(rig->screen_center_view_port, {0.5f, 0.5f, rig->cameraDistance});
    ExpectNear(rig->ScreenCenterGroundPoint(), {0, 0, 0}, 1e-3f);
    // One camera-size unit to the right on the screen is one unit of x on the ground.
    ExpectNear(rig->GroundPointUnder({540 + kPixelsPerUnit, 960}), {1, 0, 0}, 1e-3f);
}

TEST_F(CameraControllerTest, ACameraLookingAlongTheGroundKeepsADistanceOfItsHeight) {
    // A pitch of 0 has no ground point ahead: the sine is not positive, so the factor is 1.
    cam->transform().SetLocalRotation(engine::Quaternion::identity());
    SceneObject* o = SceneObject::Create("Level");
    auto* level = o->AddComponent<CameraController>();
    level->mapCamera = cam;
    Frame();
    EXPECT_FLOAT_EQ(level->cameraDistance, 10);
}

TEST_F(CameraControllerTest, AOneFingerDragGrabsTheGroundAfterItsThreshold) {
    Input::BeginTouch(0, {540, 960});
    Frame();
    EXPECT_TRUE(rig->isDragging);
    ExpectNear(rig->startRayPoint, {0, 0, 0}, 1e-3f);
    Input::MoveTouch(0, {540.2f, 960});  // 0.2 px: below the threshold of 0.3
    Frame();
    EXPECT_FALSE(rig->isRotatingOrMoving);
    Input::MoveTouch(0, {541, 960});  // 0.8 px from the reference: the drag begins, nothing moves yet
    Frame();
    EXPECT_TRUE(rig->isRotatingOrMoving);
    ExpectNear(RigAt(), {0, 0, 0});
    Input::MoveTouch(0, {540 + kPixelsPerUnit, 960});
    Frame();
    // Under the finger lies (1, 0, 0): the rig aims at (-1, 0, 0) and goes half way.
    ExpectNear(RigAt(), {-0.5f, 0, 0}, 1e-3f);
    EXPECT_TRUE(rig->NeedUpdateCorner);
    Input::MoveTouch(0, {541 + kPixelsPerUnit, 960});
    Frame();
    const float g = -0.5f + (kPixelsPerUnit + 1) / kPixelsPerUnit;  // ground x under the finger
    ExpectNear(RigAt(), {(-0.5f + (-0.5f - g)) / 2, 0, 0}, 1e-3f);
    ExpectNear(rig->CurrentCenterPos, RigAt(), 1e-3f);
    Input::EndTouch(0);
    Frame();
    EXPECT_FALSE(rig->isDragging);
    EXPECT_FALSE(rig->isRotatingOrMoving);
}

TEST_F(CameraControllerTest, ATouchBeganOnTheUiDragsOnlyOnceItHasMovedOffIt) {
    PutUiAt(0, 0, 1080, 300, 5);
    PutUiAt(0, 1500, 1080, 1920, 8);  // layer 8 does not stop the rig
    Input::BeginTouch(0, {540, 100});
    Frame();
    EXPECT_FALSE(rig->isDragging);
    Input::MoveTouch(0, {540, 200});
    Frame();
    EXPECT_FALSE(rig->isDragging) << "still over the UI";
    Input::MoveTouch(0, {540, 960});
    Frame();
    EXPECT_TRUE(rig->isDragging);
    {
        SCOPED_TRACE("the drag starts where it left the UI");
        ExpectNear(rig->startRayPoint, {0, 0, 0}, 1e-3f);
    }
    Input::EndTouch(0);
    Frames(2);
    Input::BeginTouch(0, {540, 1700});
    Frame();
    EXPECT_TRUE(rig->isDragging);
}

TEST_F(CameraControllerTest, PinchingChangesTheSizeByThePixelDistanceWithinTheLimits) {
    Input::BeginTouch(0, {440, 960});
    Input::BeginTouch(1, {640, 960});
    Frame();
    EXPECT_FLOAT_EQ(rig->_mobileDist, 200);
    Input::MoveTouch(1, {740, 960});  // 100 px apart more: size 7 - 3
    Frame();
    EXPECT_FLOAT_EQ(cam->orthographicSize, 4);
    EXPECT_TRUE(rig->isRotatingOrMoving);
    Input::MoveTouch(1, {840, 960});
    Frame();
    EXPECT_FLOAT_EQ(cam->orthographicSize, 4) << "never below minFov";
    Frame();  // both stationary
    EXPECT_FALSE(rig->isRotatingOrMoving);
    Input::MoveTouch(1, {640, 960});  // 200 px closer: + 6, capped
    Frame();
    EXPECT_FLOAT_EQ(cam->orthographicSize, 7) << "never above maxFov";
    Input::MoveTouch(1, {690, 960});
    Frame();
    EXPECT_FLOAT_EQ(cam->orthographicSize, 5.5f);
}

TEST_F(CameraControllerTest, AfterAPinchOneFingerWaitsUntilEveryFingerIsUp) {
    Input::BeginTouch(0, {440, 960});
    Input::BeginTouch(1, {640, 960});
    Frame();
    Input::EndTouch(1);
    Frames(2);
    Input::MoveTouch(0, {300, 960});
    Frame();
    Input::MoveTouch(0, {100, 960});
    Frame();
    EXPECT_FALSE(rig->isDragging);
    ExpectNear(RigAt(), {0, 0, 0});
    Input::EndTouch(0);
    Frames(2);
    EXPECT_FALSE(rig->moreTouches);
    Input::BeginTouch(0, {540, 960});
    Frame();
    EXPECT_TRUE(rig->isDragging);
}

TEST_F(CameraControllerTest, TheJoystickStopsOneFingerButNotTheZoom) {
    rig->SetUsingJoyStick(true);
    Input::BeginTouch(0, {540, 960});
    Frame();
    Input::MoveTouch(0, {700, 960});
    Frame();
    Input::MoveTouch(0, {900, 960});
    Frame();
    EXPECT_FALSE(rig->isDragging);
    ExpectNear(RigAt(), {0, 0, 0});
    Input::BeginTouch(1, {1000, 960});
    Frame();
    Input::MoveTouch(1, {1050, 960});  // 50 px apart more: - 1.5
    Frame();
    EXPECT_FLOAT_EQ(cam->orthographicSize, 5.5f);
}

TEST_F(CameraControllerTest, FollowingKeepsTheOffsetInsideTheRectangleAndRecentresOnceOutside) {
    MakeCameraRect(1000, 1000);
    rig->transform().SetPosition({2, 0, 1});
    SceneObject* target = MakeTarget({0, 0, 0});
    rig->SetFollowingObj(target);
    EXPECT_TRUE(rig->isCameraFollowing);
    EXPECT_EQ(rig->cameraFollowingState, static_cast<int>(CameraFollowingState::IN_FOLLOWING));
    ExpectNear(rig->followedOffset, {2, 0, 1});
    Frame();
    // One tenth of the way to the offset plus 0.5 on x and z.
    ExpectNear(RigAt(), {2.05f, 0, 1.05f}, 1e-4f);
    EXPECT_TRUE(rig->NeedUpdateCorner);
    Frames(150);
    ExpectNear(RigAt(), {2.5f, 0, 1.5f}, 1e-3f);
    target->transform().SetPosition({20, 0, 0});  // far off the rectangle
    Frame();
    ExpectNear(rig->followedOffset, {0, 0, 0});
    Frames(150);
    ExpectNear(RigAt(), {20.5f, 0, 0.5f}, 1e-3f);
    target->transform().SetPosition({19, 0, 0});  // back inside: the offset stays zero
    Frames(150);
    ExpectNear(RigAt(), {19.5f, 0, 0.5f}, 1e-3f);
    rig->SetFollowingObj(target);  // the current target: nothing changes
    EXPECT_EQ(rig->cameraFollowingState, 1);
    ExpectNear(rig->followedOffset, {0, 0, 0});
}

TEST_F(CameraControllerTest, DroppingTheTargetEasesToItsLastPositionAndStops) {
    MakeCameraRect(1000, 1000);
    SceneObject* target = MakeTarget({1, 0, 1});
    rig->SetFollowingObj(target);
    Frames(3);
    rig->SetFollowingObj(nullptr);
    EXPECT_FALSE(rig->isCameraFollowing);
    EXPECT_EQ(rig->cameraFollowingState, static_cast<int>(CameraFollowingState::TO_BE_STOP_FOLLOWING));
    ExpectNear(rig->finalFollowingPos, {1, 0, 1});
    target->transform().SetPosition({5, 0, 5});  // no longer followed
    ASSERT_TRUE(eng.RunUntil([&] { return rig->cameraFollowingState == 0; }, 400));
    {
        SCOPED_TRACE("the offset (-1, 0, -1) plus 0.5");
        ExpectNear(RigAt(), {0.5f, 0, 0.5f}, 2e-3f);
    }
    const Vector3 stopped = RigAt();
    Frames(5);
    {
        SCOPED_TRACE("no longer following");
        ExpectNear(RigAt(), stopped);
    }
}

TEST_F(CameraControllerTest, ATargetDestroyedWhileFollowedIsTreatedAsDroppedWhereLastSeen) {
    MakeCameraRect(100, 100);  // the targets are outside: the rig centres on them
    SceneObject* first = MakeTarget({-3, 0, 0});
    rig->SetFollowingObj(first);
    rig->SetFollowingObj(nullptr);  // an old drop leaves finalFollowingPos at (-3, 0, 0)
    ASSERT_TRUE(eng.RunUntil([&] { return rig->cameraFollowingState == 0; }, 400));
    SceneObject* second = MakeTarget({4, 0, 2});
    rig->SetFollowingObj(second);
    Frames(3);
    second->transform().SetPosition({6, 0, 2});
    Frame();
    engine::DestroyImmediate(second);
    Frame();
    EXPECT_EQ(rig->cameraFollowingState, static_cast<int>(CameraFollowingState::TO_BE_STOP_FOLLOWING));
    {
        SCOPED_TRACE("where it was last seen, not the old drop");
        ExpectNear(rig->finalFollowingPos, {6, 0, 2});
    }
    ASSERT_TRUE(eng.RunUntil([&] { return rig->cameraFollowingState == 0; }, 400)) << "the follow ends";
    ExpectNear(RigAt(), {6.5f, 0, 2.5f}, 2e-3f);
    // Dropping a destroyed target by hand does the same.
    SceneObject* third = MakeTarget({1, 0, 1});
    rig->SetFollowingObj(third);
    Frame();
    engine::DestroyImmediate(third);
    rig->SetFollowingObj(nullptr);
    EXPECT_EQ(rig->cameraFollowingState, 2);
    ExpectNear(rig->finalFollowingPos, {1, 0, 1});
}

TEST_F(CameraControllerTest, WithoutTheRectangleTheRigCentresOnTheTargetAndSaysSoOnce) {
    engine::LogCapture cap;
    rig->transform().SetPosition({2, 0, 1});
    rig->SetFollowingObj(MakeTarget({0, 0, 0}));
    Frames(150);
    ExpectNear(RigAt(), {0.5f, 0, 0.5f}, 1e-3f);
    EXPECT_EQ(cap.Warnings(), std::vector<std::string>{"CameraController: no rectangle at /UICanvas/CameraRectPanel"});
}

TEST_F(CameraControllerTest, ADragPastItsThresholdDropsTheFollowedTarget) {
    MakeCameraRect(1000, 1000);
    rig->SetFollowingObj(MakeTarget({0, 0, 0}));
    Frame();
    Input::BeginTouch(0, {540, 960});
    Frame();
    Input::MoveTouch(0, {545, 960});
    Frame();
    EXPECT_EQ(rig->cameraFollowingState, 0);
    EXPECT_FALSE(rig->isCameraFollowing);
    EXPECT_EQ(rig->FollowingTarget.Get(), nullptr);
}

TEST_F(CameraControllerTest, PutAsideAndResumeFollowsTheSameObjectWithAFreshOffset) {
    MakeCameraRect(1000, 1000);
    SceneObject* target = MakeTarget({0, 0, 0});
    rig->SetFollowingObj(target);
    Frames(2);
    rig->SetCameraFollow(false);
    EXPECT_EQ(rig->cameraFollowingState, 0);
    EXPECT_EQ(rig->FollowingTarget.Get(), nullptr);
    EXPECT_EQ(rig->BackedUpFollowingTarget.Get(), target);
    rig->transform().SetPosition({3, 0, 0});
    rig->SetCameraFollow(true);
    EXPECT_EQ(rig->FollowingTarget.Get(), target);
    EXPECT_EQ(rig->BackedUpFollowingTarget.Get(), nullptr);
    EXPECT_EQ(rig->cameraFollowingState, 1);
    ExpectNear(rig->followedOffset, {3, 0, 0});
}

TEST_F(CameraControllerTest, SetCameraPosPlacesTheRigOnTheGroundAndStopsFollowing) {
    SceneObject* target = MakeTarget({0, 0, 0});
    rig->SetFollowingObj(target);
    rig->NeedUpdateCorner = false;
    rig->SetCameraPos({4, 9, -2});
    ExpectNear(RigAt(), {4, 0, -2});
    EXPECT_EQ(rig->cameraFollowingState, 0);
    EXPECT_EQ(rig->FollowingTarget.Get(), target) << "the target stays set";
    EXPECT_TRUE(rig->NeedUpdateCorner);
    ExpectNear(rig->CurrentCenterPos, {4, 0, -2}, 1e-3f);
}

// The pan's ease: numbers 2..35 are the library's eases, every other one linear.
TEST_F(CameraControllerTest, PanningEasesByNumberAndCallsBackAfterThePanEnds) {
    for (int easeType : {0, 1, 2, 5, 18, 30, 35, 36, -4}) {
        SCOPED_TRACE(easeType);
        rig->transform().SetLocalPosition({0, 0, 0});
        auto callback = std::make_shared<RecordingCallback>();
        callback->rig = rig;
        rig->SetCameraPanningPos(8, 4, 1, easeType, true, callback);
        EXPECT_TRUE(rig->isPanning);
        Frame(0.5f);
        const tween::Ease ease = easeType >= 2 && easeType <= 35 ? static_cast<tween::Ease>(easeType) : tween::Ease::Linear;
        const float e = tween::Evaluate(ease, 0.5f);
        ExpectNear(rig->transform().localPosition(), {8 * e, 0, 4 * e}, 1e-4f);
        EXPECT_TRUE(rig->isPanning);
        EXPECT_TRUE(callback->panningWhenCalled.empty());
        Frame(0.5f);
        ExpectNear(rig->transform().localPosition(), {8, 0, 4});
        EXPECT_FALSE(rig->isPanning);
        EXPECT_EQ(callback->panningWhenCalled, std::vector<bool>{false}) << "once, after isPanning cleared";
        Frames(2);
        EXPECT_EQ(callback->panningWhenCalled.size(), 1u);
    }
}

TEST_F(CameraControllerTest, WhileAPanRunsFollowingAndTouchesWait) {
    MakeCameraRect(1000, 1000);
    rig->SetFollowingObj(MakeTarget({0, 0, 0}));
    rig->SetCameraPanningPos(10, 0, 1, 1, false, nullptr);
    Input::BeginTouch(0, {540, 960});
    Frame(0.25f);
    EXPECT_FALSE(rig->isDragging);
    ExpectNear(rig->transform().localPosition(), {2.5f, 0, 0});
    Frame(0.25f);
    // Tweens advance after the late updates: the centre point is the one of the frame before.
    ExpectNear(rig->CurrentCenterPos, {2.5f, 0, 0}, 1e-3f);
    Frame(0.5f);
    EXPECT_FALSE(rig->isPanning);
    ExpectNear(RigAt(), {10, 0, 0});
    Frame();
    // disableFollowing does nothing: once the pan is over, the follow ease goes on from
    // where it was, one tenth of the way from the target to the target plus 0.5.
    ExpectNear(RigAt(), {0.05f, 0, 0.05f}, 1e-3f);
}

}  // namespace
