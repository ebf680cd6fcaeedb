#pragma once
// Engine objects and the weak handles that reach them.
// Every engine object takes a slot in one table; a Handle holds (slot, generation).
// Destroying an object bumps its slot's generation, so every handle to it compares
// equal to null from then on and Get() yields nullptr: never a dangling pointer.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }
    // Makes every handle to this object null now, while the memory lives on (assets held
    // by shared owners when they are destroyed).
    void Invalidate();
    bool invalidated() const { return slot_ == 0; }
    uint32_t HandleSlot() const { return slot_; }
    uint32_t HandleGeneration() const { return generation_; }

private:
    uint32_t slot_;
    uint32_t generation_;
    int instanceId_;
};

namespace detail {
Object* LookupObject(uint32_t slot, uint32_t generation);
}

struct StaleHandleError : std::logic_error {
    StaleHandleError() : std::logic_error("engine object used through a stale or null handle") {}
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) {
        if (p) {
            const Object* o = p;
            slot_ = o->HandleSlot();
            generation_ = o->HandleGeneration();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}

    // The object, or nullptr once it is destroyed.
    T* Get() const {
        Object* o = detail::LookupObject(slot_, generation_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    // Throws StaleHandleError when the object is gone.
    T* operator->() const {
        T* p = Get();
        if (!p) throw StaleHandleError();
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    // Two handles are equal when both are null or both name the same live object.
    template <class U>
    bool operator==(const Handle<U>& o) const {
        const void* a = Get();
        const void* b = o.Get();
        return a == b;
    }
    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
