#pragma once
// TransformTween: moves its object's whole pose (world position, local scale, world
// rotation) from another object's, or from its own pose at the first sample, toward the
// object `to`; position and scale are not clamped, the rotation turns along the shortest
// arc at the clamped factor. With parentWhenFinished the object is re-parented under
// `to` (keeping its world pose) at the last sample of a Once run. Without `to` it does
// nothing.
#include <functional>

#include "presentation/tweens/ITweener.h"

class TransformTween : public ITweener {
public:
    engine::Handle<engine::Transform> from;
    engine::Handle<engine::Transform> to;
    bool parentWhenFinished = false;
    Style mStyle = Style::Once;
    float mTranDelay = 0;
    float mTranDuration = 1;

    // Run once when the component is created, after its whole tree exists: authored
    // data names `from` and `to` by path and resolves them here.
    std::function<void(TransformTween&)> resolveReferences;

protected:
    void Awake() override;
    void OnUpdate(float factor, bool isFinished) override;

private:
    engine::Handle<engine::Transform> mTrans;
    engine::Vector3 mPos;
    engine::Quaternion mRot;
    engine::Vector3 mScale;
};
