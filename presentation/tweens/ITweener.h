#pragma once
// ITweener: the base of the component tweens. A tween moves one property of its object
// from a start value to an end value over `duration` seconds after a `delay`, shaped by
// an easing method and an optional animation curve, once, looping or ping-ponging. It
// advances from the engine's per-frame callback while the component is enabled (and
// once before its first frame), and from Play; nothing else drives it. Three callback
// lists tell when a run is started, after every sample, and when a run that plays once
// has finished. Main thread only.
//
// The timing rules in short (see README.md for the frame step):
//  - The step that starts a run's clock takes the start time (clock + delay) and
//    advances nothing; until the clock reaches the start time nothing is sampled.
//  - The factor grows by frame time / duration (exactly 1 at duration 0), signed by the
//    direction; Once clamps to 0..1 and ends only once the factor has gone past an end,
//    Loop drops the whole part above 1 (never wraps below 0), PingPong reflects at both.
//  - Disabling the component clears the clock: a re-enabled tween waits `delay` again
//    and resumes from its factor.
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/singleton/TypeName.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/SceneObject.h"
#include "presentation/tweens/TweenFinishedEvent.h"
#include "presentation/tweens/TweenRun.h"

class ITweener : public engine::Component, protected tween_detail::TweenRun {
public:
    // Stored as 32-bit integers in authored data.
    enum class Method : int32_t { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInOut = 3, BounceIn = 4, BounceOut = 5 };
    enum class Style : int32_t { Once = 0, Loop = 1, PingPong = 2 };
    using Callback = TweenFinishedEvent::Callback;
    // A parameterless callback type of the base that nothing here uses.
    using FinishedEvent = BX::Action<>;

    Method method = Method::Linear;
    Style style = Style::Once;
    // Applied after the easing when present; starts as the identity curve.
    std::optional<engine::AnimationCurve> animationCurve = engine::AnimationCurve::Identity();
    bool ignoreTimeScale = false;  // unscaled time for the delay and the advance
    float delay = 0.1f;
    float duration = 1;
    bool steeperCurves = false;  // steeper forms of the three sine easings
    int32_t tweenGroup = 0;      // read only by Begin
    TweenFinishedEvent onFinished;  // a Once run has ended
    TweenFinishedEvent onBegining;  // every Play
    TweenFinishedEvent onPlaying;   // after every sample of the frame step
    bool isPlaying = false;

    // The tween whose finished callbacks are running, else nullptr.
    static ITweener* current() { return current_.Get(); }

    float Duration() const { return duration; }
    void SetDuration(float d) { duration = d; }
    float Delay() const { return delay; }
    void SetDelay(float d) { delay = d; }
    Style PlayStyle() const { return style; }
    void SetPlayStyle(Style s) { style = s; }
    // The signed rate per second (1000 at duration 0); adopts a changed duration,
    // keeping the direction.
    float amountPerDelta() { return RunRate(duration); }
    float tweenFactor() const { return mFactor; }
    // Stores the value clamped to 0..1; samples nothing.
    void SetTweenFactor(float factor);

    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    void Play(bool forward);
    void ResetToBeginning();
    void Toggle();
    // Eases and applies a factor at once; changes no timing state.
    void Sample(float factor, bool isFinished);

    void AddOnBegining(Callback callback) { onBegining.AddListener(std::move(callback)); }
    // Drops the run-time finished callbacks, then adds this one.
    void SetOnFinished(Callback callback);
    void AddOnFinished(Callback callback) { onFinished.AddListener(std::move(callback)); }
    void RemoveOnFinished(const Callback& callback) { onFinished.RemoveListener(callback); }
    void AddOnPlaying(Callback callback) { onPlaying.AddListener(std::move(callback)); }
    void RemoveOnPlaying(const Callback& callback) { onPlaying.RemoveListener(callback); }
    void ClearOnFinished() { onFinished.RemoveAllListeners(); }

    // Store the current value into the start / end value (nothing in the base).
    virtual void SetStartToCurrentValue() {}
    virtual void SetEndToCurrentValue() {}

    // Finds (or adds) a T of the object to restart over `duration`: the first T, or,
    // when that one is in a group, the first T in group 0, else a new one. Gives nullptr
    // (logged) when nothing can be added.
    template <class T>
    static T* Begin(engine::SceneObject* object, float duration);

    // Timing state, for scripts' and tests' eyes.
    bool started() const { return mStarted; }
    float startTime() const { return mStartTime; }

protected:
    // The first-frame hook: one frame step.
    void Start() override { FrameStep(); }
    void Update() override { FrameStep(); }
    void OnDisable() override { mStarted = false; }

    // Writes the value of the eased factor; isFinished only for the last sample of a Once run.
    virtual void OnUpdate(float factor, bool isFinished) = 0;

    void FrameStep();

private:
    static void LogUnableToAdd(const std::string& className, const engine::SceneObject* object);
    void Restart(float newDuration);
    void FinishOnce();

    static inline engine::Handle<ITweener> current_;
};

template <class T>
T* ITweener::Begin(engine::SceneObject* object, float duration) {
    static_assert(std::is_base_of_v<ITweener, T>);
    if (!object || object->destroying()) {
        LogUnableToAdd(BX::TypeName<T>(), object);
        return nullptr;
    }
    T* tween = object->GetComponent<T>();
    if (tween && tween->tweenGroup != 0) {
        tween = nullptr;
        for (T* t : object->GetComponents<T>())
            if (t->tweenGroup == 0) {
                tween = t;
                break;
            }
    }
    if (!tween) tween = object->AddComponent<T>();
    tween->Restart(duration);
    return tween;
}
