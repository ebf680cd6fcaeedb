#pragma once
// BX::Pool::TPoolClass<T>: a hook-driven pool, one idle stack per type. The pooled
// type implements IPoolClass; the first recycle of a type registers its Clear with
// TPoolClassMgr, so TPoolClassMgr::ClearPool empties every such pool. Main thread only.
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace BX::Pool {

class IPoolClass {
public:
    virtual ~IPoolClass() = default;
    virtual void OnCreate() {}
    virtual void OnGet() {}
    virtual void OnRecycle() {}
    virtual void OnDestroy() {}
};

class TPoolClassMgr {
public:
    // Keeps the first handler registered for a type; later ones are ignored.
    static void RegisterPool(std::type_index type, std::function<void()> clearHandler);
    // Runs every handler, then forgets them. A handler that throws passes the
    // exception on and the handlers stay registered.
    static void ClearPool();
    static int RegisteredCount();
};

template <class T>
class TPoolClass {
    static_assert(std::is_base_of_v<IPoolClass, T>, "pooled types implement IPoolClass");

public:
    static std::unique_ptr<T> Get() {
        auto& stack = Stack();
        if (!stack.empty()) {
            std::unique_ptr<T> obj = std::move(stack.back());
            stack.pop_back();
            obj->OnGet();
            return obj;
        }
        auto obj = std::make_unique<T>();
        obj->OnCreate();
        obj->OnGet();
        return obj;
    }

    static void Recycle(std::unique_ptr<T> obj) {
        if (!obj) return;
        obj->OnRecycle();
        Stack().push_back(std::move(obj));
        TPoolClassMgr::RegisterPool(std::type_index(typeid(T)), [] { TPoolClass<T>::Clear(); });
    }

    static void Clear() {
        auto& stack = Stack();
        while (!stack.empty()) {
            std::unique_ptr<T> obj = std::move(stack.back());
            stack.pop_back();
            obj->OnDestroy();
        }
    }

    static int CacheCount() { return static_cast<int>(Stack().size()); }

private:
    static std::vector<std::unique_ptr<T>>& Stack() {
        static std::vector<std::unique_ptr<T>> s_Stack;
        return s_Stack;
    }
};

}  // namespace BX::Pool
