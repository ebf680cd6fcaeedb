#pragma once
// Step routines: C++20 coroutines that yield what they wait for.
//
//   engine::Routine Blink() {
//       co_yield nullptr;                          // next frame
//       co_yield engine::WaitForSeconds{0.5f};     // half a second of scaled time
//       co_yield engine::WaitForEndOfFrame{};      // end of this frame
//       co_yield engine::WaitForFixedUpdate{};     // after the next fixed step
//       co_yield someCustomWait;                   // shared_ptr<CustomYieldInstruction>
//       co_yield Child();                          // nested: resumes the frame Child ends
//       co_yield someAsyncOperation;               // shared_ptr<AsyncOperation>
//   }
//
// A Routine starts suspended. The engine runs it on a component (Component::StartCoroutine,
// first step at once); code that schedules routines itself steps them with MoveNext()
// and reads Current().
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

struct WaitForEndOfFrame {};
struct WaitForFixedUpdate {};
struct WaitForSeconds {
    float seconds = 0;
};

// A wait the engine polls once per frame while keepWaiting() answers true.
class CustomYieldInstruction {
public:
    virtual ~CustomYieldInstruction() = default;
    virtual bool keepWaiting() = 0;
};

// An operation that completes later (bundle and asset loads, scene loads, web sends).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : progress_; }
    void SetProgress(float p) { progress_ = p; }
    // Marks the operation done and runs the completion callbacks, once.
    void Complete();
    // Runs fn when the operation completes (at once when it already has).
    void OnCompleted(std::function<void()> fn);

private:
    bool done_ = false;
    float progress_ = 0;
    std::function<void()> completed_;
};

class Routine;

struct Yield {
    enum class Kind { NextFrame, EndOfFrame, FixedUpdate, Seconds, Custom, Nested, Async };
    Kind kind = Kind::NextFrame;
    float seconds = 0;
    std::shared_ptr<CustomYieldInstruction> custom;
    std::shared_ptr<AsyncOperation> async;
};

class Routine {
public:
    struct promise_type {
        Yield current;
        std::coroutine_handle<promise_type> nested;  // owned until taken
        std::exception_ptr error;

        ~promise_type() {
            if (nested) nested.destroy();
        }
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always yield_value(std::nullptr_t) { return Set(Yield::Kind::NextFrame); }
        std::suspend_always yield_value(WaitForEndOfFrame) { return Set(Yield::Kind::EndOfFrame); }
        std::suspend_always yield_value(WaitForFixedUpdate) { return Set(Yield::Kind::FixedUpdate); }
        std::suspend_always yield_value(WaitForSeconds w) {
            Set(Yield::Kind::Seconds);
            current.seconds = w.seconds;
            return {};
        }
        std::suspend_always yield_value(const std::shared_ptr<WaitForSeconds>& w) {
            Set(Yield::Kind::Seconds);
            current.seconds = w ? w->seconds : 0;
            return {};
        }
        template <class C, class = std::enable_if_t<std::is_base_of_v<CustomYieldInstruction, C>>>
        std::suspend_always yield_value(std::shared_ptr<C> c) {
            Set(Yield::Kind::Custom);
            current.custom = std::move(c);
            return {};
        }
        template <class A, class = std::enable_if_t<std::is_base_of_v<AsyncOperation, A>>, class = void>
        std::suspend_always yield_value(std::shared_ptr<A> a) {
            Set(Yield::Kind::Async);
            current.async = std::move(a);
            return {};
        }
        std::suspend_always yield_value(Routine&& child);

    private:
        std::suspend_always Set(Yield::Kind k) {
            current.kind = k;
            current.custom.reset();
            current.async.reset();
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(h_); }
    bool Done() const { return !h_ || h_.done(); }

    // Resumes the body up to its next yield. Returns false once it has ended. An
    // exception thrown by the body ends it and is rethrown here.
    bool MoveNext();
    // What the body yielded last (NextFrame before the first step).
    const Yield& Current() const;
    // Takes the routine yielded as nested (Kind::Nested); invalid otherwise.
    Routine TakeNested();

private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

inline std::suspend_always Routine::promise_type::yield_value(Routine&& child) {
    Set(Yield::Kind::Nested);
    if (nested) nested.destroy();
    nested = std::exchange(child.h_, {});
    return {};
}

// Handle to a routine started on a component; 0 is "none".
using RoutineId = uint64_t;

}  // namespace engine
