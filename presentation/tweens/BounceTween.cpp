/*
 * Flies an object from one local position to another while shrinking it, then destroys it. Play
 * starts the run and takes the first step at once. Step samples until the factor leaves 0..1 or
 * the duration is 0, and then hands over to Finish.
 */
#include "presentation/tweens/BounceTween.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"

engine::Transform* BounceTween::cachedTransform() {
    if (!mTrans) mTrans = &transform();
    return mTrans.Get();
}

engine::Vector3 BounceTween::value() { return cachedTransform()->localPosition(); }
engine::Vector3 BounceTween::scale() { return cachedTransform()->localScale(); }

void BounceTween::Play() {
    isPlaying = true;
    mAmountPerDelta = std::fabs(amountPerDelta());
    Step();
}

void BounceTween::Step() {
    if (!isPlaying || !AdvanceRun(ignoreTimeScale, delay, duration)) return;
    if (duration != 0 && mFactor >= 0 && mFactor <= 1) {
        Sample(mFactor, false);
        return;
    }
    Finish();
}

void BounceTween::Finish() {
    // Callbacks and SetEnabled may destroy this component, so the handle is tested after each.
    const engine::Handle<BounceTween> self(this);
    // A last step past the end, say 1.03, lands exactly on 1.
    mFactor = std::clamp(mFactor, 0.0f, 1.0f);
    Sample(mFactor, true);
    isPlaying = false;
    // The callbacks as they stood when the flight ended, even if one changes the list.
    const std::vector<FinishedEvent> callbacks = onFinished;
    for (const FinishedEvent& callback : callbacks) callback();
    if (!self) return;
    SetEnabled(false);
    if (self) engine::Destroy(sceneObject());
}

void BounceTween::Sample(float factor, bool) {
    const float e = animationCurve.Evaluate(std::clamp(factor, 0.0f, 1.0f));
    engine::Transform* t = cachedTransform();
    t->SetLocalPosition(from * (1 - e) + to * e);
    // The scale falls from 2 at e = 0 through 0.63 at 0.5 to 0.2 at 1.
    const float s = 2 * std::pow(0.1f, e);
    t->SetLocalScale({s, s, s});
}
