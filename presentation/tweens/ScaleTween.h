#pragma once
// ScaleTween: scales its object's local scale from `from` to `to`; not clamped, so a
// curve that overshoots scales past `to`.
#include "presentation/tweens/ITweener.h"

class ScaleTween : public ITweener {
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
    void SetCurrentValueToStart() { SetValue(from); }
    void SetCurrentValueToEnd() { SetValue(to); }
    void SetStartToCurrentValue() override { from = value(); }
    void SetEndToCurrentValue() override { to = value(); }

protected:
    void Awake() override;
    void OnUpdate(float factor, bool isFinished) override;

private:
    engine::Handle<engine::Transform> mTrans;
};
