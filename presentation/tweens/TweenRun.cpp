/*
 * Turns frame time into progress along a run, keeping the direction in the sign of the stored
 * rate.
 */
#include "presentation/tweens/TweenRun.h"

#include <cmath>

#include "platform/engine/Engine.h"

namespace tween_detail {

float TweenRun::RunRate(float duration) {
    if (duration == 0) return 1000;
    if (mDuration != duration) {
        mDuration = duration;
        // A reverse run at duration 2 has the rate -0.5; changing the duration to 4 gives -0.25.
        mAmountPerDelta = std::fabs(1 / duration) * (mAmountPerDelta >= 0 ? 1.0f : -1.0f);
    }
    return mAmountPerDelta;
}

bool TweenRun::AdvanceRun(bool ignoreTimeScale, float delay, float duration) {
    const float frameTime = ignoreTimeScale ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
    const float clock = ignoreTimeScale ? engine::Time::realtimeSinceStartup() : engine::Time::time();
    float advance = frameTime;
    if (!mStarted) {
        mStarted = true;
        mStartTime = clock + delay;
        advance = 0;
    }
    if (clock < mStartTime) return false;
    // At duration 2, a frame of 0.5 s adds 0.25.
    mFactor += duration == 0 ? 1.0f : RunRate(duration) * advance;
    return true;
}

}  // namespace tween_detail
