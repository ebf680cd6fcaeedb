/*
 * Turns an object by rebuilding both end rotations from their Euler angles at each sample, so a
 * change to either end shows at the next one.
 */
#include "presentation/tweens/RotationTween.h"

#include <algorithm>

#include "platform/engine/EulerAngles.h"
#include "platform/engine/Orientation.h"

namespace {
engine::Quaternion FromEuler(engine::Vector3 e) { return engine::Quaternion::Euler(e.x, e.y, e.z); }
}  // namespace

void RotationTween::Awake() {
    style = mStyle;
    animationCurve = mAnimationCurve;
    delay = mRosDelay;
    duration = mRosDuration;
}

engine::Transform* RotationTween::cachedTransform() {
    if (!mTrans) mTrans = &transform();
    return mTrans.Get();
}

engine::Quaternion RotationTween::value() { return cachedTransform()->localRotation(); }
void RotationTween::SetValue(engine::Quaternion q) { cachedTransform()->SetLocalRotation(q); }
void RotationTween::SetCurrentValueToStart() { SetValue(FromEuler(from)); }
void RotationTween::SetCurrentValueToEnd() { SetValue(FromEuler(to)); }
// Angles come back in 0..360: a turn of -10 about one axis reads as 350, so without quaternionLerp
// a tween on to 10 passes through 180.
void RotationTween::SetStartToCurrentValue() { from = engine::ToEulerAngles(value()); }
void RotationTween::SetEndToCurrentValue() { to = engine::ToEulerAngles(value()); }

void RotationTween::OnUpdate(float factor, bool) {
    // Cuts off a curve's overshoot, so the object does not turn past either end.
    const float f = std::clamp(factor, 0.0f, 1.0f);
    if (quaternionLerp) {
        SetValue(engine::Slerp(FromEuler(from), FromEuler(to), f));
    } else {
        SetValue(FromEuler(from * (1 - f) + to * f));
    }
}
