/*
 * Maps each pooled type to the handler that clears its idle stack, so one ClearPool call can empty
 * pools whose types it does not know.
 */
#include <map>

#include "foundation/pools/TPoolClass.h"

namespace BX::Pool {
namespace {

std::map<std::type_index, std::function<void()>>& PoolDict() {
    static std::map<std::type_index, std::function<void()>> s_PoolDict;
    return s_PoolDict;
}

}  // namespace

void TPoolClassMgr::RegisterPool(std::type_index type, std::function<void()> clearHandler) {
    PoolDict().try_emplace(type, std::move(clearHandler));
}

void TPoolClassMgr::ClearPool() {
    for (auto& [type, handler] : PoolDict()) {
        if (handler) handler();
    }
    // Recycling after this registers the type again.
    PoolDict().clear();
}

int TPoolClassMgr::RegisteredCount() { return static_cast<int>(PoolDict().size()); }

}  // namespace BX::Pool
