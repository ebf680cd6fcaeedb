#pragma once
// Timed calls of a component on scaled time: a call after a delay, then repeated at a
// fixed rate. They run as step routines of the component, so they stop with
// CancelInvoke, with the component, and when its object is deactivated.
//
// Calls are due at start + delay + k * repeatRate (scaled time read when the call was
// scheduled), so frames do not add drift; at most one call runs per frame, a late one
// catching up one period per frame. Even a call due at once waits for the next routine
// pass, so it never runs inside the scheduling call (an OnEnable that schedules and then
// tidies up sees its tidy-up happen first). Main thread only.
#include <functional>

#include "platform/engine/SceneObject.h"

namespace engine {

// repeatRate <= 0 makes a single call. Returns the routine's id; 0 (logged) when the
// component's object is inactive or fn is empty.
RoutineId InvokeRepeating(Component& owner, std::function<void()> fn, float delay, float repeatRate);
inline RoutineId Invoke(Component& owner, std::function<void()> fn, float delay) {
    return InvokeRepeating(owner, std::move(fn), delay, 0);
}
// Ends a timed call; an id of 0 or of an ended call is ignored.
void CancelInvoke(Component& owner, RoutineId id);

}  // namespace engine
