// The animation state: entries on tracks, their time, looping, start and time scale,
// completion, mixing (also to the empty animation), layering and callbacks.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/skeleton/AnimationState.h"
#include "tests/platform/skeleton/SkeletonFixture.h"

using namespace skeleton;

namespace {

// Gives each test a fresh skeleton and animation state made from the same data. The tests read
// local bone values, so the numbers they expect come straight from the animation keys.
class StateWorld : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = files_.DataAsset(1)->GetSkeletonData();
        ASSERT_TRUE(data_);
        // A mix of zero takes the IK constraint out of play before the skeleton is built, so it
        // cannot turn bones on top of the animation.
        data_->ikConstraints[0].mix = 0;
        skeleton_ = std::make_unique<Skeleton>(data_);
        state_ = std::make_unique<AnimationState>(data_);
    }
    // One frame as a component runs it.
    void Frame(float dt) {
        // The order matters: Update advances the track times, Apply writes the pose for those
        // times into the local bone values, and the world transforms are then computed from them.
        // Swapping the first two would show the pose one frame late.
        state_->Update(dt);
        state_->Apply(*skeleton_);
        skeleton_->UpdateWorldTransform();
    }
    float HeadRotation() const { return skeleton_->FindBone("head")->rotation; }
    float BodyY() const { return skeleton_->FindBone("body")->y; }

    skeletontest::HeroFiles files_;
    std::shared_ptr<SkeletonData> data_;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
};

}  // namespace

TEST_F(StateWorld, ALoopWrapsItsTimeAndCompletesEveryPass) {
    // The head turns from 0 to 10 degrees in the first second of "idle" and back to 0 at 2 s,
    // where the loop wraps.
    auto e = state_->SetAnimation(0, "idle", true);
    ASSERT_TRUE(e);
    int completions = 0;
    e->onComplete = [&](TrackEntry&) { ++completions; };
    Frame(1);
    EXPECT_FLOAT_EQ(HeadRotation(), 10);
    EXPECT_FALSE(e->IsComplete());
    // The track stands at 2.5 s, which wraps to 0.5 s and shows 5 degrees; crossing 2 s is the
    // first completion.
    Frame(1.5f);
    EXPECT_FLOAT_EQ(e->AnimationTime(), 0.5f);
    EXPECT_FLOAT_EQ(HeadRotation(), 5);
    EXPECT_TRUE(e->IsComplete());
    EXPECT_EQ(completions, 1);
    // At 4.5 s the track has crossed 4 s, the end of the second pass.
    Frame(2);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(state_->GetCurrent(0), e);
}

TEST_F(StateWorld, AOneShotHoldsItsLastPoseAndCompletesOnce) {
    auto e = state_->SetAnimation(0, "walk", false);
    int completions = 0, ends = 0;
    e->onComplete = [&](TrackEntry&) { ++completions; };
    e->onEnd = [&](TrackEntry&) { ++ends; };
    // "walk" lasts 1 s and lifts the body from 10 to 14 at 0.5 s and back again, so a quarter
    // second gives 12.
    Frame(0.25f);
    EXPECT_FLOAT_EQ(BodyY(), 12);
    EXPECT_NE(skeleton_->FindSlot("hat")->attachment(), nullptr);
    Frame(0.5f);  // past the hat's "none" key
    EXPECT_EQ(skeleton_->FindSlot("hat")->attachment(), nullptr);
    Frame(1);
    // The track time is now 2.75 s, but the animation time stays at 1 s, and the extra frame must
    // not raise a second completion.
    Frame(1);
    EXPECT_FLOAT_EQ(e->AnimationTime(), 1);
    EXPECT_FLOAT_EQ(BodyY(), 10);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(e->isActive());
    EXPECT_EQ(state_->GetCurrent(0), e);  // stays until replaced
}

TEST_F(StateWorld, TheStartAndTheTimeScalesDecideWhatShowsAndWhenItCompletes) {
    auto e = state_->SetAnimation(0, "idle", false);
    e->animationStart = 1.2f;
    e->timeScale = 0.2f;
    state_->timeScale = 2;
    // Both scales multiply: 1 s x 2 x 0.2 = 0.4 s. Added to the start of 1.2 s this shows 1.6 s,
    // where the head is on its way from 10 down to 0 and stands at 4.
    Frame(1);  // 0.4 s of animation
    EXPECT_FLOAT_EQ(e->trackTime, 0.4f);
    EXPECT_FLOAT_EQ(e->AnimationTime(), 1.6f);
    EXPECT_NEAR(HeadRotation(), 4, 1e-4);
    EXPECT_FALSE(e->IsComplete());
    Frame(1);
    EXPECT_TRUE(e->IsComplete());  // 0.8 s played of the 0.8 s left after the start
}

TEST_F(StateWorld, AMixMovesThePoseLinearlyAndReturnsKeysTheNewEntryLacks) {
    state_->SetAnimation(0, "idle", true);
    Frame(1);
    EXPECT_FLOAT_EQ(HeadRotation(), 10);
    // The default mix is read when an animation is set, so "walk" gets 0.5 s while "idle" was set
    // without it.
    state_->defaultMix = 0.5f;
    auto walk = state_->SetAnimation(0, "walk", true);
    EXPECT_FLOAT_EQ(walk->mixDuration, 0.5f);
    auto idle = walk->mixingFrom();
    ASSERT_TRUE(idle);
    // "walk" has no head key, so the head fades towards its setup value of 0: 7.5 x (1 - 0.5) =
    // 3.75.
    Frame(0.25f);  // half mixed; idle at 1.25 s shows 7.5
    EXPECT_NEAR(HeadRotation(), 3.75f, 1e-4);
    EXPECT_NEAR(BodyY(), 11, 1e-4);  // walk at 0.25 s shows +2, at half weight
    Frame(0.25f);
    EXPECT_NEAR(HeadRotation(), 0, 1e-4);
    EXPECT_NEAR(BodyY(), 14, 1e-4);
    // The old entry is let go one frame after the mix reaches full weight, so the 0.5 s frame
    // still has it.
    Frame(0.01f);
    EXPECT_EQ(walk->mixingFrom(), nullptr);
    EXPECT_FALSE(idle->isActive());
}

TEST_F(StateWorld, TheEmptyAnimationMixesBackToTheSetupPoseAndEmptiesTheTrack) {
    auto walk = state_->SetAnimation(0, "walk", true);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(BodyY(), 14);
    auto empty = state_->SetEmptyAnimation(0, 0.1f);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->animation().name(), "<empty>");
    // The empty animation has no length, so it counts as complete before any frame has run.
    EXPECT_TRUE(empty->IsComplete());
    Frame(0.05f);
    EXPECT_GT(BodyY(), 10);
    EXPECT_LT(BodyY(), 14);
    // The mix is now full and the setup pose shows, yet the track is emptied only by the next
    // frame.
    Frame(0.05f);
    EXPECT_FLOAT_EQ(BodyY(), 10);
    Frame(0.01f);
    EXPECT_EQ(state_->GetCurrent(0), nullptr);
    EXPECT_FALSE(walk->isActive());

    // With no mix the setup pose comes at the next frame.
    state_->SetAnimation(0, "walk", true);
    Frame(0.5f);
    state_->SetEmptyAnimation(0, 0);
    Frame(0.02f);
    EXPECT_FLOAT_EQ(BodyY(), 10);
    Frame(0.02f);
    EXPECT_EQ(state_->GetCurrent(0), nullptr);
}

TEST_F(StateWorld, HigherTracksLayerOverLowerOnesAndUnkeyedBonesKeepWhatCodeSet) {
    state_->SetAnimation(0, "idle", true);
    auto walk = state_->SetAnimation(1, "walk", true);
    // Neither animation keys the arm, so Apply has to leave this value alone on every frame.
    skeleton_->FindBone("arm")->rotation = 33;
    Frame(0.5f);
    EXPECT_FLOAT_EQ(HeadRotation(), 5);
    EXPECT_FLOAT_EQ(BodyY(), 14);
    EXPECT_FLOAT_EQ(skeleton_->FindBone("arm")->rotation, 33);
    walk->alpha = 0.5f;
    // The weight applies from the setup pose: 10 + 2 x 0.5 = 11. Blending from last frame's 14
    // would give 13 instead.
    Frame(0.75f);  // walk at 0.25 s (looped) lifts the body 2, at half weight
    EXPECT_FLOAT_EQ(BodyY(), 11);
    EXPECT_FLOAT_EQ(HeadRotation(), 7.5f);
    EXPECT_EQ(state_->tracks().size(), 2u);
}

TEST_F(StateWorld, ColourKeysBlendTheSlotColour) {
    state_->SetAnimation(0, "blink", false);
    // Each channel blends between its own key values, so one moment gives green 0.5 and alpha
    // 0.75.
    Frame(0.5f);
    const engine::Color c = skeleton_->FindSlot("hair")->color;
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 0.75f);
}

TEST_F(StateWorld, CallbacksRunAfterTheUpdateAndMaySetAnimations) {
    auto walk = state_->SetAnimation(0, "walk", false);
    std::vector<std::string> seen;
    // The handler is attached after SetAnimation and still hears the start, because events are
    // raised in a later frame and not inside the call.
    walk->onStart = [&](TrackEntry& e) { seen.push_back("start " + e.animation().name()); };
    walk->onComplete = [&](TrackEntry& e) {
        seen.push_back("complete " + e.animation().name());
        // Replacing the entry from inside its own callback is allowed, and the new entry's start
        // is still delivered in the same frame.
        auto next = state_->SetAnimation(0, "idle", true);
        next->onStart = [&](TrackEntry& n) { seen.push_back("start " + n.animation().name()); };
    };
    walk->onEnd = [&](TrackEntry& e) { seen.push_back("end " + e.animation().name()); };
    Frame(0.5f);
    Frame(0.6f);
    EXPECT_EQ(seen, (std::vector<std::string>{"start walk", "complete walk", "start idle"}));
    EXPECT_EQ(state_->GetCurrent(0)->animation().name(), "idle");
    Frame(0.1f);  // the mix of no length is done once applied
    EXPECT_EQ(seen.back(), "end walk");
}

TEST_F(StateWorld, UnknownAnimationsAndBadTracksAreRefused) {
    engine::LogCapture log;
    EXPECT_EQ(state_->SetAnimation(0, "fly", true), nullptr);
    EXPECT_TRUE(log.Contains("[Skeleton] animation not found: fly"));
    EXPECT_EQ(state_->SetAnimation(-1, "idle", true), nullptr);
    EXPECT_EQ(state_->SetAnimation(1000, "idle", true), nullptr);
    // The refused calls must not have grown the track list either, which matters most for index
    // 1000.
    EXPECT_TRUE(state_->tracks().empty());
    EXPECT_EQ(state_->GetCurrent(3), nullptr);

    // Track 2 can be set while tracks 0 and 1 are unused, and ClearTrack ends its entry at once,
    // without waiting for a frame.
    auto e = state_->SetAnimation(2, "idle", true);
    state_->ClearTrack(2);
    EXPECT_FALSE(e->isActive());
    EXPECT_EQ(state_->GetCurrent(2), nullptr);
}
