/*
 * Blends between two colours and writes the result to the one target that the first lookup found.
 * Awake copies the authored style, delay and duration over the base's fields, which the frame step
 * reads.
 */
#include "presentation/tweens/ColorTween.h"

#include <algorithm>

#include "platform/engine/Renderer.h"
#include "presentation/ShaderUtil.h"

using BX::Util::ShaderUtil;

void ColorTween::Awake() {
    style = mStyle;
    delay = mColDelay;
    duration = mColDuration;
}

void ColorTween::Cache() {
    // Set before the lookup, so an object without a target is searched only once, and a component
    // added later is not picked up.
    mCached = true;
    image = sceneObject()->GetComponent<engine::Image>();
    if (image) return;
    if (auto* r = sceneObject()->GetComponent<engine::Renderer>()) {
        mMat = r->material();
    } else {
        mLight = sceneObject()->GetComponent<engine::Light>();
    }
}

engine::Color ColorTween::value() {
    if (!mCached) Cache();
    if (mMat) return mMat->GetColor(ShaderUtil::ID_Color());
    if (auto* i = image.Get()) return i->color;
    if (auto* l = mLight.Get()) return l->color;
    return engine::Color::black();
}

void ColorTween::SetValue(engine::Color c) {
    if (!mCached) Cache();
    if (mMat) {
        mMat->SetColor(ShaderUtil::ID_Color(), c);
    } else if (auto* i = image.Get()) {
        i->color = c;
    } else if (auto* l = mLight.Get()) {
        l->color = c;
        l->SetEnabled(c.r + c.g + c.b > 0.01f);
    }
}

void ColorTween::OnUpdate(float factor, bool) {
    // An animation curve may leave 0..1; clamping here keeps the colour between the two ends.
    const float f = std::clamp(factor, 0.0f, 1.0f);
    SetValue({from.r + (to.r - from.r) * f, from.g + (to.g - from.g) * f, from.b + (to.b - from.b) * f,
              from.a + (to.a - from.a) * f});
}
