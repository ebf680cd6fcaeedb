#pragma once
// A component on which any code starts step routines and delayed actions.
#include <functional>
#include <tuple>

#include "foundation/framedriver/YieldHelper.h"
#include "foundation/singleton/SingletonManager.h"

namespace BX {

class CoroutineManager final : public SingletonManager<CoroutineManager> {
public:
    engine::RoutineId StartRoutine(engine::Routine routine) { return StartCoroutine(std::move(routine)); }
    void StopRoutine(engine::RoutineId id) { StopCoroutine(id); }

    // Runs the action in the next frame; a null action is ignored.
    void PlayNextFrame(std::function<void()> action) { PlayAfterFrames(1, std::move(action)); }
    // Runs the action `frames` frames later; nothing when frames < 1 or no action.
    void PlayAfterFrames(int frames, std::function<void()> action);
    // Runs the action after `seconds` of scaled time and returns its routine; returns 0
    // and never runs the action when seconds <= 0 or there is no action.
    engine::RoutineId PlayAfterSeconds(float seconds, std::function<void()> action);
    template <class... Args>
    engine::RoutineId PlayAfterSeconds(float seconds, std::function<void(Args...)> action, Args... args) {
        if (!(seconds > 0) || !action) return 0;
        return StartCoroutine(DelayPlay(seconds, [action = std::move(action), tup = std::make_tuple(std::move(args)...)] {
            std::apply(action, tup);
        }));
    }

    static engine::Routine DelayPlay(int frames, std::function<void()> action);
    static engine::Routine DelayPlay(float seconds, std::function<void()> action);
};

}  // namespace BX
