/*
 * Backs an integer list, text formatting and a debug view of the main Lua state. List searches are
 * linear and stop at the first match, while the debug calls look up the main state each time and
 * give empty text or 0 without one.
 */
#include "platform/luaclasses/ClassLibrary.h"

#include <algorithm>

#include "platform/engine/Localization.h"
#include "platform/lua/LuaState.h"

namespace lua {

bool IntList::Set(int index, int v) {
    if (!InRange(index)) return false;
    items_[static_cast<size_t>(index)] = v;
    return true;
}

bool IntList::Contains(int v) const { return IndexOf(v) >= 0; }

int IntList::IndexOf(int v) const {
    auto it = std::find(items_.begin(), items_.end(), v);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Removes the first match only: {5, 7, 5} becomes {7, 5}.
bool IntList::Remove(int v) {
    auto it = std::find(items_.begin(), items_.end(), v);
    if (it == items_.end()) return false;
    items_.erase(it);
    return true;
}

// One placeholder rule for the whole program: the localisation's.
std::string TextHelpers::Format(std::string_view format, const std::vector<std::string>& args) {
    return engine::Localization::ApplyParameters(format, args);
}

std::string DebugInfo::Traceback() {
    LuaState* s = LuaState::Main();
    if (!s || !s->L()) return {};
    lua_State* L = s->L();
    luaL_traceback(L, L, nullptr, 0);
    // Copied before the pop, after which Lua may collect the string.
    std::string out = lua_tostring(L, -1);
    lua_pop(L, 1);
    return out;
}

int DebugInfo::MemoryKb() {
    LuaState* s = LuaState::Main();
    return s ? s->MemoryKb() : 0;
}

}  // namespace lua
