// The character animation controller over a skeleton on the driven clock: one-shots that
// run to completion before a repeat starts them again, mirroring without a restart, a
// skin change that restarts, looping starts, the empty animation, the replay, the alpha
// component, and calls without a skeleton or without a skin.
#include "map/characters/CharacterSkeletonAnimationController.h"

#include <gtest/gtest.h>

#include "map/characters/SkeletonAnimationAlphaController.h"
#include "tests/map/characters/TestSkeleton.h"

using BX::Map::CharacterSkeletonAnimationController;
using bxtest::TestSkeleton;
using Starts = std::vector<std::string>;

namespace {

struct ControllerTest : ::testing::Test {
    engine::Engine eng;
    engine::SceneObject* character = engine::SceneObject::Create("Girl");
    TestSkeleton* skeleton = engine::SceneObject::Create("Skeleton", character)->AddComponent<TestSkeleton>();
    CharacterSkeletonAnimationController* controller = character->AddComponent<CharacterSkeletonAnimationController>();

    ControllerTest() {
        controller->mSkeletonAnimation = skeleton;
        eng.Step(0.1f);  // Start shows the face skin
    }
    float Time0() const { return skeleton->track0 ? skeleton->track0->time : -1; }
};

}  // namespace

TEST_F(ControllerTest, StartShowsTheFaceSkinAndInitSkinStoresBothNames) {
    EXPECT_EQ(skeleton->skin, "f");
    controller->InitSkin("ALL/girl_f_body", "ALL/girl_b_body");
    EXPECT_EQ(skeleton->skin, "ALL/girl_f_body");
    EXPECT_EQ(controller->backSkinName, "ALL/girl_b_body");
    EXPECT_EQ(controller->animationState(), skeleton);
}

TEST_F(ControllerTest, AOneShotCalledEveryFrameRestartsOnlyOnceItHasCompleted) {
    // idle_f lasts 2 s; frames of 0.1 s for 4.5 s.
    for (int frame = 0; frame < 45; ++frame) {
        controller->PlayAnimation("f", 1, "idle_f");
        eng.Step(0.1f);
    }
    EXPECT_EQ(skeleton->starts, (Starts{"idle_f", "idle_f", "idle_f"}));
}

TEST_F(ControllerTest, MirroringAppliesAtOnceWithoutARestart) {
    controller->PlayAnimation("f", 1, "idle_f");
    eng.RunFrames(5, 0.1f);
    const float time = Time0();
    controller->PlayAnimation("f", -1, "idle_f");
    EXPECT_EQ(skeleton->scale, -1);
    EXPECT_EQ(controller->GetFaceID(), -1);
    EXPECT_FLOAT_EQ(Time0(), time);
    EXPECT_EQ(skeleton->starts, Starts{"idle_f"});
}

TEST_F(ControllerTest, ASkinChangeRestartsTheAnimationFromItsBeginning) {
    controller->PlayAnimation("f", 1, "idle_f");
    eng.RunFrames(5, 0.1f);
    controller->PlayAnimation("b", -1, "idle_f");
    EXPECT_EQ(skeleton->skin, "b");
    EXPECT_EQ(skeleton->scale, -1);
    EXPECT_FLOAT_EQ(Time0(), 0);
    EXPECT_EQ(skeleton->starts, (Starts{"idle_f", "idle_f"}));
    // Another animation of the same skin starts at once.
    controller->PlayAnimation("b", 1, "walk_b");
    EXPECT_EQ(skeleton->starts.back(), "walk_b");
}

TEST_F(ControllerTest, ALoopReplacesAOneShotOfTheSameNameAndThenRunsOn) {
    controller->PlayAnimation("f", 1, "walk_f");
    eng.RunFrames(3, 0.1f);
    controller->PlayLoopAnimation("f", 1, "walk_f");
    controller->PlayLoopAnimation("f", -1, "walk_f");
    eng.RunFrames(30, 0.1f);
    controller->PlayLoopAnimation("f", -1, "walk_f");  // completed cycles do not matter to a loop
    EXPECT_EQ(skeleton->starts, (Starts{"walk_f", "walk_f loop"}));
    EXPECT_EQ(skeleton->scale, -1);
    controller->PlayLoopAnimation("b", 1, "walk_f");  // a new skin restarts the loop
    EXPECT_EQ(skeleton->starts.back(), "walk_f loop");
    EXPECT_EQ(skeleton->starts.size(), 3u);
}

TEST_F(ControllerTest, TheEmptyAnimationMakesTheNextPlayStartAgain) {
    controller->PlayAnimation("f", 1, "idle_f");
    controller->PlayEmptyAnimation();
    EXPECT_EQ(skeleton->lastMix, 0);
    controller->PlayAnimation("f", 1, "idle_f");
    EXPECT_EQ(skeleton->starts, (Starts{"idle_f", "<empty>", "idle_f"}));
}

TEST_F(ControllerTest, TheReplayUsesTheInitialSkinAndTheCurrentMirror) {
    controller->PlayLastAnimation();  // nothing plays: nothing happens
    EXPECT_TRUE(skeleton->starts.empty());

    controller->PlayAnimation("f", -1, "idle_f");
    eng.RunFrames(5, 0.1f);
    controller->PlayLastAnimation();  // not completed: runs on
    EXPECT_EQ(skeleton->starts.size(), 1u);
    eng.RunFrames(20, 0.1f);
    controller->PlayLastAnimation();  // completed: starts again, still mirrored
    EXPECT_EQ(skeleton->starts.size(), 2u);
    EXPECT_EQ(skeleton->scale, -1);

    skeleton->skin = "b";  // the initial skin "f" differs: switch and restart
    eng.Step(0.1f);
    controller->PlayLastAnimation();
    EXPECT_EQ(skeleton->skin, "f");
    EXPECT_EQ(skeleton->starts, (Starts{"idle_f", "idle_f", "idle_f"}));
}

TEST_F(ControllerTest, ASkeletonWithoutASkinTakesTheRequestedOne) {
    for (bool loop : {false, true}) {
        skeleton->skin.reset();
        skeleton->starts.clear();
        if (loop)
            controller->PlayLoopAnimation("f", -1, "walk_f");
        else
            controller->PlayAnimation("f", -1, "walk_f");
        EXPECT_EQ(skeleton->skin, "f") << loop;
        EXPECT_EQ(skeleton->scale, -1) << loop;
        EXPECT_EQ(skeleton->starts, Starts{loop ? "walk_f loop" : "walk_f"});
    }
}

TEST_F(ControllerTest, WithoutASkeletonOrItsAnimationStateNothingElseChanges) {
    skeleton->hasState = false;
    controller->PlayAnimation("b", -1, "idle_b");  // skin and mirror still apply
    EXPECT_EQ(skeleton->skin, "b");
    EXPECT_EQ(skeleton->scale, -1);
    controller->PlayLoopAnimation("b", 1, "idle_b");
    controller->PlayEmptyAnimation();
    controller->PlayLastAnimation();
    EXPECT_EQ(controller->animationState(), nullptr);
    EXPECT_TRUE(skeleton->starts.empty());

    engine::DestroyImmediate(skeleton);
    controller->PlayAnimation("f", 1, "idle_f");
    controller->PlayLoopAnimation("f", 1, "idle_f");
    controller->PlayEmptyAnimation();
    controller->PlayLastAnimation();
    controller->SetSkin("f");
    EXPECT_EQ(controller->GetFaceID(), 1);
    EXPECT_EQ(controller->skeleton(), nullptr);
}

TEST(SkeletonAnimationAlphaController, SetsTheAlphaOfTheSkeletonOnItsObjectWhenItStarts) {
    engine::Engine eng;
    auto* o = engine::SceneObject::Create("Ghost");
    auto* skeleton = o->AddComponent<TestSkeleton>();
    auto* alpha = o->AddComponent<BX::Map::SkeletonAnimationAlphaController>();
    EXPECT_EQ(alpha->mSkeletonAnimation.Get(), skeleton);
    EXPECT_EQ(skeleton->alpha, 1);
    eng.Step(0.1f);
    EXPECT_FLOAT_EQ(skeleton->alpha, 0.5f);
    // Without a skeleton on its object it does nothing.
    auto* lone = engine::SceneObject::Create("Lone")->AddComponent<BX::Map::SkeletonAnimationAlphaController>();
    EXPECT_EQ(lone->mSkeletonAnimation, nullptr);
    eng.Step(0.1f);
}
