/*
 * Runs an action later by wrapping it in a routine that yields for some frames or seconds and then
 * calls it; a refused request starts no routine.
 */
#include "foundation/framedriver/CoroutineManager.h"

namespace BX {

void CoroutineManager::PlayAfterFrames(int frames, std::function<void()> action) {
    if (frames < 1 || !action) return;
    StartCoroutine(DelayPlay(frames, std::move(action)));
}

engine::RoutineId CoroutineManager::PlayAfterSeconds(float seconds, std::function<void()> action) {
    // The negated test also refuses NaN, which `seconds <= 0` would let through.
    if (!(seconds > 0) || !action) return 0;
    return StartCoroutine(DelayPlay(seconds, std::move(action)));
}

engine::Routine CoroutineManager::DelayPlay(int frames, std::function<void()> action) {
    for (int counter = frames; counter > 0; --counter) co_yield nullptr;
    action();
}

engine::Routine CoroutineManager::DelayPlay(float seconds, std::function<void()> action) {
    co_yield Yield::YieldHelper::GetWaitForSeconds(seconds);
    action();
}

}  // namespace BX
