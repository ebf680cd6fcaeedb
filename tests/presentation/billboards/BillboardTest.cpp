// Billboards: the camera they take, how they face it, the axis locks, the refresh routine
// that follows the renderer's visibility, skipped refreshes and the orbit billboard.
#include <gtest/gtest.h>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Orientation.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Visibility.h"
#include "presentation/billboards/OrbitBillboard.h"
#include "presentation/billboards/SimpleBillboard.h"
#include "tests/support/VectorExpect.h"

using namespace BX::Animation;
using engine::Quaternion;
using engine::Vector3;
using bxtest::ExpectNear;

namespace {

class Billboards : public ::testing::Test {
protected:
    engine::Engine eng;

    // The tag also serves as the object's name. It decides whether a billboard without a camera of
    // its own can find this one.
    engine::SceneObject* Camera(const char* tag, Vector3 at, Quaternion rotation = Quaternion::Euler(30, 0, 0)) {
        auto* o = engine::SceneObject::Create(tag);
        o->SetTag(tag);
        o->AddComponent<engine::Camera>();
        o->transform().SetLocalPosition(at);
        o->transform().SetLocalRotation(rotation);
        return o;
    }
    // Made inactive and woken with its settings, as authored data is.
    template <class T>
    T* Board(Vector3 at, float interval = 0, bool withRenderer = false) {
        // Type, axis and camera can still be set after this returns, because the first refresh
        // comes with the next engine step. The interval is passed in so that it is in place before
        // the object wakes.
        auto* o = engine::SceneObject::Create("Board");
        o->SetActive(false);
        o->transform().SetLocalPosition(at);
        // Added before the object is activated, so the billboard wakes with its renderer already
        // beside it.
        if (withRenderer) o->AddComponent<engine::Renderer>();
        auto* b = o->AddComponent<T>();
        b->updateInterval = interval;
        o->SetActive(true);
        return b;
    }
    // Inside the fixture this name hides the engine's function, so the call has to be qualified.
    static Vector3 Forward(const engine::Component* c) { return engine::Forward(c->transform()); }
};

}  // namespace

TEST_F(Billboards, TheCameraSetThenTheTaggedOneThenTheMainOne) {
    // The cameras in this test have different yaws, so a board's forward tells which one it took:
    // yaw 0 gives +z, 90 gives +x and 180 gives -z.
    auto* main = Camera("MainCamera", {0, 0, -10}, Quaternion::Euler(0, 0, 0));
    auto* byMain = Board<SimpleBillboard>({});
    eng.Step(0.1f);
    EXPECT_EQ(byMain->cameraToFace.Get(), &main->transform());

    auto* tagged = Camera("BillboardCamera", {0, 0, -10}, Quaternion::Euler(0, 90, 0));
    auto* byTag = Board<SimpleBillboard>({});
    auto* set = Board<SimpleBillboard>({});
    auto* own = Camera("Untagged", {}, Quaternion::Euler(0, 180, 0));
    // Set before the board's first frame. The search by tag must leave it alone, even though both
    // tagged cameras exist by then.
    set->cameraToFace = &own->transform();
    eng.Step(0.1f);
    EXPECT_EQ(byTag->cameraToFace.Get(), &tagged->transform());
    EXPECT_EQ(set->cameraToFace.Get(), &own->transform());
    ExpectNear(Forward(byTag), {1, 0, 0});
    ExpectNear(Forward(set), {0, 0, -1});
}

TEST_F(Billboards, WithoutAnyCameraNothingTurns) {
    auto* b = Board<SimpleBillboard>({});
    b->transform().SetLocalRotation(Quaternion::Euler(10, 20, 30));
    eng.RunFrames(5, 0.1f);
    EXPECT_EQ(b->cameraToFace.Get(), nullptr);
    // Compared exactly, not approximately: the rotation must be the one set above.
    EXPECT_EQ(b->transform().localRotation(), Quaternion::Euler(10, 20, 30));
}

TEST_F(Billboards, FacingAlongTheViewOrTowardTheCameraAndInverse) {
    // Boards of the default type copy the camera's view direction, so their place at x = 3 plays
    // no part. The CameraPosition boards stand at the origin, which makes the direction to the
    // camera simply its position, normalized.
    auto* cam = Camera("MainCamera", {0, 10, -10});
    auto* facing = Board<SimpleBillboard>({3, 0, 0});
    auto* back = Board<SimpleBillboard>({3, 0, 0});
    back->inverseDirection = true;
    auto* toward = Board<SimpleBillboard>({0, 0, 0});
    toward->type = BillboardType::CameraPosition;
    auto* away = Board<SimpleBillboard>({0, 0, 0});
    away->type = BillboardType::CameraPosition;
    away->inverseDirection = true;
    eng.Step(0.1f);
    const Vector3 f = engine::Forward(cam->transform());
    ExpectNear(Forward(facing), f);
    ExpectNear(Forward(back), -f);  // points back toward the camera
    ExpectNear(Forward(toward), engine::Normalize({0, 10, -10}));
    ExpectNear(Forward(away), engine::Normalize({0, -10, 10}));
}

TEST_F(Billboards, AxisLocksRemoveThePartAlongTheAxis) {
    Camera("MainCamera", {0, 10, -1});  // above and a little in front
    auto* upright = Board<SimpleBillboard>({});
    upright->type = BillboardType::CameraPosition;
    // The look toward the camera is (0, 10, -1). Taking out the part along the board's own up, (0,
    // 10, 0), leaves (0, 0, -1), while the unlocked board keeps the steep look.
    upright->axis = BillboardAxis::LocalY;
    auto* free = Board<SimpleBillboard>({});
    free->type = BillboardType::CameraPosition;
    eng.Step(0.1f);
    ExpectNear(Forward(upright), {0, 0, -1});  // kept in its own horizontal plane
    ExpectNear(Forward(free), engine::Normalize({0, 10, -1}));

    // FixLookDirection changes its argument in place, so the vector is filled again before each
    // call. With right at -x, the part of (1, 2, 3) along it is (1, 0, 0) and (0, 2, 3) remains;
    // the sign of the axis makes no difference.
    Vector3 look{1, 2, 3};
    upright->axis = BillboardAxis::LocalX;  // its own right is now world -x
    upright->FixLookDirection(look);
    ExpectNear(look, {0, 2, 3});
    look = {1, 2, 3};
    upright->axis = static_cast<BillboardAxis>(7);  // any other value: the world up
    upright->FixLookDirection(look);
    ExpectNear(look, {1, 0, 3});
    look = {1, 2, 3};
    // Arbitrary locks nothing, so the look comes back unchanged.
    upright->axis = BillboardAxis::Arbitrary;
    upright->FixLookDirection(look);
    ExpectNear(look, {1, 2, 3});
}

TEST_F(Billboards, ALookLeftEmptyByTheLockKeepsTheRotation) {
    Camera("MainCamera", {0, 10, 0});  // straight above
    auto* b = Board<SimpleBillboard>({});
    b->type = BillboardType::CameraPosition;
    // The whole look, (0, 10, 0), lies along the locked axis, so nothing is left to build a
    // rotation from. The start at yaw 40 would expose a fall back to identity.
    b->axis = BillboardAxis::LocalY;
    b->transform().SetLocalRotation(Quaternion::Euler(0, 40, 0));
    eng.RunFrames(3, 0.1f);
    EXPECT_TRUE(engine::Approximately(b->transform().rotation(), Quaternion::Euler(0, 40, 0)));
    EXPECT_TRUE(engine::Approximately(b->myRot, Quaternion::Euler(0, 40, 0)));
}

TEST_F(Billboards, RefreshesFollowTheRenderersVisibility) {
    auto* cam = Camera("MainCamera", {0, 0, -10}, Quaternion::Euler(0, 0, 0));
    auto* b = Board<SimpleBillboard>({}, 0, true);
    auto* renderer = b->sceneObject()->GetComponent<engine::Renderer>();
    eng.Step(0.1f);  // the first frame's forced refresh happens anyway
    ExpectNear(Forward(b), {0, 0, 1});
    cam->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    // Three frames with a turned camera and no change in the board: with a renderer present,
    // refreshing waits for a visibility event.
    eng.RunFrames(3, 0.1f);
    ExpectNear(Forward(b), {0, 0, 1});  // not visible: no routine
    engine::RaiseVisibilityChange(*renderer, true);
    // No engine step lies between the event and this check, so the refresh has to happen inside
    // the event call.
    ExpectNear(Forward(b), {1, 0, 0});  // the routine's first refresh runs at once
    cam->transform().SetLocalRotation(Quaternion::Euler(0, 180, 0));
    eng.Step(0.1f);
    ExpectNear(Forward(b), {0, 0, -1});
    engine::RaiseVisibilityChange(*renderer, false);
    // Yaw 270 would turn the board to -x. The checks below still find -z, so neither the hidden
    // nor the disabled board took it up.
    cam->transform().SetLocalRotation(Quaternion::Euler(0, 270, 0));
    eng.RunFrames(3, 0.1f);
    ExpectNear(Forward(b), {0, 0, -1});
    b->SetEnabled(false);
    engine::RaiseVisibilityChange(*renderer, true);  // a disabled billboard starts nothing
    eng.RunFrames(3, 0.1f);
    ExpectNear(Forward(b), {0, 0, -1});
}

TEST_F(Billboards, NothingMovedMeansNothingIsWritten) {
    auto* cam = Camera("MainCamera", {0, 5, -10});
    auto* facing = Board<SimpleBillboard>({});
    auto* toward = Board<SimpleBillboard>({2, 0, 0});
    toward->type = BillboardType::CameraPosition;
    eng.Step(0.1f);
    // Clears the mark that a transform write leaves, so a mark found later proves that a refresh
    // wrote again.
    facing->transform().SetHasChanged(false);
    toward->transform().SetHasChanged(false);
    eng.RunFrames(5, 0.1f);
    EXPECT_FALSE(facing->transform().hasChanged());
    EXPECT_FALSE(toward->transform().hasChanged());
    // The first board follows the camera's rotation, which stays the same. For the other, the look
    // goes from (-2, 5, -10) to (-2, 5, -9), so it has to be written.
    cam->transform().SetLocalPosition({0, 5, -9});  // moves: only the one facing the position turns
    eng.Step(0.1f);
    EXPECT_FALSE(facing->transform().hasChanged());
    EXPECT_TRUE(toward->transform().hasChanged());
    cam->transform().SetLocalRotation(Quaternion::Euler(20, 0, 0));
    eng.Step(0.1f);
    EXPECT_TRUE(facing->transform().hasChanged());
    facing->transform().SetHasChanged(false);
    // The camera is still here. Skipping on an unmoved camera alone would leave this turn in
    // place, so the board's own rotation has to count as well.
    facing->transform().SetLocalRotation(Quaternion::identity());  // turned from outside: turned back
    eng.Step(0.1f);
    ExpectNear(Forward(facing), engine::Forward(cam->transform()));
}

TEST_F(Billboards, TheIntervalIsFixedAtTheFirstFrame) {
    auto* cam = Camera("MainCamera", {0, 0, -10}, Quaternion::identity());
    auto* b = Board<SimpleBillboard>({}, 0.25f);
    std::vector<int> written;
    for (int frame = 1; frame <= 9; ++frame) {
        b->transform().SetHasChanged(false);
        // A new yaw each frame gives every refresh something to write; with a still camera the
        // refresh would be skipped and the frame not recorded.
        cam->transform().SetLocalRotation(Quaternion::Euler(0, static_cast<float>(frame), 0));
        // 0.0625 is 1/16, exact in binary, so four steps add up to exactly 0.25 and the refreshes
        // fall on frames 1, 5 and 9 without rounding drift.
        eng.Step(0.0625f);
        if (b->transform().hasChanged()) written.push_back(frame);
        if (frame == 1) b->updateInterval = 0;  // too late: the wait was made
    }
    EXPECT_EQ(written, (std::vector<int>{1, 5, 9}));
    EXPECT_FLOAT_EQ(b->wf->seconds, 0.25f);
}

TEST_F(Billboards, OrbitKeepsItsDistanceOnTheCamerasSide) {
    auto* cam = Camera("MainCamera", {0, 0, -10}, Quaternion::identity());
    // With no anchor object set, the board circles the origin and its own (5, 5, 5) is dropped.
    // The camera lies toward -z, so a distance of 2 puts the board at (0, 0, -2), looking on
    // toward the camera.
    auto* b = Board<OrbitBillboard>({5, 5, 5});
    b->distToAnchor = 2;
    eng.Step(0.1f);
    ExpectNear(b->transform().position(), {0, 0, -2});
    ExpectNear(Forward(b), {0, 0, -1});
    cam->transform().SetLocalPosition({10, 0, 0});
    eng.Step(0.1f);  // follows the camera around the anchor at the next refresh
    ExpectNear(b->transform().position(), {2, 0, 0});
    ExpectNear(Forward(b), {1, 0, 0});

    auto* mirrored = Board<OrbitBillboard>({});
    mirrored->distToAnchor = 2;
    mirrored->inverseDirection = true;
    auto anchor = engine::SceneObject::Create("Anchor");
    // From this anchor the camera at (10, 0, 0) lies along (10, 0, -4), and the board goes 2 units
    // that way, to about (1.86, 0, 3.26).
    anchor->transform().SetLocalPosition({0, 0, 4});
    mirrored->anchorObject = &anchor->transform();
    eng.Step(0.1f);
    ExpectNear(mirrored->transform().position(), Vector3{0, 0, 4} + engine::Normalize({10, 0, -4}) * 2);
    // The inverse board looks at the camera's mirror image through the anchor: 2 * (0, 0, 4) -
    // (10, 0, 0) = (-10, 0, 8).
    ExpectNear(Forward(mirrored), engine::Normalize(Vector3{-10, 0, 8} - mirrored->transform().position()));
}

TEST_F(Billboards, OrbitMeasuresANegativeDistanceOnceWithoutMoving) {
    auto* cam = Camera("MainCamera", {0, 0, -10}, Quaternion::identity());
    auto* b = Board<OrbitBillboard>({3, 0, 4});
    // A negative distance asks for the present one to be measured: (3, 0, 4) is 5 from the origin.
    // That refresh writes the result back to the field and leaves the board where it is; later
    // ones use the 5 as an ordinary distance.
    b->distToAnchor = -1;
    eng.Step(0.1f);
    EXPECT_FLOAT_EQ(b->distToAnchor, 5);
    ExpectNear(b->transform().position(), {3, 0, 4});
    cam->transform().SetLocalPosition({0, 20, 0});
    eng.Step(0.1f);
    ExpectNear(b->transform().position(), {0, 5, 0});
    EXPECT_FLOAT_EQ(b->distToAnchor, 5);
    // The camera's up is the up: looking straight up along it keeps a sound rotation.
    ExpectNear(Forward(b), {0, 1, 0});
    // Camera and anchor coincide, so there is no direction in which to apply the distance.
    cam->transform().SetLocalPosition({0, 0, 0});  // the camera on the anchor: placed on the anchor
    eng.Step(0.1f);
    ExpectNear(b->transform().position(), {0, 0, 0});
}
