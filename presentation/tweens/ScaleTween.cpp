/*
 * Blends two local scales linearly, after Awake has copied the authored settings over the base's
 * run fields.
 */
#include "presentation/tweens/ScaleTween.h"

void ScaleTween::Awake() {
    style = mScaStyle;
    animationCurve = mAnimationCurve;
    delay = mScaDelay;
    duration = mScaDuration;
}

engine::Transform* ScaleTween::cachedTransform() {
    if (!mTrans) mTrans = &transform();
    return mTrans.Get();
}

void ScaleTween::OnUpdate(float f, bool) { SetValue(from * (1 - f) + to * f); }
