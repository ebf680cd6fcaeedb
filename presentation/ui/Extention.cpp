/*
 * Static helpers that the UI calls on engine objects, built around a few private steps. Pointer
 * queries share one ray cast through Hits, and the collider extents come from Extent, which scans
 * the points of the first collider found. The fade, vignette and camera tweens pass through
 * Finish, which attaches the optional completion action, while DoBounceMove leaves the flight to a
 * component on a copy. Apart from the hit list and the constant palette, no state is kept here
 * between calls.
 */
#include "presentation/ui/Extention.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "foundation/debug/Debug.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Instantiate.h"
#include "platform/skeleton/BoneFollower.h"
#include "platform/tween/Shortcuts.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PolygonCollider2D.h"
#include "platform/ui/PostProcessVolume.h"
#include "presentation/tweens/BounceTween.h"

namespace {

using engine::Color;
using engine::Vector2;

// For example 48 becomes 48 / 255.0, about 0.188; an integer division would cut it to 0.
constexpr Color Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

const ui::PolygonCollider2D* FirstCollider(const engine::SceneObject& target) {
    return target.GetComponentInChildren<ui::PolygonCollider2D>();
}

// The smallest and largest x or y of the collider's first path; false without points.
bool Extent(const engine::SceneObject& target, bool alongY, float& min, float& max) {
    const ui::PolygonCollider2D* c = FirstCollider(target);
    if (!c || c->points().empty()) return false;
    // Starting from plus and minus infinity lets the first point set both ends, so a collider
    // lying wholly below 0 comes out right.
    min = std::numeric_limits<float>::infinity();
    max = -min;
    for (const Vector2& p : c->points()) {
        const float v = alongY ? p.y : p.x;
        min = std::min(min, v);
        max = std::max(max, v);
    }
    return true;
}

// An empty action is not attached, so callers may leave it out.
tween::Tween Finish(tween::Tween t, Extention::Action action) {
    if (action) t.OnComplete(std::move(action));
    return t;
}

}  // namespace

const std::array<ui::GradientColorKey, 5>& Extention::Palette() {
    static const std::array<ui::GradientColorKey, 5> palette{{
        {Rgb(48, 27, 107), 1},
        {Rgb(64, 81, 158), 1},
        {Rgb(43, 117, 193), 1},
        {Rgb(26, 163, 193), 1},
        {Rgb(2, 204, 197), 1},
    }};
    return palette;
}

void Extention::AddEntry(ui::EventTrigger& target, const ui::EventTrigger::Entry& enter) {
    // Every entry of the event that has a callback is replaced, a repeated one included
    // (so two such entries both become `enter`); only when none was, enter is appended.
    bool replaced = false;
    for (auto& e : target.triggers) {
        // An entry without a callback is no match: it stays, and `enter` is appended unless
        // another entry was replaced.
        if (e.eventID == enter.eventID && e.callback) {
            e = enter;
            replaced = true;
        }
    }
    if (!replaced) target.triggers.push_back(enter);
}

// The result points at one shared list that the next call overwrites, so read it before asking
// again. Null means there is no event system, which is not the same as an empty list.
const std::vector<ui::RaycastResult>* Extention::Hits(const ui::PointerEventData& target) {
    ui::EventSystem* es = ui::EventSystem::current();
    if (!es) return nullptr;
    static std::vector<ui::RaycastResult> hits;  // reused: input checks allocate nothing
    es->RaycastAll(target, hits);
    return &hits;
}

bool Extention::IsPointerGo(const ui::PointerEventData& target, std::string_view name) {
    const auto* hits = Hits(target);
    if (!hits) return false;
    for (const auto& h : *hits)
        if (const engine::SceneObject* o = h.sceneObject.Get(); o && o->name() == name) return true;
    return false;
}

int Extention::IsPointerSubGo(const ui::PointerEventData& target, std::string_view name) {
    const auto* hits = Hits(target);
    if (!hits) return -1;
    // There is no early exit, so a later hit overwrites an earlier one: with hits a, b, a at
    // sibling indices 4, 1, 2, asking for a gives 2.
    int index = -1;
    for (const auto& h : *hits)
        if (const engine::SceneObject* o = h.sceneObject.Get(); o && o->name() == name)
            index = o->transform().GetSiblingIndex();
    return index;
}

float Extention::GetPolygonColliderOffsetX(const engine::SceneObject& target, bool isMax) {
    float min, max;
    if (!Extent(target, false, min, max)) return 0;
    // Extent returning true proves that a collider exists, so the second lookup needs no null
    // check. Points from -2 to 6 with an offset of 1 give 7 as the maximum and -1 as the minimum.
    return (isMax ? max : min) + FirstCollider(target)->offset.x;
}

float Extention::GetPolygonColliderAvgX(const engine::SceneObject& target) {
    float min, max;
    // The middle of the extent without the collider's offset: points from -2 to 6 give 2 whatever
    // the offset is.
    return Extent(target, false, min, max) ? (max + min) * 0.5f : 0;
}

float Extention::GetPolygonColliderMaxY(const engine::SceneObject& target) {
    float min, max;
    return Extent(target, true, min, max) ? max : 0;
}

Vector2 Extention::GetPolygonColliderOffset(const engine::SceneObject& target) {
    const ui::PolygonCollider2D* c = FirstCollider(target);
    return c ? c->offset : Vector2{};
}

void Extention::SetColorGradient(ui::LineRenderer& target, int /*step*/, float current, const std::vector<float>& times) {
    if (current == 0) {
        BX::Debug::LogError("[Extention] SetColorGradient with a current of 0 leaves the gradient unchanged");
        return;
    }
    // Local copies: the shared palette keeps its times, so a call never changes the next.
    const auto& palette = Palette();
    auto key = [&](PaletteKey k, float time) {
        ui::GradientColorKey c = palette[k];
        c.time = time;
        return c;
    };
    // Turns a time into a share of `current`. Times 2, 5, 9 with a current of 10 give StepOne at
    // 0.2, StepThree at 0.5 and StepFive at 1; the 9 is not read.
    auto t = [&](size_t i) { return times[i] / current; };
    std::vector<ui::GradientColorKey> keys;
    switch (times.size()) {
        case 1: keys = {key(StepOne, 1)}; break;
        case 2: keys = {key(StepOne, t(0)), key(StepTwo, 1)}; break;
        case 3: keys = {key(StepOne, t(0)), key(StepThree, t(1)), key(StepFive, 1)}; break;
        case 4: keys = {key(StepOne, t(0)), key(StepTwo, t(1)), key(StepThree, t(2)), key(StepFive, 1)}; break;
        case 5:
            keys = {key(StepOne, t(0)), key(StepTwo, t(1)), key(StepThree, t(2)), key(StepFour, t(3)), key(StepFive, 1)};
            break;
        // An empty list lands here too and yields no keys.
        default: keys.assign(times.size(), ui::GradientColorKey{Color{0, 0, 0, 0}, 0}); break;
    }
    ui::Gradient g = target.colorGradient();
    g.mode = ui::Gradient::Mode::Fixed;
    g.SetColorKeys(std::move(keys));  // more than the limit are cut to it (logged)
    target.SetColorGradient(std::move(g));
}

tween::Tween Extention::DoCanvasFade(engine::CanvasGroup& target, float startValue, float endValue, float duration,
                                     Action action) {
    // The setter holds a handle instead of a reference, so a step that runs after the group is
    // gone does nothing.
    engine::Handle<engine::CanvasGroup> group(&target);
    auto t = tween::Float(startValue, endValue, duration, [group](float v) {
        if (engine::CanvasGroup* g = group.Get()) g->SetAlpha(v);
    });
    return Finish(t.SetTarget(&target).SetLink(&target), std::move(action));
}

tween::Tween Extention::DoJumpScene(engine::Camera& target, Vector2 offset, float duration, bool revert, Action action) {
    auto* volume = target.sceneObject()->GetComponent<ui::PostProcessVolume>();
    // Volume, profile and vignette may each be absent. The chain then ends in null, no tween is
    // made and `action` is not run.
    std::shared_ptr<ui::PostProcessProfile> profile = volume ? volume->profile : nullptr;
    ui::Vignette* vignette = profile ? profile->GetSetting<ui::Vignette>() : nullptr;
    if (!vignette) {
        BX::Debug::LogError("[Extention] DoJumpScene: no vignette on the camera " + target.name());
        return {};
    }
    vignette->center = offset;
    // The profile is held by the setter, so the vignette outlives a volume swapped meanwhile.
    auto t = tween::Float(revert ? 1.0f : 0.0f, revert ? 0.0f : 1.0f, duration,
                          [profile, vignette](float v) { vignette->intensity = v; });
    return Finish(t.SetTarget(&target).SetLink(&target), std::move(action));
}

tween::Tween Extention::DoCameraSize(engine::Camera& target, float startValue, float endValue, float duration,
                                     Action action) {
    return Finish(tween::OrthographicSizeTo(target, endValue, duration).From(startValue), std::move(action));
}

void Extention::DoBounceMove(engine::Transform& target, engine::Transform& to, float duration, float delay, bool) {
    engine::SceneObject* copy = engine::Instantiate(*target.sceneObject(), to.parent());
    if (!copy) return;
    // The position is set before `from` is read, and the copy shares its parent with `to`, so both
    // end points are local positions in the same space.
    copy->transform().SetPosition(target.position());
    auto* bounce = copy->AddComponent<BounceTween>();
    bounce->animationCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    bounce->from = copy->transform().localPosition();
    bounce->to = to.localPosition();
    bounce->SetDuration(duration);
    bounce->SetDelay(delay);
    bounce->Play();
}

void Extention::AddBoneFollower(engine::SceneObject& target, skeleton::SkeletonComponent* render, std::string_view boneName) {
    // An existing follower keeps its skeleton and bone even when this call names others.
    if (target.GetComponent<skeleton::BoneFollower>()) return;
    auto* follower = target.AddComponent<skeleton::BoneFollower>();
    follower->followBoneRotation = false;
    follower->SetBone(render, boneName);
}

void Extention::RemoveBoneFollower(engine::SceneObject& target) {
    auto* follower = target.GetComponent<skeleton::BoneFollower>();
    if (!follower) return;
    follower->Clear();
    engine::Destroy(follower);
}
