#pragma once
// BX::Pool::ListPool<T>: pooled temporary lists for the main thread. A list comes
// out empty and is emptied again when it goes back, keeping its storage.
#include <memory>
#include <vector>

#include "foundation/pools/ObjectPool.h"

namespace BX::Pool {

template <class T>
class ListPool {
public:
    static std::unique_ptr<std::vector<T>> Get() { return Pool().Get(); }
    static void Release(std::unique_ptr<std::vector<T>> list) { Pool().Release(std::move(list)); }

    // The pool itself, for its counters. Main thread only.
    static ObjectPool<std::vector<T>>& Pool() {
        static ObjectPool<std::vector<T>> s_Pool(
            [] { return std::make_unique<std::vector<T>>(); },
            [](std::vector<T>& list) { list.clear(); },
            [](std::vector<T>& list) { list.clear(); });
        return s_Pool;
    }
};

}  // namespace BX::Pool
