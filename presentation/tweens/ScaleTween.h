#pragma once
// ScaleTween: scales its object's local scale from `from` to `to`; not clamped, so a
// curve that overshoots scales past `to`.
#include "presentation/tweens/ValueTween.h"

class ScaleTween : public ValueTween<ScaleTween> {
public:
    engine::Vector3 from = engine::Vector3::one();
    engine::Vector3 to = engine::Vector3::one();
    std::optional<engine::AnimationCurve> mAnimationCurve = engine::AnimationCurve::Identity();
    float mScaDelay = 0;
    float mScaDuration = 1;
    Style mScaStyle = Style::Once;

    engine::Transform* cachedTransform();
    engine::Vector3 value() { return cachedTransform()->localScale(); }
    void SetValue(engine::Vector3 scale) { cachedTransform()->SetLocalScale(scale); }

protected:
    void Awake() override;
    void OnUpdate(float factor, bool isFinished) override;

private:
    engine::Handle<engine::Transform> mTrans;
};
