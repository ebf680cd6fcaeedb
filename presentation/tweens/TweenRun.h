#pragma once
// The run timing the component tweens and the bounce tween share: the rate of a run, its
// delay clock and the factor it has reached.
namespace tween_detail {

struct TweenRun {
    // The signed rate per second: 1000 at duration 0 (nothing stored); else |1 / duration|
    // with the sign of the last rate, stored for that duration, so a change of duration
    // keeps the direction.
    float RunRate(float duration);
    // The clock part of a frame step: the step that starts the clock (mStarted clear) sets
    // the start time to clock + delay and advances nothing; until the clock reaches the
    // start time nothing happens (false). Then the factor grows by the frame time times
    // the rate, or by exactly 1 at duration 0. Unscaled time and real time since start-up
    // with ignoreTimeScale, else the scaled frame time and game time.
    bool AdvanceRun(bool ignoreTimeScale, float delay, float duration);

    bool mStarted = false;
    float mStartTime = 0;
    float mDuration = 0;
    float mAmountPerDelta = 1000;
    float mFactor = 0;
};

}  // namespace tween_detail
