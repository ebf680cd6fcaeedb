/*
 * Blends an object's pose toward another's. Both poses are read afresh at each sample, so the
 * tween follows ends that move during the run.
 */
#include "presentation/tweens/TransformTween.h"

#include <algorithm>

#include "platform/engine/Orientation.h"

void TransformTween::Awake() {
    style = mStyle;
    delay = mTranDelay;
    duration = mTranDuration;
    if (resolveReferences) {
        // Moved out and cleared before the call, so the resolver cannot run a second time.
        auto resolve = std::move(resolveReferences);
        resolveReferences = nullptr;
        resolve(*this);
    }
}

void TransformTween::OnUpdate(float f, bool isFinished) {
    engine::Transform* target = to.Get();
    if (!target) return;
    // Taken once, at the first sample that has a target, and kept for later runs: without a start
    // object, a replay begins from this same pose.
    if (!mTrans) {
        mTrans = &transform();
        mPos = mTrans->position();
        mRot = mTrans->rotation();
        mScale = mTrans->localScale();
    }
    engine::Transform* self = mTrans.Get();
    const engine::Transform* start = from.Get();
    const engine::Vector3 pos = start ? start->position() : mPos;
    const engine::Quaternion rot = start ? start->rotation() : mRot;
    const engine::Vector3 scale = start ? start->localScale() : mScale;
    self->SetPosition(pos * (1 - f) + target->position() * f);
    self->SetLocalScale(scale * (1 - f) + target->localScale() * f);
    self->SetRotation(engine::Slerp(rot, target->rotation(), std::clamp(f, 0.0f, 1.0f)));
    if (parentWhenFinished && isFinished) self->SetParent(target, true);
}
