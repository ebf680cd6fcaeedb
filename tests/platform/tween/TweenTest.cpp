// Tweens and sequences on the engine's driven clock: timelines, start values, kills with
// and without completing, links to engine objects, callbacks that change the tweens.
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/tween/Shortcuts.h"
#include "tests/support/VectorExpect.h"

using engine::Vector3;
using bxtest::ExpectNear;

namespace {

// Each test gets its own engine, whose time moves only through Step, so the values at each moment
// can be worked out exactly. Callbacks leave their names in events, which shows both whether and
// in what order they ran.
class TweenTest : public ::testing::Test {
protected:
    engine::Engine eng;
    std::vector<std::string> events;

    // The label is copied into the callback, but events is reached through the fixture, so the
    // callback must not run after the fixture is gone.
    std::function<void()> Note(std::string what) {
        return [this, what] { events.push_back(what); };
    }
};

}  // namespace

TEST_F(TweenTest, FloatTweenAdvancesByTheFrameTimeAndCompletesOnce) {
    float v = 0;
    // From 2 to 4 in 1 s: after 0.25 s the value is 2 + 2 * 0.25 = 2.5, and after 0.75 s it is
    // 3.5.
    tween::Tween t = tween::Float(2, 4, 1, [&](float x) { v = x; }).SetEase(tween::Ease::Linear).OnComplete(Note("done"));
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(tween::ActiveCount(), 1);
    eng.Step(0.25f);
    EXPECT_FLOAT_EQ(v, 2.5f);
    eng.Step(0.5f);
    EXPECT_FLOAT_EQ(v, 3.5f);
    EXPECT_TRUE(events.empty());
    eng.Step(0.5f);  // past the end: the end value exactly
    EXPECT_EQ(v, 4);
    EXPECT_EQ(events, std::vector<std::string>{"done"});
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(tween::ActiveCount(), 0);
    eng.Step(0.5f);
    EXPECT_EQ(events.size(), 1u);
    t.SetDelay(3).Kill(true);  // a finished handle does nothing
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(TweenTest, DelayThenTheStartValueIsReadWhenItStarts) {
    float v = 1;
    // The getter is what allows a late start value: it is asked when the delay has passed, not
    // when the tween is made.
    tween::Tween t = tween::To([&] { return v; }, [&](float x) { v = x; }, 0, 1).SetEase(tween::Ease::Linear).SetDelay(0.5f);
    eng.Step(0.25f);
    v = 0.8f;  // changed during the delay: the tween starts from here
    eng.Step(0.25f);  // 0.5 s: the delay has passed, nothing advanced yet
    EXPECT_FLOAT_EQ(v, 0.8f);
    eng.Step(0.5f);
    // Halfway from 0.8 down to 0. Had the start been read at creation, this would be 0.5.
    EXPECT_FLOAT_EQ(v, 0.4f);
    // Elapsed includes the delay, 0.5 + 0.5, whereas Duration leaves it out.
    EXPECT_FLOAT_EQ(t.Elapsed(), 1.0f);
    EXPECT_FLOAT_EQ(t.Delay(), 0.5f);
    EXPECT_FLOAT_EQ(t.Duration(), 1.0f);
}

TEST_F(TweenTest, SequenceTimelineOnTheDrivenClock) {
    // Scale over 1 s while, from 0.5 s, an alpha fades out in 0.5 s.
    auto* o = engine::SceneObject::Create("Ripple");
    auto* image = o->AddComponent<engine::Image>();
    o->transform().SetLocalScale({0, 0, 1});
    tween::Sequence s = tween::NewSequence();
    // Join starts its tween together with the one appended before it, at 0. The fade's own delay
    // then puts it at 0.5 to 1, so the sequence still lasts 1 s.
    s.Append(tween::ScaleTo(o->transform(), {1, 1, 0}, 1).SetEase(tween::Ease::Linear).OnComplete(Note("scale")))
        .Join(tween::FadeTo(*image, 0, 0.5f).SetDelay(0.5f).SetEase(tween::Ease::Linear).OnComplete(Note("fade")));
    s.OnComplete(Note("sequence"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    EXPECT_TRUE(s.IsActive());
    EXPECT_EQ(tween::ActiveCount(), 1);  // children are the sequence's

    eng.Step(0.25f);
    ExpectNear(o->transform().localScale(), {0.25f, 0.25f, 0.75f});
    image->color.a = 0.9f;  // not started yet: the fade reads this at 0.5 s
    eng.Step(0.25f);
    eng.Step(0.25f);
    ExpectNear(o->transform().localScale(), {0.75f, 0.75f, 0.25f});
    // At 0.75 s the fade is halfway from 0.9 to 0. A start value read when the sequence began
    // would miss the change made above.
    EXPECT_NEAR(image->color.a, 0.45f, 1e-5f);
    EXPECT_TRUE(events.empty());
    eng.Step(0.25f);
    EXPECT_EQ(o->transform().localScale(), (Vector3{1, 1, 0}));
    EXPECT_EQ(image->color.a, 0);
    // Both children end in the same step; they report in the order they were placed, and the
    // sequence after them.
    EXPECT_EQ(events, (std::vector<std::string>{"scale", "fade", "sequence"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, AppendJoinInsertAndIntervalsPlaceTweensOnTheTimeline) {
    // The -1 lies outside the 0 to 1 range of the tweens, so it marks a setter that has not been
    // called.
    std::vector<float> a(5, -1);
    auto line = [&](int i, float duration) {
        return tween::Float(0, 1, duration, [&a, i](float x) { a[i] = x; }).SetEase(tween::Ease::Linear);
    };
    tween::Sequence s = tween::NewSequence();
    s.Append(line(0, 1));                 // 0 .. 1
    s.Append(line(1, 0.5f));              // 1 .. 1.5
    s.Join(line(2, 1));                   // 1 .. 2
    // The interval counts from the end of the whole timeline, 2, set by the joined tween, and not
    // from 1.5, where the last appended one ends.
    s.AppendInterval(0.5f);               // the timeline ends at 2.5
    s.Append(line(3, 0.5f));              // 2.5 .. 3
    s.Insert(0.2f, line(4, 0.5f));        // 0.2 .. 0.7
    s.SetDelay(1);
    // The inserted tween ends at 0.7 and does not lengthen the timeline, and the sequence's delay
    // is not part of its duration.
    EXPECT_FLOAT_EQ(s.Duration(), 3.0f);
    eng.Step(1.1f);  // 0.1 s into the timeline
    EXPECT_NEAR(a[0], 0.1f, 1e-5f);
    EXPECT_EQ(a[1], -1);  // not started
    EXPECT_EQ(a[4], -1);
    // This one step passes over the inserted tween's whole span, 0.2 to 0.7, and it must still
    // land on its end value. The others are at (1.2 - 1) / 0.5 = 0.4 and (1.2 - 1) / 1 = 0.2.
    eng.Step(1.1f);  // 1.2 s
    EXPECT_EQ(a[0], 1);
    EXPECT_NEAR(a[1], 0.4f, 1e-5f);
    EXPECT_NEAR(a[2], 0.2f, 1e-5f);
    EXPECT_EQ(a[4], 1);
    eng.Step(1.0f);  // 2.2 s: in the interval
    EXPECT_EQ(a[2], 1);
    EXPECT_EQ(a[3], -1);
    EXPECT_TRUE(s.IsActive());
    eng.Step(0.8f);  // 3.0 s: the end
    EXPECT_EQ(a[3], 1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, KillStopsWhereItIsAndKillWithCompletingJumpsToTheEnd) {
    float x = 0, y = 0, z = 0;
    auto make = [&](float& into) { return tween::Float(0, 10, 1, [&into](float v) { into = v; }).SetEase(tween::Ease::Linear); };

    tween::Tween plain = make(x).OnComplete(Note("x"));
    eng.Step(0.5f);
    // Without completing, the value stays at 5 and the callback does not run.
    plain.Kill();
    eng.Step(0.5f);
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(plain.IsActive());

    tween::Sequence s = tween::NewSequence();
    s.Append(make(y).OnComplete(Note("y"))).Append(make(z).OnComplete(Note("z"))).OnComplete(Note("s"));
    eng.Step(0.5f);
    // Completing goes through the children in timeline order, so y and z report before the
    // sequence.
    s.Complete();  // the second tween has not started: it still ends at its end value
    EXPECT_EQ(y, 10);
    EXPECT_EQ(z, 10);
    EXPECT_EQ(events, (std::vector<std::string>{"y", "z", "s"}));
    EXPECT_EQ(tween::ActiveCount(), 0);

    // A nested tween is its sequence's: killing it directly does nothing.
    engine::LogCapture log;
    tween::Tween inner = make(x);
    tween::Sequence outer = tween::NewSequence();
    outer.Append(inner);
    EXPECT_TRUE(inner.IsNested());
    // The call is refused with a log message and the tween stays active; it ends only when its
    // sequence is killed below.
    inner.Kill();
    EXPECT_TRUE(inner.IsActive());
    EXPECT_TRUE(log.ContainsFragment("driven by its sequence"));
    outer.Kill();
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenTest, KillByTargetAndKillAll) {
    auto* a = engine::SceneObject::Create("A");
    auto* b = engine::SceneObject::Create("B");
    tween::ScaleTo(a->transform(), {2, 2, 2}, 1).OnComplete(Note("a1"));
    tween::MoveLocalTo(a->transform(), {2, 2, 2}, 1).OnComplete(Note("a2"));
    tween::ScaleTo(b->transform(), {3, 3, 3}, 1).OnComplete(Note("b"));
    // The shortcuts register the transform as their target, so its address finds both tweens. The
    // result is the number killed, and true makes them jump to their ends and run their callbacks.
    EXPECT_EQ(tween::Kill(&a->transform(), true), 2);
    EXPECT_EQ(a->transform().localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(events, (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(tween::Kill(&a->transform()), 0);
    EXPECT_EQ(tween::ActiveCount(), 1);
    // KillAll does not complete the tweens, so "b" is not added to events.
    tween::KillAll();
    EXPECT_EQ(tween::ActiveCount(), 0);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(TweenTest, ShortcutsEndWithoutCompletingOnceTheirObjectIsGone) {
    auto* o = engine::SceneObject::Create("Panel");
    auto* camera = o->AddComponent<engine::Camera>();
    auto* group = o->AddComponent<engine::CanvasGroup>();
    tween::OrthographicSizeTo(*camera, 7, 1).SetEase(tween::Ease::Linear).OnComplete(Note("size"));
    tween::FadeTo(*group, 0, 1).SetEase(tween::Ease::Linear).OnComplete(Note("fade"));
    eng.Step(0.5f);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 6);
    EXPECT_FLOAT_EQ(group->alpha(), 0.5f);
    // The object goes while both tweens are halfway. The next step has to notice this before it
    // writes to the camera or the group, and it drops the tweens without their callbacks.
    engine::DestroyImmediate(o);
    eng.Step(0.5f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(tween::ActiveCount(), 0);
}

TEST_F(TweenTest, IgnoringTheTimeScaleRunsWhileTheGameIsPaused) {
    float scaled = 0, unscaled = 0;
    tween::Float(0, 1, 1, [&](float v) { scaled = v; }).SetEase(tween::Ease::Linear);
    tween::Float(0, 1, 1, [&](float v) { unscaled = v; }).SetEase(tween::Ease::Linear).SetIgnoreTimeScale(true);
    engine::Time::SetTimeScale(0);
    eng.Step(0.5f);
    EXPECT_EQ(scaled, 0);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    engine::Time::SetTimeScale(2);
    eng.Step(0.25f);
    // At time scale 2 the 0.25 s frame counts as 0.5 s for the scaled tween. The other adds the
    // plain 0.25 to its earlier 0.5.
    EXPECT_FLOAT_EQ(scaled, 0.5f);
    EXPECT_FLOAT_EQ(unscaled, 0.75f);
}

TEST_F(TweenTest, CallbacksMayKillAndMakeTweensThemselvesIncluded) {
    float v = 0, w = 0;
    tween::Tween other = tween::Float(0, 1, 10, [&](float x) { w = x; });
    // The handle is declared first because the callback captures it by reference; it is assigned
    // before the first step can run that callback.
    tween::Tween self;
    self = tween::Float(0, 1, 0.1f, [&](float x) { v = x; }).OnComplete([&] {
        events.push_back("first");
        self.Kill(true);  // itself, while completing: nothing more happens
        other.Kill();
        // Even with a duration of 0 the new tween does not run within the frame that made it, so v
        // is still 1 after this step and becomes 5 in the next.
        tween::Float(0, 5, 0, [&](float x) { v = x; }).OnComplete(Note("second"));
    });
    eng.Step(0.2f);
    EXPECT_EQ(events, std::vector<std::string>{"first"});
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(v, 1);  // the new tween starts with the next frame
    eng.Step(0.1f);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(events, (std::vector<std::string>{"first", "second"}));

    // A sequence killed from its child's callback stops at once.
    float later = -1;
    tween::Sequence s = tween::NewSequence();
    // The first child ends within the step and its callback kills the sequence before the joined
    // tween is updated, so later keeps its -1 and the sequence's own callback does not run.
    s.Append(tween::Float(0, 1, 0.1f, [](float) {}).OnComplete([&] { s.Kill(); }))
        .Join(tween::Float(0, 1, 0.1f, [&](float x) { later = x; }))
        .OnComplete(Note("never"));
    eng.Step(0.2f);
    EXPECT_EQ(later, -1);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(TweenTest, OnlyNewTweensArePlacedAndOnlyBeforeTheSequenceRuns) {
    engine::LogCapture log;
    tween::Tween running = tween::Float(0, 1, 1, [](float) {});
    eng.Step(0.1f);
    tween::Sequence s = tween::NewSequence();
    s.Append(running);  // already running
    s.Append(s);        // itself
    tween::Sequence parent = tween::NewSequence();
    parent.Append(s);
    tween::Sequence other = tween::NewSequence();
    tween::Tween placed = tween::Float(0, 1, 1, [](float) {});
    // Being nested does not close a sequence that has not started: s still accepts this tween, and
    // the parent's duration grows to 1 with it.
    s.Append(placed);
    other.Append(placed);  // in another sequence
    s.Append(parent);      // its own parent
    EXPECT_FALSE(running.IsNested());
    EXPECT_FLOAT_EQ(parent.Duration(), 1.0f);
    eng.Step(0.1f);
    parent.Append(tween::Float(0, 1, 1, [](float) {}));  // has started
    EXPECT_FLOAT_EQ(parent.Duration(), 1.0f);
    // One warning for each refused placement: the running tween, s in itself, the tween already
    // placed, the parent in its child, and the append after the start.
    EXPECT_EQ(log.Warnings().size(), 5u);
}

TEST_F(TweenTest, AFailingSetterKillsOnlyItsTween) {
    engine::LogCapture log;
    float v = 0;
    // The exception is caught per tween, so the one after it is still updated in the same step and
    // reaches 0.5.
    tween::Float(0, 1, 1, [](float) { throw std::runtime_error("boom"); });
    tween::Float(0, 1, 1, [&](float x) { v = x; }).SetEase(tween::Ease::Linear);
    eng.Step(0.5f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_EQ(tween::ActiveCount(), 1);
    EXPECT_TRUE(log.ContainsFragment("[Tween] a tween failed and was killed: boom"));
}

TEST(TweenRuns, ANewEngineRunStartsWithoutTheLastRunsTweens) {
    // The handle and the counter live outside the first engine's scope, so the handle can be asked
    // about its tween after that engine is gone.
    tween::Tween old;
    int calls = 0;
    {
        engine::Engine first;
        old = tween::Float(0, 1, 1, [&](float) { ++calls; });
        first.Step(0.1f);
    }
    engine::Engine second;
    EXPECT_FALSE(old.IsActive());
    EXPECT_EQ(tween::ActiveCount(), 0);
    tween::Float(0, 1, 1, [](float) {});
    second.Step(0.1f);
    // The single call comes from the first engine's step; the second engine's step must not drive
    // the old tween.
    EXPECT_EQ(calls, 1);
}
