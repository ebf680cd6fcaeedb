// The 2-D rigid body: velocity integrated at the fixed step after the scripts' fixed
// updates, MovePosition taken once at the next step, the object's z kept.
#include "platform/engine/RigidBody2D.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

namespace {

// Sets the body's velocity in its own FixedUpdate and records where the body stood.
struct Steerer : engine::Component {
    engine::RigidBody2D* body = nullptr;
    std::vector<float> seenX;
    void FixedUpdate() override {
        seenX.push_back(body->position().x);
        body->velocity = {1, -2};
    }
};

}  // namespace

TEST(RigidBody2D, IntegratesAfterTheScriptsOfTheSameStep) {
    engine::Engine eng;
    auto* o = engine::SceneObject::Create("Walker");
    o->transform().SetPosition({0, 0, 5});
    auto* body = o->AddComponent<engine::RigidBody2D>();  // made first, still steps last
    auto* steer = o->AddComponent<Steerer>();
    steer->body = body;
    eng.Step(0.02f);  // starts only
    eng.Step(0.02f);
    eng.Step(0.02f);
    ASSERT_EQ(steer->seenX.size(), 2u);
    EXPECT_FLOAT_EQ(steer->seenX[0], 0);
    EXPECT_FLOAT_EQ(steer->seenX[1], 0.02f);  // the first step already moved with its velocity
    EXPECT_NEAR(o->transform().position().x, 0.04f, 1e-6f);
    EXPECT_NEAR(o->transform().position().y, -0.08f, 1e-6f);
    EXPECT_FLOAT_EQ(o->transform().position().z, 5);
}

TEST(RigidBody2D, MovePositionIsTakenOnceAtTheNextStepAndTheVelocityStays) {
    engine::Engine eng;
    auto* o = engine::SceneObject::Create("Walker");
    auto* body = o->AddComponent<engine::RigidBody2D>();
    eng.Step(0.02f);
    body->velocity = {10, 0};
    body->MovePosition({3, 4});
    EXPECT_TRUE(body->hasPendingMove());
    EXPECT_FLOAT_EQ(body->position().x, 0);  // not before the step
    eng.Step(0.02f);
    EXPECT_FLOAT_EQ(body->position().x, 3);
    EXPECT_FLOAT_EQ(body->position().y, 4);
    EXPECT_FALSE(body->hasPendingMove());
    eng.Step(0.02f);
    EXPECT_NEAR(body->position().x, 3.2f, 1e-5f);
    // A frame without a fixed step moves nothing.
    eng.Step(0.001f);
    EXPECT_NEAR(body->position().x, 3.2f, 1e-5f);
}
