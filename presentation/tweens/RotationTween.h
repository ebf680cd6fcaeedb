#pragma once
// RotationTween: turns its object's local rotation between the Euler angles `from` and
// `to` (degrees). With quaternionLerp it turns along the shortest arc between the two
// rotations; without, each angle is interpolated on its own, so 350° to 10° turns the
// long way, through 180°.
#include "presentation/tweens/ITweener.h"

class RotationTween : public ITweener {
public:
    engine::Vector3 from;
    engine::Vector3 to;
    bool quaternionLerp = false;
    Style mStyle = Style::Once;
    std::optional<engine::AnimationCurve> mAnimationCurve = engine::AnimationCurve::Identity();
    float mRosDelay = 0;
    float mRosDuration = 1;

    engine::Transform* cachedTransform();
    engine::Quaternion value();
    void SetValue(engine::Quaternion rotation);
    void SetCurrentValueToStart();
    void SetCurrentValueToEnd();
    // The current local rotation's Euler angles, each in 0..360.
    void SetStartToCurrentValue() override;
    void SetEndToCurrentValue() override;

protected:
    void Awake() override;
    void OnUpdate(float factor, bool isFinished) override;

private:
    engine::Handle<engine::Transform> mTrans;
};
