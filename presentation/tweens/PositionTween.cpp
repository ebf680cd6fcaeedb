/*
 * Moves an object along a straight line, with value and SetValue sharing one choice of local or
 * world space, so a position copied into an end is in the space later written.
 */
#include "presentation/tweens/PositionTween.h"

#include "platform/engine/Engine.h"

void PositionTween::Awake() {
    style = mStyle;
    animationCurve = mAnimationCurve;
    delay = mPosDelay;
    duration = mPosDuration;
}

engine::Transform* PositionTween::cachedTransform() {
    if (!mTrans) mTrans = &transform();
    return mTrans.Get();
}

engine::Vector3 PositionTween::value() {
    engine::Transform* t = cachedTransform();
    return isLocal ? t->localPosition() : t->position();
}

void PositionTween::SetValue(engine::Vector3 p) {
    engine::Transform* t = cachedTransform();
    if (isLocal) t->SetLocalPosition(p);
    else t->SetPosition(p);
}

void PositionTween::OnUpdate(float f, bool) { SetValue(from * (1 - f) + to * f); }

void PopUpPositionTween::Start() {
    // Both ends are local positions, matching the default of isLocal: an object at y = 50 gets a
    // path from 50 to 250.
    const engine::Vector3 p = cachedTransform()->localPosition();
    from = p;
    to = p + engine::Vector3{0, 200, 0};
    const engine::Handle<engine::SceneObject> object(sceneObject());
    AddOnFinished(Callback(this, [object] { engine::Destroy(object.Get()); }));
}
