/*
 * Runs a function at scaled times from a coroutine on the owning component, which CancelInvoke
 * stops by its id.
 */
#include "platform/engine/Invoke.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

double Now() { return Engine::TryCurrent() ? Engine::Current().time().time : 0.0; }

Routine TimedCalls(std::function<void()> fn, double firstDue, float repeatRate) {
    double due = firstDue;
    for (;;) {
        do {
            co_yield nullptr;
        } while (Now() < due);
        fn();
        if (repeatRate <= 0) co_return;
        // Counts from the due time, not from now: due at 1 with rate 0.5, a frame at 1.7 calls
        // once and leaves 1.5 due for the next.
        due += repeatRate;
    }
}

}  // namespace

RoutineId InvokeRepeating(Component& owner, std::function<void()> fn, float delay, float repeatRate) {
    if (!fn) {
        Log::Error("[Invoke] no function to call");
        return 0;
    }
    const double start = Now();
    return owner.StartCoroutine(TimedCalls(std::move(fn), start + (delay > 0 ? delay : 0), repeatRate));
}

void CancelInvoke(Component& owner, RoutineId id) {
    if (id != 0) owner.StopCoroutine(id);
}

}  // namespace engine
