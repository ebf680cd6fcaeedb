// The orthographic camera's conversions between world, viewport and screen, its rays,
// the screen size they use, and planes that rays meet.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Screen.h"
#include "tests/support/VectorExpect.h"

using engine::Camera;
using engine::Screen;
using engine::Vector3;
using bxtest::ExpectNear;

namespace {

class CameraProjectionTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::SetResolution(1000, 500); }
    void TearDown() override { Screen::SetResolution(Screen::kDefaultWidth, Screen::kDefaultHeight); }
    Camera* MakeCamera(Vector3 at, Vector3 euler, float size) {
        auto* o = engine::SceneObject::Create("Cam");
        o->transform().SetPosition(at);
        o->transform().SetRotation(engine::Quaternion::Euler(euler.x, euler.y, euler.z));
        auto* c = o->AddComponent<Camera>();
        c->orthographicSize = size;
        return c;
    }
    engine::Engine eng;
};

TEST(ScreenTest, StartsAsAPortraitPhoneAndNeverHasAZeroSide) {
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    Screen::SetResolution(0, -5);
    EXPECT_EQ(Screen::width(), 1);
    EXPECT_EQ(Screen::height(), 1);
    Screen::SetResolution(1920, 1080);
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
}

TEST_F(CameraProjectionTest, LookingDownZHalfTheHeightIsTheSize) {
    Camera* c = MakeCamera({10, 20, -10}, {0, 0, 0}, 5);  // 20 x 10 world units on screen
    EXPECT_FLOAT_EQ(c->aspect(), 2);
    ExpectNear(c->ScreenToWorldPoint({500, 250, 10}), {10, 20, 0});
    ExpectNear(c->ScreenToWorldPoint({0, 0, 0}), {0, 15, -10});
    ExpectNear(c->ScreenToWorldPoint({1000, 500, 3}), {20, 25, -7});
    ExpectNear(c->WorldToScreenPoint({15, 22.5f, 4}), {750, 375, 14});
    ExpectNear(c->WorldToViewportPoint({15, 22.5f, 4}), {0.75f, 0.75f, 14});
    ExpectNear(c->ViewportToWorldPoint({0.25f, 1, 1}), {5, 25, -9});
    ExpectNear(c->ScreenToViewportPoint({100, 50, 2}), {0.1f, 0.1f, 2});
    ExpectNear(c->ViewportToScreenPoint({0.1f, 0.1f, 2}), {100, 50, 2});
    // A round trip through every space.
    const Vector3 w{12.5f, 17, 30};
    ExpectNear(c->ScreenToWorldPoint(c->WorldToScreenPoint(w)), w);
}

// A unit per pixel on the default screen: whole pixels map to whole world units exactly
// (code that lays UI rectangles over world objects compares them exactly).
TEST_F(CameraProjectionTest, AUnitPerPixelIsExact) {
    Screen::SetResolution(1080, 1920);
    Camera* c = MakeCamera({540, 960, -10}, {0, 0, 0}, 960);
    for (const Vector3 w : {Vector3{100, 200, 0}, Vector3{400, 350, 0}, Vector3{175, 237.5f, 0}, Vector3{325, 312.5f, 0}}) {
        EXPECT_EQ(c->WorldToScreenPoint(w), (Vector3{w.x, w.y, 10}));
        EXPECT_EQ(c->ScreenToWorldPoint({w.x, w.y, 10}), w);
    }
}

TEST_F(CameraProjectionTest, RaysStartOnTheNearPlaneAlongTheViewDirection) {
    Camera* c = MakeCamera({0, 10, 0}, {90, 0, 0}, 5);  // looking straight down
    const engine::Ray r = c->ScreenPointToRay({750, 250, 0});
    ExpectNear(r.direction, {0, -1, 0});
    // Screen x runs along world x; screen y along world +z (the camera's up).
    ExpectNear(r.origin, {5, 10 - 0.3f, 0});
    const engine::Ray v = c->ViewportPointToRay({0.5f, 1, 0});
    ExpectNear(v.origin, {0, 9.7f, 5});
}

TEST_F(CameraProjectionTest, ATiltedCameraMeetsTheGroundAtItsDistance) {
    // Pitch 45 at height 10: the screen centre lies 10 / sin(45) = 14.142 ahead on the ground.
    Camera* c = MakeCamera({0, 10, -10}, {45, 0, 0}, 5);
    const float distance = 10 / std::sin(45 * 3.14159265f / 180);
    EXPECT_NEAR(distance, 14.142f, 1e-3f);
    ExpectNear(c->ViewportToWorldPoint({0.5f, 0.5f, distance}), {0, 0, 0});
    const engine::Plane ground({0, 1, 0}, {0, 0, 0});
    float enter = 0;
    const engine::Ray r = c->ScreenPointToRay({500, 250, 0});
    ASSERT_TRUE(ground.Raycast(r, enter));
    ExpectNear(r.GetPoint(enter), {0, 0, 0});
}

TEST(PlaneTest, RaycastGivesSignedDistancesAndZeroWhenParallel) {
    const engine::Plane ground({0, 2, 0}, {0, 1, 0});  // y = 1; normal normalised
    ExpectNear(ground.normal, {0, 1, 0});
    EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({4, 3, 4}), 2);
    float enter = 7;
    EXPECT_TRUE(ground.Raycast(engine::Ray({0, 5, 0}, {0, -2, 0}), enter));
    EXPECT_FLOAT_EQ(enter, 4);
    EXPECT_FALSE(ground.Raycast(engine::Ray({0, 5, 0}, {0, 1, 0}), enter)) << "the plane is behind";
    EXPECT_FLOAT_EQ(enter, -4);
    EXPECT_FALSE(ground.Raycast(engine::Ray({0, 5, 0}, {1, 0, 0}), enter));
    EXPECT_EQ(enter, 0) << "parallel: the ray's origin";
}

}  // namespace
