#pragma once
// BounceTween: flies its object from `from` to `to` (local positions) along its curve
// while shrinking it from scale 2 to 0.2, then runs its finished callbacks and destroys
// its object. It keeps the tweens' timing rules (the step that starts the clock
// advances nothing, `delay` before the first advance, a step of exactly 1 at duration 0)
// but has no easing methods, no first-frame step and only the one callback list. It is
// enabled when added and moves only after Play. Main thread only.
#include <cstdint>
#include <vector>

#include "foundation/events/Action.h"
#include "platform/engine/AnimationCurve.h"
#include "platform/engine/SceneObject.h"
#include "presentation/tweens/TweenRun.h"

class BounceTween : public engine::Component, private tween_detail::TweenRun {
public:
    using FinishedEvent = BX::Action<>;

    engine::Vector3 from;
    engine::Vector3 to;
    bool ignoreTimeScale = false;
    float delay = 1;
    float duration = 10;
    int32_t tweenGroup = 0;  // kept with the data; nothing reads it
    std::vector<FinishedEvent> onFinished;
    bool isPlaying = false;
    engine::AnimationCurve animationCurve = engine::AnimationCurve::Identity();

    float Duration() const { return duration; }
    void SetDuration(float d) { duration = d; }
    float Delay() const { return delay; }
    void SetDelay(float d) { delay = d; }
    engine::Vector3 value();
    engine::Vector3 scale();
    float amountPerDelta() { return RunRate(duration); }

    void Play();
    void Sample(float factor, bool isFinished);
    // Replaces the whole list.
    void SetOnFinished(std::vector<FinishedEvent> list) { onFinished = std::move(list); }
    void AddOnFinished(FinishedEvent callback) {
        if (callback) onFinished.push_back(std::move(callback));
    }
    void RemoveOnFinished(const FinishedEvent& callback) { std::erase(onFinished, callback); }
    void ClearOnFinished() { onFinished.clear(); }

    float factor() const { return mFactor; }

protected:
    void Update() override { Step(); }

private:
    engine::Transform* cachedTransform();
    void Step();
    void Finish();

    engine::Handle<engine::Transform> mTrans;
};
