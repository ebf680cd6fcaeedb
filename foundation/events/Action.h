#pragma once
// BX::Action<Args...>: a callable that knows who it is. Two actions are equal when they
// call the same function on the same target, so a listener can build its handler again
// at removal time and still find the one it added:
//   Action<int>::Bind<&Panel::OnProgress>(this)   target this, function Panel::OnProgress
//   Action<int>(&FreeFunction)                    no target, that function
//   Action<int>(this, [this](int v) { ... })      target this, that lambda expression
//   Action<int>([](int v) { ... })                anonymous: equal only to its own copies
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace BX {

namespace detail {
// One address per member function (or per callable type): the function half of an identity.
template <auto M>
struct MethodTag {
    static constexpr char id = 0;
};
template <class F>
struct CallableTag {
    static constexpr char id = 0;
};
inline std::atomic<uint64_t> actionSerial{0};
}  // namespace detail

template <class... Args>
class Action {
public:
    Action() = default;
    Action(std::nullptr_t) {}

    // A free function (or a static one).
    Action(void (*fn)(Args...))
        : call_(fn), method_(fn ? reinterpret_cast<const void*>(fn) : nullptr) {}

    // A callable bound to a target: equal to any action made from the same callable type
    // (the same lambda expression) and the same target.
    template <class F, std::enable_if_t<std::is_invocable_v<F&, Args...>, int> = 0>
    Action(const void* target, F&& f)
        : call_(std::forward<F>(f)), target_(target), method_(&detail::CallableTag<std::decay_t<F>>::id) {}

    // An anonymous callable: equal to its own copies only.
    template <class F, std::enable_if_t<std::is_invocable_v<F&, Args...> &&
                                            !std::is_convertible_v<F, void (*)(Args...)> &&
                                            !std::is_same_v<std::decay_t<F>, Action>,
                                        int> = 0>
    Action(F&& f)
        : call_(std::forward<F>(f)),
          method_(&detail::CallableTag<std::decay_t<F>>::id),
          serial_(detail::actionSerial.fetch_add(1, std::memory_order_relaxed) + 1) {}

    // A member function on an object: Action<V>::Bind<&C::Method>(object).
    template <auto M, class C>
    static Action Bind(C* object) {
        Action a;
        if (!object) return a;
        a.call_ = [object](Args... args) { (object->*M)(std::forward<Args>(args)...); };
        a.target_ = object;
        a.method_ = &detail::MethodTag<M>::id;
        return a;
    }

    explicit operator bool() const { return static_cast<bool>(call_); }
    void operator()(Args... args) const { call_(std::forward<Args>(args)...); }

    const void* Target() const { return target_; }

    // What equal actions share (target, function, copy family), and a hash of it, for
    // finding an action among many without comparing it with each.
    struct Identity {
        const void* target;
        const void* method;
        uint64_t serial;
        friend bool operator==(const Identity&, const Identity&) = default;
    };
    struct IdentityHash {
        size_t operator()(const Identity& id) const {
            // Targets are often neighbours in one array: every bit is mixed in.
            return static_cast<size_t>(Mix(Mix(reinterpret_cast<uintptr_t>(id.target)) ^
                                           reinterpret_cast<uintptr_t>(id.method) ^ (id.serial << 1)));
        }
        static uint64_t Mix(uint64_t x) {
            x ^= x >> 33;
            x *= 0xff51afd7ed558ccdull;
            x ^= x >> 33;
            x *= 0xc4ceb9fe1a85ec53ull;
            return x ^ (x >> 33);
        }
    };
    Identity identity() const { return Identity{target_, method_, serial_}; }

    friend bool operator==(const Action& a, const Action& b) { return a.identity() == b.identity(); }
    friend bool operator==(const Action& a, std::nullptr_t) { return !a; }

private:
    std::function<void(Args...)> call_;
    const void* target_ = nullptr;
    const void* method_ = nullptr;
    uint64_t serial_ = 0;
};

}  // namespace BX
