#pragma once
// PositionTween: moves its object from `from` to `to`, in local space when isLocal, else
// in world space. Not clamped: a curve that overshoots moves the object past `to`.
// PopUpPositionTween, at its first frame, rises 200 units above where it stands and
// destroys its object once a Once run has finished.
#include "presentation/tweens/ValueTween.h"

class PositionTween : public ValueTween<PositionTween> {
public:
    engine::Vector3 from;
    engine::Vector3 to;
    Style mStyle = Style::Once;
    std::optional<engine::AnimationCurve> mAnimationCurve = engine::AnimationCurve::Identity();
    float mPosDelay = 0.1f;
    float mPosDuration = 1;
    bool isLocal = true;

    // The object's transform node, looked up once and kept.
    engine::Transform* cachedTransform();
    engine::Vector3 value();
    void SetValue(engine::Vector3 position);

protected:
    void Awake() override;
    void OnUpdate(float factor, bool isFinished) override;

private:
    engine::Handle<engine::Transform> mTrans;
};

class PopUpPositionTween : public PositionTween {
protected:
    // Replaces the base's first frame: sets the path and runs no frame step.
    void Start() override;
};
