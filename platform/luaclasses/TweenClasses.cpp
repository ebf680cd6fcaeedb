/*
 * Lets Lua scripts start and steer tweens. A script gets a tween or a sequence from the static
 * functions of Tween.Tweens, then sets its ease, delay and completion callback through methods on
 * that object. A single function registers the ease numbers, the tween classes and the shortcuts.
 */
#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Image.h"
#include "platform/lua/ClassBuilder.h"
#include "platform/luaclasses/EngineClasses.h"
#include "platform/tween/Shortcuts.h"
#include "platform/tween/Tween.h"

namespace lua {
namespace {

using tween::Sequence;
using tween::Tween;

// The library's static face: the shortcuts, sequences and the global kill.
struct Tweens {};

// The position in this array is the number scripts pass to SetEase: "Unset" is 0, "Linear" 1,
// "InOutSine" 4. Inserting or moving a name shifts all later numbers, and they must keep matching
// what EaseFromNumber expects.
constexpr const char* kEaseNames[] = {
    "Unset",     "Linear",     "InSine",     "OutSine",      "InOutSine",  "InQuad",    "OutQuad",  "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic", "InQuart",      "OutQuart",   "InOutQuart", "InQuint",  "OutQuint",
    "InOutQuint", "InExpo",    "OutExpo",    "InOutExpo",    "InCirc",     "OutCirc",   "InOutCirc", "InElastic",
    "OutElastic", "InOutElastic", "InBack",  "OutBack",      "InOutBack",  "InBounce",  "OutBounce", "InOutBounce",
    "Flash",     "InFlash",    "OutFlash",   "InOutFlash",
};

void RegisterTween(LuaState& s) {
    EnumBuilder ease(s, "Tween.Ease");
    for (int i = 0; i < static_cast<int>(std::size(kEaseNames)); ++i) ease.Value(kEaseNames[i], i);

    // The lambdas spell out Tween& as their return type because a deduced one would return a copy;
    // with the reference, calls can be chained on the same tween.
    ClassBuilder<Tween>(s, "Tween.Tween")
        .Property("isActive", &Tween::IsActive)
        .Property("duration", &Tween::Duration)
        .Property("elapsed", &Tween::Elapsed)
        .Method("SetEase", [](Tween& t, int ease) -> Tween& { return t.SetEase(tween::EaseFromNumber(ease)); })
        .Method("SetDelay", &Tween::SetDelay)
        .Method("SetIgnoreTimeScale", &Tween::SetIgnoreTimeScale)
        .Method("OnComplete",
                [](Tween& t, LuaFunction f) -> Tween& {
                    // An invalid function still calls OnComplete, with an empty callback, instead
                    // of skipping the call.
                    return f.IsValid() ? t.OnComplete([f] { f.Invoke(); }) : t.OnComplete({});
                })
        .Method("Kill", [](Tween& t) { t.Kill(); })
        .Method("Kill", [](Tween& t, bool complete) { t.Kill(complete); })
        .Method("Complete", &Tween::Complete);
    // Returning Sequence& keeps a chain on the sequence type, so Append can be followed by Join or
    // Insert.
    ClassBuilder<Sequence>(s, "Tween.Sequence")
        .Base<Tween>()
        .Method("Append", [](Sequence& q, Tween t) -> Sequence& { return q.Append(t); })
        .Method("Join", [](Sequence& q, Tween t) -> Sequence& { return q.Join(t); })
        .Method("Insert", [](Sequence& q, float at, Tween t) -> Sequence& { return q.Insert(at, t); })
        .Method("AppendInterval", &Sequence::AppendInterval);
    // FadeGroupTo and FadeImageTo both call tween::FadeTo, whose overload follows from the
    // component type; scripts get two names instead.
    ClassBuilder<Tweens>(s, "Tween.Tweens")
        .Static("ScaleTo", [](engine::Transform& t, engine::Vector3 to, float d) { return tween::ScaleTo(t, to, d); })
        .Static("MoveLocalTo", [](engine::Transform& t, engine::Vector3 to, float d) { return tween::MoveLocalTo(t, to, d); })
        .Static("FadeGroupTo", [](engine::CanvasGroup& g, float to, float d) { return tween::FadeTo(g, to, d); })
        .Static("FadeImageTo", [](engine::Image& i, float to, float d) { return tween::FadeTo(i, to, d); })
        .Static("OrthographicSizeTo", [](engine::Camera& c, float to, float d) { return tween::OrthographicSizeTo(c, to, d); })
        .Static("NewSequence", [] { return tween::NewSequence(); })
        .Static("KillAll", [] { tween::KillAll(); })
        .Static("KillAll", [](bool complete) { tween::KillAll(complete); })
        .StaticProperty("activeCount", [] { return tween::ActiveCount(); });
}

}  // namespace

std::vector<Registration> TweenBindList() { return {RegisterTween}; }

}  // namespace lua
