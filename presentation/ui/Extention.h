#pragma once
// Extention: extension operations of the UI code on engine types, the extended object
// first. Scripts call them as methods of those types (or through the class).
//   event triggers   AddEntry replaces every entry of the same event that has a
//                    callback, else appends; ClearEntry empties the list
//   pointer hits     IsPointerGo / IsPointerSubGo ray-cast everything under the event's
//                    pointer through the current event system
//   polygon extents  of the first polygon collider at or below an object (path 0; an
//                    absent collider or one without points gives 0)
//   line gradients   SetColorGradient: a stepped (fixed) gradient from the palette
//   tweens           of a canvas group's alpha, a camera's vignette and its orthographic
//                    size, each with an optional completion action; DoBounceMove flies a
//                    copy of an object
//   bone followers   AddBoneFollower puts the skeleton runtime's follower on an object
//                    (bone rotation not followed) unless it has one; RemoveBoneFollower
//                    clears and destroys it
// Main thread only.
#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/SceneObject.h"
#include "platform/skeleton/SkeletonComponents.h"
#include "platform/tween/Tween.h"
#include "platform/ui/EventData.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/LineRenderer.h"

class Extention {
public:
    using Action = std::function<void()>;

    // The five colour keys of the line gradients, in 8-bit terms / 255, alpha 1, time 1.
    enum PaletteKey { StepOne = 0, StepTwo, StepThree, StepFour, StepFive };
    static const std::array<ui::GradientColorKey, 5>& Palette();

    static void AddEntry(ui::EventTrigger& target, const ui::EventTrigger::Entry& enter);
    static void ClearEntry(ui::EventTrigger& target) { target.triggers.clear(); }

    // Whether any object hit under the event's pointer is named exactly `name` (false
    // without an event system).
    static bool IsPointerGo(const ui::PointerEventData& target, std::string_view name);
    // Of the hits named `name`, the last in hit order: its object's sibling index; -1
    // when none matches.
    static int IsPointerSubGo(const ui::PointerEventData& target, std::string_view name);

    static float GetPolygonColliderOffsetX(const engine::SceneObject& target, bool isMax);
    static float GetPolygonColliderAvgX(const engine::SceneObject& target);
    static float GetPolygonColliderMaxY(const engine::SceneObject& target);
    static engine::Vector2 GetPolygonColliderOffset(const engine::SceneObject& target);

    // Keys by the number n of times (t_i = times[i] / current; the last time is not read):
    //   1: StepOne at 1;  2: StepOne at t0, StepTwo at 1;  3: StepOne t0, StepThree t1,
    //   StepFive 1;  4: StepOne, StepTwo, StepThree at t0..t2, StepFive 1;  5: StepOne ..
    //   StepFour at t0..t3, StepFive 1;  other counts: n keys of zeros (at most the
    //   gradient's key limit). Fixed mode; the alpha keys stay. The palette itself never
    //   changes. A current of 0 leaves the gradient as it is (logged). `step` is not used.
    static void SetColorGradient(ui::LineRenderer& target, int step, float current, const std::vector<float>& times);

    // A float tween from startValue to endValue setting the group's alpha, the group its
    // target.
    static tween::Tween DoCanvasFade(engine::CanvasGroup& target, float startValue, float endValue, float duration,
                                     Action action = {});
    // The vignette of the post-processing volume on the camera's object: centre = offset,
    // intensity tweened 0 to 1 (1 to 0 with revert). Without a vignette: no tween (an
    // inactive handle) and a logged error.
    static tween::Tween DoJumpScene(engine::Camera& target, engine::Vector2 offset, float duration, bool revert,
                                    Action action = {});
    static tween::Tween DoCameraSize(engine::Camera& target, float startValue, float endValue, float duration,
                                     Action action = {});
    // A copy of target's object under to's parent, at target's world position, flown by a
    // BounceTween (ease-in-out curve) from its local position to to's; the tween removes
    // the copy at the end. `isIn` is not used.
    static void DoBounceMove(engine::Transform& target, engine::Transform& to, float duration, float delay, bool isIn);

    // Follows bone `boneName` of `render` (position only) when `target` has no bone
    // follower yet; otherwise nothing.
    static void AddBoneFollower(engine::SceneObject& target, skeleton::SkeletonComponent* render, std::string_view boneName);
    // Clears the bone name of `target`'s bone follower and destroys it; nothing without one.
    static void RemoveBoneFollower(engine::SceneObject& target);

private:
    static const std::vector<ui::RaycastResult>* Hits(const ui::PointerEventData& target);
};
