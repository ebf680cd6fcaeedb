// Easing, sampling and the play controls of a tween; Begin; the callback lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "presentation/tweens/AlphaTween.h"
#include "presentation/tweens/ScaleTween.h"
#include "tests/presentation/tweens/TweenProbe.h"

using Method = ITweener::Method;

namespace {

class TweenControl : public ::testing::Test {
protected:
    engine::Engine eng;
    TweenProbe* Make(float delay = 0, float duration = 1) {
        auto* t = engine::SceneObject::Create("Tweened")->AddComponent<TweenProbe>();
        t->delay = delay;
        t->duration = duration;
        return t;
    }
};

struct EaseCase {
    Method method;
    bool steeper;
    float at;
    float expected;
};

}  // namespace

TEST_F(TweenControl, EasingValues) {
    const EaseCase cases[] = {
        {Method::Linear, false, 0.3f, 0.3f},      {Method::EaseIn, false, 0.5f, 0.2928932f},
        {Method::EaseIn, true, 0.5f, 0.0857864f}, {Method::EaseOut, false, 0.5f, 0.7071068f},
        {Method::EaseOut, true, 0.5f, 0.75f},     {Method::EaseInOut, false, 0.25f, 0.0908451f},
        {Method::EaseInOut, true, 0.25f, 0.125f}, {Method::EaseInOut, true, 0.5f, 0.5f},
        {Method::BounceIn, false, 0.25f, 0.4726563f}, {Method::BounceOut, false, 1, 1},
        {Method::BounceOut, false, 0, 0},         {static_cast<Method>(9), false, 0.3f, 0.3f},  // unknown: unchanged
    };
    TweenProbe* t = Make();
    for (const EaseCase& c : cases) {
        t->method = c.method;
        t->steeperCurves = c.steeper;
        t->Sample(c.at, false);
        EXPECT_NEAR(t->lastFactor(), c.expected, 2e-5f)
            << "method " << static_cast<int>(c.method) << (c.steeper ? " steeper" : "") << " at " << c.at;
    }
    // The curve comes after the easing and may leave 0..1; no curve leaves the eased value.
    t->method = Method::Linear;
    t->animationCurve = engine::AnimationCurve::Linear(0, 0, 1, 2);
    t->Sample(1.5f, true);  // the factor is clamped before easing
    EXPECT_EQ(t->lastFactor(), 2);
    EXPECT_TRUE(t->samples.back().isFinished);
    t->animationCurve.reset();
    t->Sample(0.4f, false);
    EXPECT_FLOAT_EQ(t->lastFactor(), 0.4f);
    EXPECT_FALSE(t->started());  // sampling changes no timing state
}

TEST_F(TweenControl, PlayReverseResetAndToggle) {
    TweenProbe* t = Make();
    int begun = 0;
    t->AddOnBegining(ITweener::Callback([&] { ++begun; }));
    t->PlayReverse();
    EXPECT_EQ(begun, 1);
    EXPECT_TRUE(t->isPlaying);
    t->ResetToBeginning();  // reverse: the beginning is the end value
    EXPECT_EQ(t->lastFactor(), 1);
    EXPECT_EQ(t->tweenFactor(), 1);
    EXPECT_FALSE(t->isPlaying);
    EXPECT_FALSE(t->enabled());

    TweenProbe* g = Make();
    g->SetEnabled(false);
    g->Toggle();  // at 0: forward
    EXPECT_GT(g->amountPerDelta(), 0);
    EXPECT_TRUE(g->enabled());
    g->SetTweenFactor(0.5f);
    g->PlayForward();
    g->Toggle();  // at 0.5 after playing forward: backward
    EXPECT_LT(g->amountPerDelta(), 0);
    g->Toggle();  // and forward again
    EXPECT_GT(g->amountPerDelta(), 0);
    EXPECT_EQ(begun, 1);  // Toggle runs no callback

    g->SetTweenFactor(1.7f);
    EXPECT_EQ(g->tweenFactor(), 1);
    g->SetTweenFactor(-2);
    EXPECT_EQ(g->tweenFactor(), 0);
}

TEST_F(TweenControl, PlayReverseTurnsARunningTweenAroundAndReplaysAnEndedOne) {
    TweenProbe* t = Make(0.5f, 1);
    t->PlayForward();         // starts the clock: the run starts at 0.5 s
    eng.RunFrames(3, 0.25f);  // advances at 0.5 and 0.75 s
    EXPECT_EQ(t->tweenFactor(), 0.5f);
    t->PlayReverse();  // running: turns at once, advancing by the last frame time
    EXPECT_EQ(t->tweenFactor(), 0.25f);
    eng.Step(0.25f);
    EXPECT_EQ(t->tweenFactor(), 0);
    eng.Step(0.25f);  // past 0: the run ends
    EXPECT_FALSE(t->enabled());
    EXPECT_EQ(t->lastFactor(), 0);

    t->PlayForward();  // ended: waits its delay again, then runs back up from 0
    eng.Step(0.25f);
    EXPECT_EQ(t->tweenFactor(), 0);
    eng.Step(0.25f);
    EXPECT_EQ(t->tweenFactor(), 0.25f);
}

TEST_F(TweenControl, ADurationChangeKeepsTheDirection) {
    TweenProbe* t = Make(0, 1);
    t->PlayReverse();
    t->duration = 4;
    EXPECT_EQ(t->amountPerDelta(), -0.25f);
    t->duration = 0.5f;
    EXPECT_EQ(t->amountPerDelta(), -2);
    t->duration = 0;
    EXPECT_EQ(t->amountPerDelta(), 1000);
}

TEST_F(TweenControl, BeginFindsOrAddsAndRestarts) {
    auto* o = engine::SceneObject::Create("Panel");
    auto* grouped = o->AddComponent<ScaleTween>();
    grouped->tweenGroup = 2;
    auto* started = ITweener::Begin<ScaleTween>(o, 0.5f);  // the only one is in group 2: a second
    ASSERT_NE(started, nullptr);
    EXPECT_NE(started, grouped);
    EXPECT_EQ(o->GetComponents<ScaleTween>().size(), 2u);
    EXPECT_EQ(ITweener::Begin<ScaleTween>(o, 0.5f), started);  // now the group-0 one is found

    started->style = ITweener::Style::PingPong;
    started->animationCurve.reset();
    started->delay = 0.3f;
    started->SetTweenFactor(0.6f);
    started->SetEnabled(false);
    int begun = 0;
    started->AddOnBegining(ITweener::Callback([&] { ++begun; }));
    EXPECT_EQ(ITweener::Begin<ScaleTween>(o, 2), started);
    EXPECT_EQ(started->tweenFactor(), 0);
    EXPECT_EQ(started->duration, 2);
    EXPECT_EQ(started->amountPerDelta(), 0.5f);
    EXPECT_EQ(started->style, ITweener::Style::Once);
    ASSERT_TRUE(started->animationCurve.has_value());
    EXPECT_FLOAT_EQ(started->animationCurve->Evaluate(0.3f), 0.3f);
    EXPECT_TRUE(started->enabled());
    EXPECT_EQ(started->delay, 0.3f);  // kept
    EXPECT_EQ(begun, 0);              // Begin does not play
    EXPECT_EQ(ITweener::Begin<ScaleTween>(o, 0)->amountPerDelta(), 1000);
}

namespace {
// Asks for a tween while its object is being destroyed: nothing can be added then.
struct LateAsker : engine::Component {
    void OnDestroy() override { EXPECT_EQ(ITweener::Begin<AlphaTween>(sceneObject(), 1), nullptr); }
};
}  // namespace

TEST_F(TweenControl, BeginThatCannotAddLogsAndGivesNothing) {
    engine::LogCapture log;
    EXPECT_EQ(ITweener::Begin<AlphaTween>(nullptr, 1), nullptr);
    EXPECT_TRUE(log.Contains("Unable to add AlphaTween to :null"));
    auto* o = engine::SceneObject::Create("Doomed");
    o->AddComponent<LateAsker>();
    engine::DestroyImmediate(o);
    EXPECT_TRUE(log.Contains("Unable to add AlphaTween to :Doomed (engine.SceneObject)"));
}

TEST_F(TweenControl, AuthoredCallbacksSurviveClearingRunTimeOnesDoNot) {
    TweenProbe* t = Make(0, 0);
    std::vector<std::string> calls;
    t->onFinished.AddPersistentListener(ITweener::Callback([&] { calls.push_back("authored"); }));
    const ITweener::Callback runtime([&] { calls.push_back("runtime"); });
    t->AddOnFinished(runtime);
    t->AddOnFinished(runtime);
    t->RemoveOnFinished(runtime);  // every copy of it
    EXPECT_EQ(t->onFinished.listenerCount(), 0u);
    t->AddOnFinished(runtime);
    t->ClearOnFinished();
    t->SetOnFinished(ITweener::Callback([&] { calls.push_back("set"); }));
    t->SetOnFinished(ITweener::Callback([&] { calls.push_back("set again"); }));
    EXPECT_EQ(t->onFinished.persistentCount(), 1u);
    t->PlayForward();
    EXPECT_EQ(calls, (std::vector<std::string>{"authored", "set again"}));
    t->onPlaying.AddPersistentListener(ITweener::Callback([] {}));
    t->onPlaying.RemoveAllListeners();
    EXPECT_EQ(t->onPlaying.persistentCount(), 1u);
}

TEST_F(TweenControl, CurrentNamesTheFinishingTweenAndGuardsAgainstFinishingAgain) {
    TweenProbe* a = Make(0, 0);
    TweenProbe* b = Make(0, 0);
    std::vector<std::string> seen;
    b->AddOnFinished(ITweener::Callback([&] { seen.push_back(ITweener::current() == b ? "b is current" : "?"); }));
    a->AddOnFinished(ITweener::Callback([&] {
        seen.push_back(ITweener::current() == a ? "a is current" : "?");
        a->PlayForward();  // finishes a again at once: its callbacks are skipped that time
        b->PlayForward();  // another tween finishing inside runs its own
        seen.push_back(ITweener::current() == a ? "a is current again" : "?");
    }));
    a->PlayForward();
    EXPECT_EQ(seen, (std::vector<std::string>{"a is current", "b is current", "a is current again"}));
    EXPECT_EQ(ITweener::current(), nullptr);
    EXPECT_FALSE(a->isPlaying);
    EXPECT_EQ(a->samples.size(), 2u);  // both finishes sampled
}

TEST_F(TweenControl, ListsChangedWhileTheyRunCallTheListAsItWas) {
    TweenProbe* t = Make(0, 1);
    std::vector<std::string> calls;
    ITweener::Callback second([&] { calls.push_back("second"); });
    ITweener::Callback first;
    first = ITweener::Callback([&] {
        calls.push_back("first");
        t->RemoveOnPlaying(first);
        t->RemoveOnPlaying(second);  // still called in this round
        t->AddOnPlaying(ITweener::Callback([&] { calls.push_back("added"); }));
    });
    t->AddOnPlaying(first);
    t->AddOnPlaying(second);
    t->Sample(0, false);
    t->onPlaying.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    t->onPlaying.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "added"}));
}

TEST_F(TweenControl, ACallbackThatDestroysItsTweenEndsTheStep) {
    TweenProbe* t = Make(0, 0);
    int playing = 0;
    t->AddOnPlaying(ITweener::Callback([&] { ++playing; }));
    t->AddOnFinished(ITweener::Callback([&] { engine::DestroyImmediate(t->sceneObject()); }));
    t->PlayForward();
    EXPECT_EQ(playing, 0);  // the tween was gone before its playing callbacks
    EXPECT_EQ(ITweener::current(), nullptr);
}
