/*
 * Turns a tween factor into an alpha and writes it to one cached target. Reads and writes both
 * call Cache on first use, which fills at most one of the three target fields. Awake hands this
 * class's own settings to the base.
 */
#include "presentation/tweens/AlphaTween.h"

#include <algorithm>

#include "platform/engine/Renderer.h"
#include "presentation/ShaderUtil.h"

using BX::Util::ShaderUtil;

void AlphaTween::Awake() {
    // Later changes to the m fields don't reach the base copies made here.
    style = mStyle;
    delay = mAlphaDelay;
    duration = mAlphaDuration;
    animationCurve = mAnimationCurve;
}

void AlphaTween::Cache() {
    // Set even if nothing is found, so a failed look-up isn't repeated.
    _cached = true;
    if (!isTwoD) {
        if (auto* r = sceneObject()->GetComponent<engine::Renderer>()) _material = r->material();
    } else if (withChild) {
        _group = sceneObject()->GetComponent<engine::CanvasGroup>();
    } else {
        _canvasRenderer = sceneObject()->GetComponent<engine::CanvasRenderer>();
    }
}

// Whatever was found at the look-up is the target from then on, whatever the flags say.
float AlphaTween::value() {
    if (!_cached) Cache();
    if (auto* g = _group.Get()) return g->alpha();
    if (auto* r = _canvasRenderer.Get()) return r->GetAlpha();
    if (_material) return _material->GetColor(ShaderUtil::ID_Color()).a;
    return 1;
}

void AlphaTween::SetValue(float alpha) {
    if (!_cached) Cache();
    if (auto* g = _group.Get()) {
        g->SetAlpha(alpha);
    } else if (auto* r = _canvasRenderer.Get()) {
        r->SetAlpha(alpha);
    } else if (_material) {
        engine::Color c = _material->GetColor(ShaderUtil::ID_Color());
        c.a = alpha;
        _material->SetColor(ShaderUtil::ID_Color(), c);
    }
}

// The clamp prevents overshoot: from 1 to 0, factor 0.25 gives 0.75 and 1.2 gives 0.
void AlphaTween::OnUpdate(float factor, bool) { SetValue(from + (to - from) * std::clamp(factor, 0.0f, 1.0f)); }
