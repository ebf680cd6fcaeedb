// The tween frame step on the driven clock: the delay start, duration 0, the Once end,
// Loop and PingPong wrapping, the callbacks of each sample and run, unscaled time.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "tests/presentation/tweens/TweenProbe.h"

namespace {

class TweenFrameStep : public ::testing::Test {
protected:
    engine::Engine eng;
    int playing = 0;
    int finished = 0;

    TweenProbe* Make(float delay, float duration, ITweener::Style style = ITweener::Style::Once) {
        auto* t = engine::SceneObject::Create("Tweened")->AddComponent<TweenProbe>();
        t->delay = delay;
        t->duration = duration;
        t->style = style;
        t->AddOnPlaying(ITweener::Callback([this] { ++playing; }));
        t->AddOnFinished(ITweener::Callback([this] { ++finished; }));
        return t;
    }
};

}  // namespace

TEST_F(TweenFrameStep, TheStepThatStartsTheClockAdvancesNothing) {
    // Delay 0: the first frame's own first step samples 0, its per-frame step then
    // advances by the frame time.
    TweenProbe* t = Make(0, 1);
    eng.Step(0.25f);
    ASSERT_EQ(t->samples.size(), 2u);
    EXPECT_EQ(t->samples[0].factor, 0);
    EXPECT_EQ(t->samples[1].factor, 0.25f);
    EXPECT_EQ(playing, 2);  // after every sample

    // Delay 0.5: nothing is sampled, and no callback runs, until the clock reaches the
    // start time; the first advance is one frame time, not the time since the start.
    TweenProbe* d = Make(0.5f, 1);
    playing = 0;
    eng.Step(0.25f);  // clock 0.5: the start time is 1.0
    EXPECT_TRUE(d->started());
    EXPECT_EQ(d->startTime(), 1.0f);
    eng.Step(0.25f);
    EXPECT_TRUE(d->samples.empty());
    eng.Step(0.25f);
    ASSERT_EQ(d->samples.size(), 1u);
    EXPECT_EQ(d->samples[0].factor, 0.25f);
}

TEST_F(TweenFrameStep, DurationZeroFinishesAtOnceWithRate1000) {
    TweenProbe* t = Make(0, 0);
    EXPECT_EQ(t->amountPerDelta(), 1000);
    eng.Step(0.25f);
    ASSERT_EQ(t->samples.size(), 1u);  // the per-frame step finds it disabled
    EXPECT_EQ(t->samples[0].factor, 1);
    EXPECT_TRUE(t->samples[0].isFinished);
    EXPECT_FALSE(t->enabled());
    EXPECT_FALSE(t->started());  // disabling cleared the clock
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(playing, 1);  // also after the last sample
}

TEST_F(TweenFrameStep, OnceExactlyAtOneFinishesOnlyAtTheNextStep) {
    TweenProbe* t = Make(0, 1);
    t->isPlaying = true;
    eng.RunFrames(4, 0.25f);  // 0, 0.25, 0.5, 0.75, 1.0
    EXPECT_EQ(t->lastFactor(), 1);
    EXPECT_FALSE(t->samples.back().isFinished);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(t->enabled());
    eng.Step(0.25f);  // 1.25: clamped, finished
    EXPECT_EQ(t->lastFactor(), 1);
    EXPECT_TRUE(t->samples.back().isFinished);
    EXPECT_EQ(t->tweenFactor(), 1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(t->isPlaying);
    eng.RunFrames(3, 0.25f);
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenFrameStep, LoopDropsTheWholePartAndNeverWrapsBelowZero) {
    TweenProbe* t = Make(0, 1, ITweener::Style::Loop);
    eng.Step(2.3f);
    EXPECT_NEAR(t->lastFactor(), 0.3f, 1e-5f);
    EXPECT_NEAR(t->tweenFactor(), 0.3f, 1e-5f);

    TweenProbe* back = Make(0, 1, ITweener::Style::Loop);
    back->PlayReverse();
    eng.RunFrames(3, 0.25f);
    EXPECT_LT(back->tweenFactor(), -0.5f);  // falls below 0 and stays there
    for (const auto& s : back->samples) EXPECT_EQ(s.factor, 0);  // every sample shows the start
    EXPECT_EQ(finished, 0);
}

TEST_F(TweenFrameStep, PingPongReflectsAtBothEndsAndReverses) {
    TweenProbe* t = Make(0, 1, ITweener::Style::PingPong);
    eng.Step(1.25f);
    EXPECT_EQ(t->lastFactor(), 0.75f);
    EXPECT_LT(t->amountPerDelta(), 0);
    eng.Step(1.0f);  // 0.75 - 1 = -0.25
    EXPECT_EQ(t->lastFactor(), 0.25f);
    EXPECT_GT(t->amountPerDelta(), 0);
    eng.RunFrames(8, 0.25f);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(t->enabled());
}

TEST_F(TweenFrameStep, IgnoringTheTimeScaleWaitsAndAdvancesInRealTime) {
    engine::Time::SetTimeScale(0);
    TweenProbe* real = Make(0.5f, 1);
    real->ignoreTimeScale = true;
    TweenProbe* game = Make(0.5f, 1);
    eng.RunFrames(3, 0.25f);
    ASSERT_EQ(real->samples.size(), 1u);
    EXPECT_EQ(real->lastFactor(), 0.25f);
    eng.Step(0.25f);
    EXPECT_EQ(real->lastFactor(), 0.5f);
    EXPECT_TRUE(game->samples.empty());  // its game clock never reaches the start
}

TEST_F(TweenFrameStep, ADisabledTweenWaitsItsDelayAgainAndResumes) {
    TweenProbe* t = Make(0.25f, 1);
    eng.RunFrames(3, 0.25f);  // starts at 0.5: 0.25, 0.5
    EXPECT_EQ(t->tweenFactor(), 0.5f);
    t->SetEnabled(false);
    EXPECT_FALSE(t->started());
    eng.Step(0.25f);
    t->SetEnabled(true);
    const size_t before = t->samples.size();
    eng.Step(0.25f);  // takes a fresh start time, a delay ahead
    EXPECT_EQ(t->samples.size(), before);
    eng.Step(0.25f);
    EXPECT_EQ(t->lastFactor(), 0.75f);
}
