/*
 * Turns an effect value into a start state plus a tween. PlayEffect first calls Rect, which
 * resolves the rectangle and captures the origin, then sets the start pose and picks one main
 * tween to carry the callback. Slides go through SlideTo, while fades and scales use the public
 * helpers, which call Rect themselves and so also work on their own.
 */
#include "presentation/ui/UIPanelUtility.h"

#include "foundation/debug/Debug.h"
#include "platform/tween/Shortcuts.h"

using engine::RectTransform;
using engine::Vector3;

engine::CanvasGroup* UIPanelUtility::GetAddComponent(RectTransform& rectangle) {
    engine::SceneObject* o = rectangle.sceneObject();
    if (auto* g = o->GetComponent<engine::CanvasGroup>()) return g;
    return o->AddComponent<engine::CanvasGroup>();
}

RectTransform* UIPanelUtility::Rect() {
    // The flag goes up even when no rectangle is found, so the origin is read at most once.
    // Assigning animRectTransform after that changes what is animated but leaves oldPos alone.
    if (!inited) {
        inited = true;
        if (!animRectTransform.Get()) animRectTransform = sceneObject()->GetComponent<RectTransform>();
        if (RectTransform* r = animRectTransform.Get()) oldPos = r->anchoredPosition3D();
    }
    return animRectTransform.Get();
}

tween::Tween UIPanelUtility::DoFadeAnim(float from, float to) {
    RectTransform* r = Rect();
    if (!r) return {};
    engine::CanvasGroup* group = GetAddComponent(*r);
    group->SetAlpha(from);
    return tween::FadeTo(*group, to, time);
}

tween::Tween UIPanelUtility::DoScaleAnim(float from, float to) {
    RectTransform* r = Rect();
    if (!r) return {};
    r->transform().SetLocalScale({from, from, 0});
    return tween::ScaleTo(r->transform(), {to, to, 0}, time);
}

tween::Tween UIPanelUtility::SlideTo(int axis, float to) {
    engine::Handle<RectTransform> rect = animRectTransform;
    // Axis 0 is x; any other value means y.
    auto get = [rect, axis] {
        const Vector3 p = rect->anchoredPosition3D();
        return axis == 0 ? p.x : p.y;
    };
    // Only the named axis moves: the other keeps whatever it holds at each step.
    auto set = [rect, axis](float v) {
        Vector3 p = rect->anchoredPosition3D();
        (axis == 0 ? p.x : p.y) = v;
        rect->SetAnchoredPosition3D(p);
    };
    return tween::To(get, set, to, time).SetTarget(rect.Get()).SetLink(rect.Get());
}

void UIPanelUtility::PlayEffect(EffectType effect, Callback callback) {
    RectTransform* r = Rect();
    if (!r) {
        BX::Debug::LogError("[UIPanelUtility] no rectangle to animate on " + name());
        // The callback still runs, so a caller waiting for the effect to end can carry on.
        if (callback) callback();
        return;
    }
    const Vector3 origin = oldPos;
    tween::Tween main;
    switch (effect) {
        case EffectType::SLIDE_IN_X_LEFT:
            // Example: with origin x 100 and delta 1000 the panel jumps to x -900, then slides
            // back to 100.
            r->SetAnchoredPosition3D(origin - Vector3{delta, 0, 0});
            main = SlideTo(0, origin.x);
            break;
        case EffectType::SLIDE_IN_X_RIGHT:
            r->SetAnchoredPosition3D(origin + Vector3{delta, 0, 0});
            main = SlideTo(0, origin.x);
            break;
        case EffectType::SLIDE_IN_Y_DOWN:
            r->SetAnchoredPosition3D(origin - Vector3{0, delta, 0});
            main = SlideTo(1, origin.y);
            break;
        case EffectType::SLIDE_IN_Y_UP:
            r->SetAnchoredPosition3D(origin + Vector3{0, delta, 0});
            main = SlideTo(1, origin.y);
            break;
        case EffectType::SLIDE_OUT_Y_UP:
            r->SetAnchoredPosition3D(origin);
            main = SlideTo(1, origin.y + delta);
            break;
        case EffectType::SCALE:
            // Here delta is a scale factor, not a distance: 0.5 grows the panel from half size.
            main = DoScaleAnim(delta, 1);
            break;
        case EffectType::FadeIn:
            r->SetAnchoredPosition3D(origin);
            main = DoFadeAnim(0, 1);
            break;
        case EffectType::FadeOut:
            r->SetAnchoredPosition3D(origin);
            main = DoFadeAnim(1, 0);
            break;
        case EffectType::FADE_IN_WITH_SCALE:
            main = DoFadeAnim(0, 1);
            // Runs beside the fade for the same time; its handle is dropped because the callback
            // hangs on the fade alone.
            DoScaleAnim(delta, 1);
            break;
        case EffectType::FADE_OUT_WITH_SCALE:
            main = DoFadeAnim(1, 0);
            DoScaleAnim(1, delta);
            break;
        case EffectType::NONE:
        default:
            if (callback) callback();
            return;
    }
    if (callback) main.OnComplete(std::move(callback));
}
