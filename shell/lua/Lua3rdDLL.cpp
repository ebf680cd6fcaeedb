/*
 * Offers the program's native modules to Lua by storing their open functions in package.preload,
 * where require looks before it searches for files, so a module is opened only when a script first
 * requires it. The list is built once and then shared by later calls.
 */
#include "shell/lua/Lua3rdDLL.h"

#include "foundation/debug/Debug.h"
#include "platform/lua/NativeModules.h"

const std::vector<std::pair<std::string, lua_CFunction>>& Lua3rdDLL::DLLRegFuncs() {
    static const std::vector<std::pair<std::string, lua_CFunction>> funcs = [] {
        std::vector<std::pair<std::string, lua_CFunction>> out;
        for (const auto& m : lua::NativeModules()) out.emplace_back(m.name, m.open);
        return out;
    }();
    return funcs;
}

void Lua3rdDLL::open(lua_State* L) {
    const auto& funcs = DLLRegFuncs();
    if (funcs.empty() || !L) return;
    lua_getglobal(L, "package");
    // lua_getfield pushes preload and returns its type, so the table is on top here and sits at -2
    // once a function is pushed over it.
    if (lua_istable(L, -1) && lua_getfield(L, -1, "preload") == LUA_TTABLE) {
        for (const auto& [name, fn] : funcs) {
            lua_pushcfunction(L, fn);
            lua_setfield(L, -2, name.c_str());
        }
    } else {
        BX::Debug::LogError("[LuaManager] package.preload is missing; no native module is registered");
    }
    // The paths above leave different numbers of values behind. Clearing the whole stack covers
    // them, and also removes whatever the caller had on it.
    lua_settop(L, 0);
}
