#pragma once
// BX::Pool::StringBuilderPool: pooled text builders for the main thread. A builder
// comes out empty and is emptied again when it goes back, keeping its storage.
#include <memory>
#include <string>

#include "foundation/pools/ObjectPool.h"

namespace BX::Pool {

class StringBuilderPool {
public:
    static std::unique_ptr<std::string> Get() { return Pool().Get(); }
    static void Release(std::unique_ptr<std::string> builder) { Pool().Release(std::move(builder)); }

    // The pool itself, for its counters. Main thread only.
    static ObjectPool<std::string>& Pool() {
        static ObjectPool<std::string> s_Pool(
            [] { return std::make_unique<std::string>(); },
            [](std::string& builder) { builder.clear(); },
            [](std::string& builder) { builder.clear(); });
        return s_Pool;
    }
};

}  // namespace BX::Pool
