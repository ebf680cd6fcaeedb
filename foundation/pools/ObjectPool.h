#pragma once
// BX::Pool::ObjectPool<T>: a stack of idle objects reused instead of made anew.
// Objects travel as std::unique_ptr: a caller owns what Get hands out until it gives
// it back with Release, so one object can never be idle and in use at once.
// No lock: a pool serves one thread, or its users hold a lock of their own around
// every call (ByteBufferPool::poolLock).
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace BX::Pool {

class IObjectPool {
public:
    virtual ~IObjectPool() = default;
    virtual int Capacity() const = 0;
    virtual int ActiveCount() const = 0;
    virtual int InactiveCount() const = 0;
};

template <class T>
class ObjectPool final : public IObjectPool {
public:
    using Creator = std::function<std::unique_ptr<T>()>;
    using Action = std::function<void(T&)>;

    // An empty creator makes default-constructed objects.
    explicit ObjectPool(Creator creator = {}, Action actionOnGet = {}, Action actionOnRelease = {})
        : m_objCreator(std::move(creator)),
          m_ActionOnGet(std::move(actionOnGet)),
          m_ActionOnRelease(std::move(actionOnRelease)) {}

    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // The most recently released idle object, or a new one (counted in Capacity).
    std::unique_ptr<T> Get() {
        std::unique_ptr<T> element;
        if (!m_Stack.empty()) {
            element = std::move(m_Stack.back());
            m_Stack.pop_back();
        } else {
            element = m_objCreator ? m_objCreator() : std::make_unique<T>();
            ++m_Capacity;
        }
        if (element && m_ActionOnGet) m_ActionOnGet(*element);
        return element;
    }

    // Takes the object back; null is ignored. An object the pool did not make is
    // accepted too (ActiveCount then drops below zero).
    void Release(std::unique_ptr<T> element) {
        if (!element) return;
        if (m_ActionOnRelease) m_ActionOnRelease(*element);
        m_Stack.push_back(std::move(element));
    }

    // Drops every idle object; no action runs on them.
    void Clear() {
        m_Capacity -= InactiveCount();
        m_Stack.clear();
    }

    // Objects made by this pool, less the idle ones dropped by Clear.
    int Capacity() const override { return m_Capacity; }
    void SetCapacity(int capacity) { m_Capacity = capacity; }
    int ActiveCount() const override { return m_Capacity - InactiveCount(); }
    int InactiveCount() const override { return static_cast<int>(m_Stack.size()); }

private:
    std::vector<std::unique_ptr<T>> m_Stack;  // idle objects, last released at the back
    Creator m_objCreator;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
    int m_Capacity = 0;
};

}  // namespace BX::Pool
