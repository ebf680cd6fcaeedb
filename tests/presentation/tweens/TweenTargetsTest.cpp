// What each tween class moves, where it finds its target, and what it does without one.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EulerAngles.h"
#include "platform/engine/Light.h"
#include "platform/engine/Orientation.h"
#include "platform/engine/Renderer.h"
#include "presentation/ShaderUtil.h"
#include "presentation/tweens/AlphaTween.h"
#include "presentation/tweens/BounceTween.h"
#include "presentation/tweens/ColorTween.h"
#include "presentation/tweens/PositionTween.h"
#include "presentation/tweens/RotationTween.h"
#include "presentation/tweens/ScaleTween.h"
#include "presentation/tweens/TransformTween.h"
#include "tests/support/VectorExpect.h"

using engine::Color;
using engine::Quaternion;
using engine::Vector3;
using BX::Util::ShaderUtil;
using bxtest::ExpectNear;

namespace {

class TweenTargets : public ::testing::Test {
protected:
    // Declared first, so it is constructed before the initialiser of `o` creates an object.
    engine::Engine eng;
    engine::SceneObject* o = engine::SceneObject::Create("Target");

    // Returns the shared material so that a test can tell it apart from the copy the renderer
    // holds after a tween has written to it.
    std::shared_ptr<engine::Material> GiveMaterial(Color c) {
        auto m = std::make_shared<engine::Material>(engine::Shader::Find("Sprites/Default"));
        m->SetColor(ShaderUtil::ID_Color(), c);
        o->AddComponent<engine::Renderer>()->SetSharedMaterial(m);
        return m;
    }
};

// The same rotation (q and -q are).
bool SameRotation(Quaternion a, Quaternion b) { return std::fabs(engine::Dot(a, b)) > 1 - 1e-5f; }

// Goes past its end by 10 % at 0.5, to show which tweens clamp.
engine::AnimationCurve Overshoot() { return engine::AnimationCurve({{0, 0, 0, 0}, {0.5f, 1.1f, 0, 0}, {1, 1, 0, 0}}); }

}  // namespace

// The `m...` fields are the authored settings, and the plain fields (`style`, `delay`, `duration`,
// `animationCurve`) are what a running tween uses. Waking up copies the first set into the second,
// so a test that adds a tween to an active object must set the plain fields instead.
TEST_F(TweenTargets, EachClassCopiesItsOwnSettingsWhenCreated) {
    o->SetActive(false);  // as authored data is read: the settings come before the wake-up
    auto* a = o->AddComponent<AlphaTween>();
    a->mStyle = ITweener::Style::PingPong;
    a->mAlphaDelay = 0.4f;
    a->mAlphaDuration = 3;
    // An authored curve that is absent must arrive as absent, not as some default curve.
    a->mAnimationCurve.reset();
    auto* p = o->AddComponent<PositionTween>();
    o->SetActive(true);
    EXPECT_EQ(a->style, ITweener::Style::PingPong);
    EXPECT_EQ(a->delay, 0.4f);
    EXPECT_EQ(a->duration, 3);
    EXPECT_FALSE(a->animationCurve.has_value());
    a->mAlphaDuration = 9;  // later changes reach nothing
    EXPECT_EQ(a->Duration(), 3);
    EXPECT_EQ(p->delay, 0.1f);  // the class defaults
    EXPECT_TRUE(p->isLocal);
    // The object is active by now, so these tweens wake inside AddComponent and already show their
    // class defaults on return.
    EXPECT_EQ(o->AddComponent<ScaleTween>()->delay, 0);
    EXPECT_EQ(o->AddComponent<RotationTween>()->delay, 0);
    EXPECT_EQ(o->AddComponent<ColorTween>()->from, Color::white());
    EXPECT_EQ(o->AddComponent<TransformTween>()->duration, 1);
}

TEST_F(TweenTargets, AlphaTweenOnAMaterialKeepsTheColourAndClamps) {
    auto shared = GiveMaterial({0.2f, 0.4f, 0.6f, 1});
    auto* a = o->AddComponent<AlphaTween>();
    a->from = 1;
    a->to = 0;
    // Linear from 1 to 0: 1 + (0 - 1) * 0.25 = 0.75. The red, green and blue checked below must
    // come through unchanged, because the tween replaces the alpha alone.
    a->Sample(0.25f, false);
    auto own = o->GetComponent<engine::Renderer>()->sharedMaterial();
    EXPECT_NE(own, shared);  // the renderer's own copy
    EXPECT_EQ(own->GetColor(ShaderUtil::ID_Color()), (Color{0.2f, 0.4f, 0.6f, 0.75f}));
    EXPECT_EQ(shared->GetColor(ShaderUtil::ID_Color()).a, 1);
    a->animationCurve = Overshoot();
    a->Sample(0.5f, false);  // the curve gives 1.1: clamped at `to`
    EXPECT_EQ(a->value(), 0);
    // Reads the target, which the clamped sample left at 0, so `from` changes from 1 to 0.
    a->SetStartToCurrentValue();
    EXPECT_EQ(a->from, 0);
}

TEST_F(TweenTargets, AlphaTweenWithoutItsTargetReadsOneAndWritesNothing) {
    auto* a = o->AddComponent<AlphaTween>();
    // This first read performs the look-up and remembers that nothing was found. The default of 1
    // is therefore also what every later read in this test returns.
    EXPECT_EQ(a->value(), 1);
    a->SetValue(0.3f);
    EXPECT_EQ(a->value(), 1);
    // Looked up once: a renderer added later is not seen.
    GiveMaterial(Color::white());
    a->SetValue(0.3f);
    EXPECT_EQ(o->GetComponent<engine::Renderer>()->sharedMaterial()->GetColor(ShaderUtil::ID_Color()).a, 1);
}

TEST_F(TweenTargets, AlphaTweenInTwoDimensionsUsesTheCanvasRendererOrTheGroup) {
    auto* canvasRenderer = o->AddComponent<engine::CanvasRenderer>();
    auto* single = o->AddComponent<AlphaTween>();
    // The mode flags must be set before the first read or write, since that access picks the
    // target and keeps it.
    single->isTwoD = true;
    single->SetValue(0.4f);
    EXPECT_EQ(canvasRenderer->GetAlpha(), 0.4f);
    single->withChild = true;  // after the look-up: changes nothing
    auto* group = o->AddComponent<engine::CanvasGroup>();
    single->SetValue(0.2f);
    EXPECT_EQ(canvasRenderer->GetAlpha(), 0.2f);
    EXPECT_EQ(group->alpha(), 1);

    // A second tween is needed for the group: the first one is already bound to the canvas
    // renderer.
    auto* grouped = o->AddComponent<AlphaTween>();
    grouped->isTwoD = true;
    grouped->withChild = true;
    grouped->SetValue(0.6f);
    EXPECT_EQ(group->alpha(), 0.6f);
    EXPECT_EQ(grouped->value(), 0.6f);

    auto* lost = engine::SceneObject::Create("Bare")->AddComponent<AlphaTween>();
    lost->isTwoD = true;
    lost->SetValue(0.1f);  // no canvas renderer: nothing, no crash
    EXPECT_EQ(lost->value(), 1);
}

TEST_F(TweenTargets, ColorTweenPrefersTheImageThenTheMaterialThenTheLight) {
    // The object carries both an image and a black material. Reading red back through the tween
    // shows that the image won, both for writing and for reading.
    auto* image = o->AddComponent<engine::Image>();
    GiveMaterial(Color::black());
    auto* c = o->AddComponent<ColorTween>();
    c->from = {1, 0, 0, 1};
    c->SetCurrentValueToStart();  // the first write already shows the colour
    EXPECT_EQ(image->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(c->value(), (Color{1, 0, 0, 1}));

    auto* m = engine::SceneObject::Create("Mesh");
    auto mat = std::make_shared<engine::Material>(engine::Shader::Find("Standard"));
    m->AddComponent<engine::Renderer>()->SetSharedMaterial(mat);
    auto* onMesh = m->AddComponent<ColorTween>();
    onMesh->from = {0, 0, 0, 1};
    onMesh->to = {1, 1, 1, 1};
    onMesh->Sample(0.5f, false);
    EXPECT_EQ(m->GetComponent<engine::Renderer>()->sharedMaterial()->GetColor(ShaderUtil::ID_Color()),
              (Color{0.5f, 0.5f, 0.5f, 1}));

    // Without a target a colour reads as black, where an alpha reads as 1, and a write leaves no
    // trace.
    auto* nothing = engine::SceneObject::Create("Empty")->AddComponent<ColorTween>();
    EXPECT_EQ(nothing->value(), Color::black());
    nothing->SetValue(Color::white());
    EXPECT_EQ(nothing->value(), Color::black());
}

TEST_F(TweenTargets, ColorTweenSwitchesALightByItsBrightness) {
    auto* light = o->AddComponent<engine::Light>();
    auto* c = o->AddComponent<ColorTween>();
    // The channels of `from` add up to 1.8, so a sample at factor f leaves a brightness of 1.8 *
    // (1 - f): 0 at 1, 0.9 at 0.5 and 0.009 at 0.995.
    c->from = {0.6f, 0.6f, 0.6f, 1};
    c->to = {0, 0, 0, 1};
    c->Sample(1, true);  // r + g + b = 0: off
    EXPECT_FALSE(light->enabled());
    // The colour is still written when the light is switched off, so a later sample can bring the
    // light back.
    EXPECT_EQ(light->color, (Color{0, 0, 0, 1}));
    c->Sample(0.5f, false);  // 0.9: on again
    EXPECT_TRUE(light->enabled());
    c->Sample(0.995f, false);  // 0.009: at or below 0.01 is off
    EXPECT_FALSE(light->enabled());
}

TEST_F(TweenTargets, PositionTweenLocalOrWorldAndUnclamped) {
    auto* parent = engine::SceneObject::Create("Parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    // The parent sits at x = 10 and the object keeps its local position, so local and world
    // coordinates differ by 10 in x and the two modes cannot be confused.
    o->transform().SetParent(&parent->transform(), false);
    auto* p = o->AddComponent<PositionTween>();
    p->from = {0, 0, 0};
    p->to = {0, 10, 0};
    p->animationCurve = Overshoot();
    // The curve gives 1.1, and 0 + 10 * 1.1 = 11: a position may overshoot, unlike an alpha.
    p->Sample(0.5f, false);  // 10 % past `to`
    ExpectNear(o->transform().localPosition(), {0, 11, 0});
    p->isLocal = false;
    // Written as a world position, so x = 0 here means a local x of -10.
    p->Sample(1, true);
    ExpectNear(o->transform().position(), {0, 10, 0});
    // Reads in the same space it writes: a local read would have put -10 into x.
    p->SetStartToCurrentValue();
    ExpectNear(p->from, {0, 10, 0});
    EXPECT_EQ(p->cachedTransform(), &o->transform());
}

TEST_F(TweenTargets, RotationTweenByAnglesOrAlongTheShortestArc) {
    auto* r = o->AddComponent<RotationTween>();
    r->from = {0, 350, 0};
    r->to = {0, 10, 0};
    r->Sample(0.5f, false);  // angle by angle: the long way, through 180
    EXPECT_NEAR(engine::localEulerAngles(o->transform()).y, 180, 1e-3f);
    // As rotations, 350 is the same as -10, so halfway to 10 is 0 degrees, the identity. This mode
    // avoids the detour through 180.
    r->quaternionLerp = true;
    r->Sample(0.5f, false);
    EXPECT_TRUE(SameRotation(o->transform().localRotation(), Quaternion::identity()));
    r->animationCurve = Overshoot();
    // At 1.1 an unclamped turn of 20 degrees from -10 would end at 12; the clamp holds it at 10.
    r->Sample(0.5f, false);  // clamped: at `to`
    EXPECT_TRUE(SameRotation(o->transform().localRotation(), Quaternion::Euler(0, 10, 0)));
    o->transform().SetLocalRotation(Quaternion::Euler(0, -30, 0));
    // Going through a rotation loses the sign of the angle: -30 was set and 330 comes back. Code
    // that compares `to` with authored angles must allow for that.
    r->SetEndToCurrentValue();
    EXPECT_NEAR(r->to.y, 330, 1e-3f);  // as the engine reports: 0..360
    r->SetCurrentValueToStart();
    EXPECT_TRUE(engine::Approximately(r->value(), Quaternion::Euler(0, 350, 0)));
}

TEST_F(TweenTargets, ScaleTweenIsUnclamped) {
    auto* s = o->AddComponent<ScaleTween>();
    s->from = {1, 1, 1};
    s->to = {2, 2, 2};
    s->animationCurve = Overshoot();
    // 1 + (2 - 1) * 1.1 = 2.1 on each axis.
    s->Sample(0.5f, false);
    ExpectNear(s->value(), {2.1f, 2.1f, 2.1f});
    s->SetCurrentValueToStart();
    ExpectNear(o->transform().localScale(), {1, 1, 1});
}

TEST_F(TweenTargets, TransformTweenMovesThePoseTowardItsTarget) {
    auto* target = engine::SceneObject::Create("Goal");
    target->transform().SetLocalPosition({10, 0, 0});
    target->transform().SetLocalScale({3, 3, 3});
    target->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));
    o->transform().SetLocalPosition({0, 4, 0});

    auto* t = o->AddComponent<TransformTween>();
    t->Sample(0.5f, false);  // no `to`: nothing
    ExpectNear(o->transform().position(), {0, 4, 0});
    t->to = &target->transform();
    t->parentWhenFinished = true;
    // Halfway from (0, 4, 0) to (10, 0, 0) is (5, 2, 0). The scale goes from 1 to 3 and so passes
    // 2, and the turn from 0 to 90 degrees passes 45.
    t->Sample(0.5f, false);  // from its own pose at the first sample
    ExpectNear(o->transform().position(), {5, 2, 0});
    ExpectNear(o->transform().localScale(), {2, 2, 2});
    EXPECT_TRUE(engine::Approximately(o->transform().rotation(), Quaternion::Euler(0, 45, 0)));
    // A quarter of the recorded path gives (2.5, 3, 0). Starting again from the current pose (5,
    // 2, 0) would give x = 6.25, so sampling backward or twice depends on the recorded start.
    t->Sample(0.25f, false);  // still from the pose recorded first
    ExpectNear(o->transform().position(), {2.5f, 3, 0});
    EXPECT_EQ(o->transform().parent(), nullptr);
    // Parenting waits for the finished flag; the samples before it left the object without a
    // parent.
    t->Sample(1, true);
    EXPECT_EQ(o->transform().parent(), &target->transform());
    ExpectNear(o->transform().position(), {10, 0, 0});  // the world pose is kept

    auto* start = engine::SceneObject::Create("Start");
    start->transform().SetLocalPosition({-10, 0, 0});
    auto* between = engine::SceneObject::Create("Between")->AddComponent<TransformTween>();
    // An explicit `from` replaces the object's own pose: halfway between x = -10 and x = 10 is 0,
    // and the start's scale of 1 and the goal's 3 give 2.
    between->from = &start->transform();
    between->to = &target->transform();
    between->Sample(0.5f, false);
    ExpectNear(between->transform().position(), {0, 0, 0});
    ExpectNear(between->transform().localScale(), {2, 2, 2});
}

TEST_F(TweenTargets, PopUpPositionTweenRisesTwoHundredAndDestroysItsObject) {
    o->transform().SetLocalPosition({5, 10, 0});
    auto* p = o->AddComponent<PopUpPositionTween>();
    p->delay = 0;
    p->duration = 1;
    p->method = ITweener::Method::Linear;
    // A handle turns false once its object is destroyed, so it can be asked after the last frame,
    // when the raw pointer `o` may no longer be used.
    const engine::Handle<engine::SceneObject> alive(o);
    eng.Step(0.25f);  // its first frame sets the path and advances nothing; the frame step does
    ExpectNear(p->from, {5, 10, 0});
    ExpectNear(p->to, {5, 210, 0});
    EXPECT_FALSE(p->started() && p->tweenFactor() > 0.25f);
    ExpectNear(o->transform().localPosition(), {5, 10, 0});  // the first step of the run samples 0
    // Four steps of 0.25 s cover the duration of 1 s, which takes y from 10 to 210. The object
    // outlives the frame that reaches the end by one step.
    eng.RunFrames(4, 0.25f);
    ExpectNear(o->transform().localPosition(), {5, 210, 0});
    EXPECT_TRUE(alive);
    eng.Step(0.25f);  // finished: destroyed at the end of this frame
    EXPECT_FALSE(alive);
}

TEST_F(TweenTargets, BounceTweenWaitsFliesShrinksAndDestroysItsObject) {
    o->transform().SetLocalScale({1, 1, 1});
    auto* b = o->AddComponent<BounceTween>();
    b->from = {0, 0, 0};
    b->to = {10, 0, 0};
    std::vector<int> calls;
    // Filled in by the callback, because the object is gone by the time RunUntil returns.
    Vector3 endScale, endPosition;
    b->AddOnFinished(BounceTween::FinishedEvent([&] {
        calls.push_back(1);
        endScale = o->transform().localScale();
        endPosition = o->transform().localPosition();
    }));
    b->AddOnFinished(BounceTween::FinishedEvent([&] { calls.push_back(2); }));
    const engine::Handle<engine::SceneObject> alive(o);
    eng.RunFrames(5, 0.5f);  // enabled, but not playing: nothing
    ExpectNear(o->transform().localScale(), {1, 1, 1});

    b->Play();  // at 2.5 s: 1 s delay, then 10 s of flight
    eng.Step(0.5f);
    ExpectNear(o->transform().localScale(), {1, 1, 1});  // waiting
    // The flight lasts 10 s, so one frame of 0.5 s advances the factor by 0.05, and x by 0.5 of
    // its 10 units.
    eng.Step(0.5f);  // 3.5 s: the first advance, one frame time
    EXPECT_NEAR(b->factor(), 0.05f, 1e-5f);
    ExpectNear(o->transform().localPosition(), {0.5f, 0, 0});
    // The scale follows 2 * 0.1^factor: it jumps to 2 as the flight begins and shrinks to 2 * 0.1
    // = 0.2 at the end, the value the callback sees below.
    const float s = 2 * std::pow(0.1f, 0.05f);
    ExpectNear(o->transform().localScale(), {s, s, s});
    // 100 frames allow 50 s for the remaining 9.5 s of flight. The check is fatal because the ones
    // after it read what the callback recorded.
    ASSERT_TRUE(eng.RunUntil([&] { return !calls.empty(); }, 100, 0.5f));
    EXPECT_GE(engine::Time::time(), 13.0f);  // 10 s after the flight began
    EXPECT_LE(engine::Time::time(), 13.5f);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));  // once each, in order
    ExpectNear(endScale, {0.2f, 0.2f, 0.2f});
    ExpectNear(endPosition, {10, 0, 0});
    EXPECT_FALSE(alive);  // destroyed at the end of that frame
}

TEST_F(TweenTargets, BounceTweenListOperations) {
    auto* b = o->AddComponent<BounceTween>();
    // Kept in a variable because removal needs the same event: the second entry has an equally
    // empty body and must stay in the list.
    const BounceTween::FinishedEvent one([] {});
    b->AddOnFinished(one);
    b->AddOnFinished(BounceTween::FinishedEvent([] {}));
    b->RemoveOnFinished(one);
    EXPECT_EQ(b->onFinished.size(), 1u);
    // Replaces the list instead of adding to it, so the size is 2 and not 3, and the same event
    // may stand in it twice.
    b->SetOnFinished({one, one});
    EXPECT_EQ(b->onFinished.size(), 2u);
    b->ClearOnFinished();
    EXPECT_TRUE(b->onFinished.empty());
    b->SetDuration(0);
    b->SetDelay(0);
    // A duration of 0 has no finite rate, so a fixed large step stands in for the division.
    EXPECT_EQ(b->amountPerDelta(), 1000);
    // Play itself takes the first step: no frame runs between this call and the checks. With the
    // delay at 0 nothing holds that step back.
    b->Play();  // duration 0: done at its first step past the delay
    EXPECT_FALSE(b->isPlaying);
    EXPECT_EQ(b->factor(), 1);
}
