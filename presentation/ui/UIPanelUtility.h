#pragma once
// UIPanelUtility: a panel's show and hide effects (slides, scale, fades) on the tweening
// library, with a callback when the effect's main tween ends.
//
// The first play takes the origin: the animated rectangle (animRectTransform, or the
// panel's own, stored then) and its anchored 3-D position, kept for every later play even
// when the panel has moved since. Each effect sets its start and tweens over `time` with
// the library's default ease; the callback runs once when the main tween completes, at
// once for NONE (and any value outside the table), never when none is given. A new effect
// does not stop one still running. Scale effects work on x and y; z is set to 0.
//   SLIDE_IN_X_LEFT / RIGHT   from origin -/+ (delta, 0, 0), anchored x to the origin's
//   SLIDE_IN_Y_DOWN / UP      from origin -/+ (0, delta, 0), anchored y to the origin's
//   SLIDE_OUT_Y_UP            from the origin, anchored y to origin y + delta
//   SCALE                     scale (delta, delta, 0) to (1, 1, 0)
//   FadeIn / FadeOut          at the origin, the fade group's alpha 0 to 1 / 1 to 0
//   FADE_IN_WITH_SCALE        alpha 0 to 1 (main), scale delta to 1
//   FADE_OUT_WITH_SCALE       alpha 1 to 0 (main), scale 1 to delta
// The fade group is the canvas group of the animated rectangle's object, added the first
// time a fade needs it. The tweens are linked to what they move: a destroyed panel ends
// them without their callback. Main thread only.
#include <functional>

#include "platform/engine/Canvas.h"
#include "platform/engine/RectTransform.h"
#include "platform/tween/Tween.h"

// Stored as integers in the editor data.
enum class EffectType : int {
    NONE = 0,
    SLIDE_IN_X_LEFT = 1,
    SLIDE_IN_X_RIGHT = 2,
    SLIDE_IN_Y_DOWN = 3,
    SLIDE_IN_Y_UP = 4,
    SLIDE_OUT_Y_UP = 5,
    SCALE = 6,
    FadeIn = 7,
    FadeOut = 8,
    FADE_IN_WITH_SCALE = 9,
    FADE_OUT_WITH_SCALE = 10,
};

class UIPanelUtility : public engine::Component {
public:
    using Callback = std::function<void()>;

    EffectType OnEnableEffect = EffectType::NONE;
    EffectType OnDisableEffect = EffectType::NONE;
    engine::Handle<engine::RectTransform> animRectTransform;
    bool inited = false;
    engine::Vector3 oldPos;
    float delta = 1000;
    float time = 0.4f;

    void ShowEnablePanelEffect(Callback callback) { PlayEffect(OnEnableEffect, std::move(callback)); }
    void ShowDisablePanelEffect(Callback callback) { PlayEffect(OnDisableEffect, std::move(callback)); }
    void PlayEffect(EffectType effect, Callback callback);

    // Sets the fade group's alpha to `from` and tweens it to `to` over `time`.
    tween::Tween DoFadeAnim(float from, float to);
    // Sets the rectangle's local scale to (from, from, 0) and tweens it to (to, to, 0).
    tween::Tween DoScaleAnim(float from, float to);
    // The canvas group on the rectangle's object, added when it has none.
    static engine::CanvasGroup* GetAddComponent(engine::RectTransform& rectangle);

private:
    // The animated rectangle, found and the origin taken on the first play.
    engine::RectTransform* Rect();
    tween::Tween SlideTo(int axis, float to);
};
