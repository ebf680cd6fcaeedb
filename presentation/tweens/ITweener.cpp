/*
 * Drives a tween frame by frame: the shared run clock moves the factor, the style decides what
 * happens when it leaves 0..1, and Sample eases it, applies the curve and hands the result to the
 * subclass's OnUpdate. Samples and callbacks can destroy the component, so the steps that follow
 * them first test a Handle to it. Play and Restart set the direction through the sign of the rate.
 */
#include "presentation/tweens/ITweener.h"

#include <algorithm>
#include <cmath>

#include "foundation/debug/Debug.h"
#include "platform/engine/TypeNames.h"

namespace {

constexpr float kHalfPi = 1.5707964f;  // single precision, as the easings are defined
constexpr float kTwoPi = 6.2831855f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The published bounce curve: four parabolas, each with the multiplier 7.5625.
float Bounce(float v) {
    // The pieces meet at 1: at v = 0.363636 the first gives about 1, and the second gives 7.5625 *
    // 0.181818 * 0.181818 + 0.75, also about 1.
    if (v < 0.363636f) return 7.5625f * v * v;
    if (v < 0.727272f) {
        v -= 0.545454f;
        return 7.5625f * v * v + 0.75f;
    }
    if (v < 0.90909f) {
        v -= 0.818181f;
        return 7.5625f * v * v + 0.9375f;
    }
    v -= 0.9545454f;
    return 7.5625f * v * v + 0.984375f;
}

float Ease(ITweener::Method method, bool steeper, float a) {
    using M = ITweener::Method;
    switch (method) {
        case M::EaseIn:
            a = 1 - std::sin((1 - a) * kHalfPi);
            return steeper ? a * a : a;
        case M::EaseOut:
            if (steeper) return 1 - (1 - a) * (1 - a);
            return std::sin(a * kHalfPi);
        case M::EaseInOut:
            if (steeper) {
                // Two mirrored parabolas joined at 0.5: a = 0.25 gives b = -0.5, then 0.5, and the
                // result 0.5 - 0.75 * 0.5 = 0.125.
                float b = a * 2 - 1;
                const float sign = b >= 0 ? 1.0f : -1.0f;
                b = 1 - std::fabs(b);
                return (1 - b * b) * sign * 0.5f + 0.5f;
            }
            return a - std::sin(a * kTwoPi) / kTwoPi;
        case M::BounceIn: return Bounce(a);
        case M::BounceOut: return 1 - Bounce(1 - a);
        default: return a;
    }
}

}  // namespace

void ITweener::SetTweenFactor(float factor) { mFactor = Clamp01(factor); }

void ITweener::FrameStep() {
    // While the delay runs, neither a sample nor onPlaying happens.
    if (!AdvanceRun(ignoreTimeScale, delay, duration)) return;

    // Samples and callbacks may destroy this component: stop as soon as it is gone.
    const engine::Handle<ITweener> self(this);
    switch (style) {
        case Style::Loop:
            if (mFactor > 1) mFactor -= std::floor(mFactor);
            Sample(mFactor, false);
            break;
        case Style::PingPong:
            if (mFactor > 1) {
                // Reflects the overshoot instead of dropping it: 1.2 becomes 0.8, and the negated
                // rate carries the factor back down.
                mFactor = 1 - (mFactor - std::floor(mFactor));
                mAmountPerDelta = -mAmountPerDelta;
            } else if (mFactor < 0) {
                mFactor = -mFactor;
                mFactor -= std::floor(mFactor);
                mAmountPerDelta = -mAmountPerDelta;
            }
            Sample(mFactor, false);
            break;
        case Style::Once:
            // The comparisons are strict, so a factor of exactly 1 is an ordinary sample and the
            // run ends one step later. At duration 0 the first step after the delay ends it.
            if (duration == 0 || mFactor > 1 || mFactor < 0) {
                FinishOnce();
            } else {
                Sample(mFactor, false);
            }
            break;
        default:
            Sample(mFactor, false);
            break;
    }
    if (self) onPlaying.Invoke();
}

void ITweener::FinishOnce() {
    const engine::Handle<ITweener> self(this);
    mFactor = Clamp01(mFactor);
    Sample(mFactor, true);
    if (!self) return;
    // Disabled before the callbacks run, so that a callback can start the tween again; disabling
    // afterwards would stop that new run.
    SetEnabled(false);
    if (!self || current_.Get() == this) return;  // finishing again from its own callbacks
    // `current` names this tween while its callbacks run, and the previous one after,
    // whatever the callbacks do.
    struct Restore {
        engine::Handle<ITweener> previous;
        ~Restore() { current_ = previous; }
    } restore{current_};
    current_ = self;
    onFinished.Invoke();
    if (self) isPlaying = false;
}

void ITweener::Sample(float factor, bool isFinished) {
    // Only the input of the easing is clamped. The curve's result goes on as it is, so OnUpdate
    // must cope with values outside 0..1.
    float a = Ease(method, steeperCurves, Clamp01(factor));
    if (animationCurve) a = animationCurve->Evaluate(a);
    OnUpdate(a, isFinished);
}

void ITweener::Play(bool forward) {
    const engine::Handle<ITweener> self(this);
    onBegining.Invoke();
    if (!self) return;
    isPlaying = true;
    // The factor is kept. After a finished forward run it is 1, so playing forward again ends at
    // the first advance unless ResetToBeginning comes first.
    const float rate = std::fabs(amountPerDelta());
    mAmountPerDelta = forward ? rate : -rate;
    SetEnabled(true);
    if (self) FrameStep();
}

void ITweener::ResetToBeginning() {
    mStarted = false;
    SetEnabled(false);
    isPlaying = false;
    // A reverse run begins at 1. At duration 0 the rate reads as 1000, so the factor goes to 0
    // whatever the direction.
    mFactor = amountPerDelta() < 0 ? 1.0f : 0.0f;
    Sample(mFactor, false);
}

void ITweener::Toggle() {
    mAmountPerDelta = mFactor > 0 ? -amountPerDelta() : std::fabs(amountPerDelta());
    SetEnabled(true);
}

void ITweener::SetOnFinished(Callback callback) {
    onFinished.RemoveAllListeners();
    onFinished.AddListener(std::move(callback));
}

void ITweener::Restart(float newDuration) {
    mFactor = 0;
    mStarted = false;
    duration = newDuration;
    mDuration = newDuration;
    // Forward, whatever the last direction was. With mDuration stored beside it, RunRate sees no
    // change and returns this rate as it is. Delay, easing method and callbacks stay as they were.
    mAmountPerDelta = newDuration > 0 ? std::fabs(1 / newDuration) : 1000;
    style = Style::Once;
    animationCurve = engine::AnimationCurve::Identity();
    SetEnabled(true);
}

void ITweener::LogUnableToAdd(const std::string& className, const engine::SceneObject* object) {
    BX::Debug::LogError("Unable to add " + className + " to :" + engine::ToString(object));
}
