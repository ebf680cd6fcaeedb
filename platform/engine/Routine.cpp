/*
 * Steps coroutines by hand and chains callbacks on operations that finish later. A scheduler calls
 * MoveNext, reads from Current what the body waits for, and on a nested yield takes the child over
 * with TakeNested.
 */
#include "platform/engine/Routine.h"

namespace engine {

void AsyncOperation::Complete() {
    if (done_) return;
    // Set before the callbacks run, so a callback that registers another has it run at once.
    done_ = true;
    progress_ = 1.0f;
    if (auto fn = std::move(completed_)) fn();
}

void AsyncOperation::OnCompleted(std::function<void()> fn) {
    if (!fn) return;
    if (done_) {
        fn();
        return;
    }
    if (!completed_) {
        completed_ = std::move(fn);
    } else {
        completed_ = [first = std::move(completed_), second = std::move(fn)] {
            first();
            second();
        };
    }
}

bool Routine::MoveNext() {
    if (!h_ || h_.done()) return false;
    h_.resume();
    if (h_.promise().error) {
        // Taken out of the promise so that it is thrown once; the next call finds the coroutine
        // done and returns false.
        std::exception_ptr e = std::exchange(h_.promise().error, nullptr);
        std::rethrow_exception(e);
    }
    return !h_.done();
}

const Yield& Routine::Current() const {
    static const Yield kNone;
    return h_ ? h_.promise().current : kNone;
}

Routine Routine::TakeNested() {
    if (!h_ || h_.promise().current.kind != Yield::Kind::Nested) return Routine();
    // Ownership moves to the returned Routine, so the promise no longer destroys the child.
    return Routine(std::exchange(h_.promise().nested, {}));
}

}  // namespace engine
