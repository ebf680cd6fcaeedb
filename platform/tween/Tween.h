#pragma once
// The tweening library: tweens move a value from a start to an end over a duration,
// shaped by an ease, after a delay; sequences place tweens on one timeline. Every tween
// is advanced once per engine frame, by the frame time of the engine's clock (scaled,
// or unscaled for tweens that ignore the time scale), after the components' late updates;
// so a test drives it exactly with engine.Step(dt). Main thread only.
//
//   tween::Tween t = tween::ScaleTo(node, {2, 2, 2}, 0.4f).SetEase(tween::Ease::Linear);
//   tween::Sequence s = tween::NewSequence();
//   s.Append(tween::ScaleTo(node, {1, 1, 0}, 1)).Insert(0.5f, tween::FadeTo(image, 0, 0.5f));
//   s.OnComplete([] { ... });
//   s.Kill();           // stops where it is; Kill(true) jumps to the end and completes
//
// `Tween` and `Sequence` are small handles: copy them freely; once the tween has
// completed or been killed every call on a handle does nothing (IsActive() is false).
// A tween reads its start value from its getter when it starts (after its delay) unless
// From() set one. A tween linked to an engine object (SetLink; the shortcuts in
// Shortcuts.h link their target) is killed, without completing, once that object is gone.
#include <cstdint>
#include <functional>

#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"
#include "platform/tween/Ease.h"

namespace tween {

class Sequence;

class Tween {
public:
    Tween() = default;

    // Not yet completed or killed.
    bool IsActive() const;
    // Placed in a sequence, which then drives it (its own Kill and Complete do nothing).
    bool IsNested() const;

    Tween& SetEase(Ease ease, EaseOptions options = {});
    // Seconds before it starts (inside a sequence: after its place on the timeline).
    Tween& SetDelay(float seconds);
    // Advance by the unscaled frame time (time scale 0 does not stop it).
    Tween& SetIgnoreTimeScale(bool ignore);
    // A key that Kill(target) finds it by (the object it animates).
    Tween& SetTarget(const void* target);
    // Killed, without completing, once this engine object is destroyed.
    Tween& SetLink(engine::Object* object);
    // The start value, instead of reading it at the start.
    Tween& From(float value);
    Tween& From(engine::Vector3 value);
    // Runs once when it completes (at its end, or by Kill(true)); not when killed.
    Tween& OnComplete(std::function<void()> callback);

    // Stops it; with complete, it first jumps to its end (values and callbacks included).
    void Kill(bool complete = false);
    void Complete() { Kill(true); }

    float Delay() const;
    // Seconds from its start to its end, without the delay (a sequence: its timeline).
    float Duration() const;
    // Seconds it has run, its delay included.
    float Elapsed() const;

    bool operator==(const Tween& o) const { return slot_ == o.slot_ && generation_ == o.generation_; }

protected:
    friend class Sequence;
    friend struct Access;
    Tween(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

// A timeline of tweens. Tweens are placed before the sequence first advances; a tween
// placed in it must be new (not started, not in another sequence). Its children run on
// its clock; the sequence completes when the last one has ended.
class Sequence : public Tween {
public:
    Sequence() = default;
    // At the end of the timeline.
    Sequence& Append(Tween t);
    // At the place of the tween placed last (so the two run together).
    Sequence& Join(Tween t);
    // At `seconds` from the timeline's start.
    Sequence& Insert(float seconds, Tween t);
    // Lengthens the timeline by an empty stretch.
    Sequence& AppendInterval(float seconds);

private:
    friend struct Access;
    using Tween::Tween;
};

// A float tween from the getter's value (read at the start) to `to`.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
// The same for vectors, each component on the same eased progress.
Tween To(std::function<engine::Vector3()> getter, std::function<void(engine::Vector3)> setter, engine::Vector3 to,
         float duration);
// A float tween between two given values.
Tween Float(float from, float to, float duration, std::function<void(float)> setter);
Sequence NewSequence();

// Kills every tween (not placed in a sequence) whose target is `target`; returns how many.
int Kill(const void* target, bool complete = false);
void KillAll(bool complete = false);
// Tweens and sequences alive that are not inside a sequence.
int ActiveCount();

}  // namespace tween
