// Rotations and directions: slerp, look rotations, the engine's approximate equality, and
// turning transforms (axes, LookAt, Rotate in own or world space).
#include "platform/engine/Orientation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Engine.h"
#include "tests/support/VectorExpect.h"

using engine::Quaternion;
using engine::Vector3;
using bxtest::ExpectNear;

namespace {

float Angle(Quaternion a, Quaternion b) {
    const float d = std::fabs(engine::Dot(engine::Normalize(a), engine::Normalize(b)));
    return std::acos(std::min(d, 1.0f)) * 2 * 57.29578f;
}

}  // namespace

TEST(Orientation, SlerpTakesTheShorterArcAtConstantSpeed) {
    const Quaternion a = Quaternion::Euler(0, 0, 0);
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Angle(engine::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)), 0, 0.05f);
    EXPECT_NEAR(Angle(engine::Slerp(a, b, 0.25f), Quaternion::Euler(0, 22.5f, 0)), 0, 0.05f);
    EXPECT_NEAR(Angle(engine::Slerp(a, b, 2), b), 0, 0.05f);  // clamped
    EXPECT_NEAR(Angle(engine::SlerpUnclamped(a, b, 2), Quaternion::Euler(0, 180, 0)), 0, 0.05f);
    // 350° to 10° turns 20° through 0, not 340° the long way.
    const Quaternion mid = engine::Slerp(Quaternion::Euler(0, 350, 0), Quaternion::Euler(0, 10, 0), 0.5f);
    EXPECT_NEAR(Angle(mid, Quaternion::identity()), 0, 0.05f);
    // The same rotation as -q: no half-turn detour.
    const Quaternion neg{-b.x, -b.y, -b.z, -b.w};
    EXPECT_NEAR(Angle(engine::Slerp(b, neg, 0.5f), b), 0, 0.05f);
}

TEST(Orientation, LookRotationPointsForwardAndKeepsUpAsNearAsItCan) {
    const Vector3 cases[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {-2, 0.5f, 3}, {0, -1, 0.01f}};
    for (Vector3 f : cases) {
        const Quaternion q = engine::LookRotation(f);
        ExpectNear(q * Vector3{0, 0, 1}, engine::Normalize(f));
        // Up stays in the plane of the world up and the forward (no roll).
        const Vector3 up = q * Vector3{0, 1, 0};
        EXPECT_GE(up.y, -1e-4f);
        EXPECT_NEAR(Vector3::Dot(q * Vector3{1, 0, 0}, {0, 1, 0}), 0, 1e-4f);
    }
    // Straight up or down: forward still lands on the direction.
    ExpectNear(engine::LookRotation({0, 1, 0}) * Vector3{0, 0, 1}, {0, 1, 0});
    ExpectNear(engine::LookRotation({0, -3, 0}) * Vector3{0, 0, 1}, {0, -1, 0});
    EXPECT_EQ(engine::LookRotation({0, 0, 0}), Quaternion::identity());
    ExpectNear(engine::FromToRotation({1, 0, 0}, {-1, 0, 0}) * Vector3{1, 0, 0}, {-1, 0, 0});
}

TEST(Orientation, ApproximateEqualityUsesTheEnginesThresholds) {
    EXPECT_TRUE(engine::Approximately(Vector3{1, 2, 3}, Vector3{1, 2, 3.000005f}));
    EXPECT_FALSE(engine::Approximately(Vector3{1, 2, 3}, Vector3{1, 2, 3.0001f}));
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_TRUE(engine::Approximately(q, Quaternion::Euler(10, 20, 30.01f)));
    EXPECT_FALSE(engine::Approximately(q, Quaternion::Euler(10, 20, 31)));
}

TEST(Orientation, TransformAxesLookAtAndRotate) {
    engine::Engine eng;
    auto* parent = engine::SceneObject::Create("Parent");
    parent->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    auto* o = engine::SceneObject::Create("O", parent);
    engine::Transform& t = o->transform();
    // World axes of a child turned with its parent.
    ExpectNear(engine::Forward(t), {1, 0, 0});
    ExpectNear(engine::Right(t), {0, 0, -1});
    ExpectNear(engine::Up(t), {0, 1, 0});

    engine::LookAt(t, {0, 0, 5});
    ExpectNear(engine::Forward(t), {0, 0, 1});
    const Quaternion before = t.rotation();
    engine::LookAt(t, t.position());  // no direction: unchanged
    EXPECT_TRUE(engine::Approximately(t.rotation(), before));
    engine::LookAt(t, {0, 5, 0}, {0, 0, 1});  // with another up
    ExpectNear(engine::Forward(t), {0, 1, 0});
    ExpectNear(engine::Up(t), {0, 0, 1});

    // Self: about the object's own axes; World: about the world's.
    t.SetRotation(Quaternion::Euler(0, 0, 90));  // own y axis now points along world -x
    engine::Rotate(t, {0, 90, 0}, engine::Space::Self);
    ExpectNear(engine::Forward(t), {0, 1, 0});
    t.SetRotation(Quaternion::Euler(0, 0, 90));
    engine::Rotate(t, {0, 90, 0}, engine::Space::World);
    ExpectNear(engine::Forward(t), {1, 0, 0});
    // One Euler turn applies z, then x, then y.
    t.SetRotation(Quaternion::identity());
    engine::Rotate(t, {90, 90, 0}, engine::Space::World);
    ExpectNear(engine::Forward(t), (Quaternion::Euler(90, 90, 0)) * Vector3{0, 0, 1});
}
