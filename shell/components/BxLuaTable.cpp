/*
 * Reads, writes and calls into a Lua table so that an error raised while indexing ends as a log
 * line and a failed result. The helpers push the table with a small C function and run it under
 * lua_pcall, except that plain tables are read raw. PushField and PushIndex leave one value on the
 * stack when they return true and nothing when they return false. The two setters consume the
 * value at the top either way. The BxLuaTable methods check the state and their arguments first
 * and then build on these helpers.
 */
#include "shell/components/BxLuaTable.h"

#include <string>

#include "foundation/debug/Debug.h"

namespace bxlua_detail {
namespace {

// Carries the key into the protected functions as a light userdata. It lives on the caller's C++
// stack, which is enough because lua_pcall returns before the caller does.
struct KeyArg {
    std::string_view key;
};

// Walks the dotted key from the table at index 1; leaves the value of the last link, or
// nil when a link is nil. Raises what indexing raises.
int GetPath(lua_State* L) {
    const auto* arg = static_cast<const KeyArg*>(lua_touserdata(L, 2));
    std::string_view key = arg->key;
    // Dropping the userdata leaves the table on top, and each round then replaces the top with the
    // value one link further.
    lua_settop(L, 1);
    for (;;) {
        size_t dot = key.find('.');
        std::string_view seg = key.substr(0, dot);
        lua_pushlstring(L, seg.data(), seg.size());
        lua_gettable(L, -2);
        lua_remove(L, -2);
        // For "a.b" the first round reads "a" and leaves "b" as the key, and the second reads "b"
        // and stops here. If "a" is nil the walk ends with that nil, since indexing it would
        // raise.
        if (dot == std::string_view::npos || lua_isnil(L, -1)) return 1;
        key.remove_prefix(dot + 1);
    }
}

// t[key] = value for the table at 1 and the value at 3; a nil link raises.
int SetPath(lua_State* L) {
    const auto* arg = static_cast<const KeyArg*>(lua_touserdata(L, 2));
    std::string_view key = arg->key;
    lua_pushvalue(L, 1);
    for (;;) {
        size_t dot = key.find('.');
        std::string_view seg = key.substr(0, dot);
        lua_pushlstring(L, seg.data(), seg.size());
        // The last segment is the one written; the segments before it are only read, so missing
        // tables along the path are not created.
        if (dot == std::string_view::npos) {
            lua_pushvalue(L, 3);
            lua_settable(L, -3);
            return 0;
        }
        lua_gettable(L, -2);
        if (lua_isnil(L, -1)) {
            // The segment is a view without a terminating zero, so it is pushed as a Lua string to
            // give the error text a proper C string.
            lua_pushlstring(L, seg.data(), seg.size());
            return luaL_error(L, "no table at '%s'", lua_tostring(L, -1));
        }
        lua_remove(L, -2);
        key.remove_prefix(dot + 1);
    }
}

int GetIndex(lua_State* L) {
    // Indexing may run a metamethod, which can raise, so this is called only under lua_pcall.
    lua_geti(L, 1, lua_tointeger(L, 2));
    return 1;
}

int SetIndex(lua_State* L) {
    lua_pushvalue(L, 3);
    lua_seti(L, 1, lua_tointeger(L, 2));
    return 0;
}

// A table without a metatable answers plain keys without running any script code, so
// they need no protected call.
bool IsPlain(lua_State* L, int idx, std::string_view key) {
    if (key.find('.') != std::string_view::npos || !lua_istable(L, idx)) return false;
    // lua_getmetatable pushes nothing when there is no metatable, so only the other path has
    // something to pop.
    if (!lua_getmetatable(L, idx)) return true;
    lua_pop(L, 1);
    return false;
}

void LogFailure(lua_State* L, const char* what, std::string_view key) {
    // The text is null when the error value is neither a string nor a number. It belongs to the
    // stack value, so it is logged before the pop.
    const char* msg = lua_tostring(L, -1);
    BX::Debug::LogErrorFormat("[BxLuaTable] Failed to {0} '{1}': {2}", what, key, msg ? msg : "(no message)");
    lua_pop(L, 1);
}

}  // namespace

bool PushField(lua_State* L, const lua::LuaRef& table, std::string_view key) {
    table.Push(L);
    if (IsPlain(L, -1, key)) {
        lua_pushlstring(L, key.data(), key.size());
        lua_rawget(L, -2);
        lua_remove(L, -2);
        return true;
    }
    int at = lua_gettop(L);
    lua_pushcfunction(L, GetPath);
    // lua_pcall expects the function below its arguments, so it is moved under the table that was
    // pushed first.
    lua_insert(L, at);
    KeyArg arg{key};
    lua_pushlightuserdata(L, &arg);
    if (lua_pcall(L, 2, 1, 0) != LUA_OK) {
        LogFailure(L, "read", key);
        return false;
    }
    return true;
}

bool PushIndex(lua_State* L, const lua::LuaRef& table, lua_Integer index) {
    lua_pushcfunction(L, GetIndex);
    table.Push(L);
    lua_pushinteger(L, index);
    if (lua_pcall(L, 2, 1, 0) != LUA_OK) {
        LogFailure(L, "read", std::to_string(index));
        return false;
    }
    return true;
}

bool SetFieldFromTop(lua_State* L, const lua::LuaRef& table, std::string_view key) {
    int value = lua_gettop(L);
    lua_pushcfunction(L, SetPath);
    table.Push(L);
    KeyArg arg{key};
    lua_pushlightuserdata(L, &arg);
    lua_pushvalue(L, value);
    // The value is copied to the top as the third argument and its original removed, leaving
    // exactly the function and three arguments. The call consumes them all.
    lua_remove(L, value);
    if (lua_pcall(L, 3, 0, 0) != LUA_OK) {
        LogFailure(L, "set", key);
        return false;
    }
    return true;
}

bool SetIndexFromTop(lua_State* L, const lua::LuaRef& table, lua_Integer index) {
    int value = lua_gettop(L);
    lua_pushcfunction(L, SetIndex);
    table.Push(L);
    lua_pushinteger(L, index);
    lua_pushvalue(L, value);
    lua_remove(L, value);
    if (lua_pcall(L, 3, 0, 0) != LUA_OK) {
        LogFailure(L, "set", std::to_string(index));
        return false;
    }
    return true;
}

bool FindMethod(lua_State* L, const lua::LuaRef& table, BxLuaFunctionCache& cache, std::string_view name) {
    // On failure PushField has already popped its error message, so there is nothing to clean up
    // here.
    if (!PushField(L, table, name)) return false;
    // A missing method is not remembered: the next call looks again.
    if (lua_type(L, -1) == LUA_TFUNCTION) cache = lua::LuaFunction(L, -1);
    lua_pop(L, 1);
    return cache.IsValid();
}

bool RunMethod(lua_State* L, int handler, int nargs, int mark, BxLuaFunctionCache& cache) {
    if (lua::CallWithHandler(L, handler, nargs, 1, mark)) return true;
    // Dropping the function after an error makes the next call look the name up again, so a method
    // replaced in the table is picked up.
    cache.Reset();
    return false;
}

void PushValues(lua_State* L, std::span<const BX::ScriptValue> values) {
    for (const auto& v : values) lua::PushScriptValue(L, v);
}

}  // namespace bxlua_detail

bool BxLuaTable::Valid() const {
    // The table must belong to the current main state; a reference kept from another state counts
    // as invalid.
    lua::LuaState* main = lua::LuaState::Main();
    return main && m_cLuaTable.IsValid() && m_cLuaTable.state() == main->L();
}

namespace {

// Writes values[0..n-1] into sub[1..n], sub being the table at the top (popped).
void FillArray(lua_State* L, std::string_view what,
               std::span<const BX::ScriptValue> values) {
    // A missing target is skipped silently, while a value of another type is logged.
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    if (!lua_istable(L, -1)) {
        BX::Debug::LogErrorFormat("[BxLuaTable] '{0}' is a {1}, not a table: the values are not set", what,
                                  luaL_typename(L, -1));
        lua_pop(L, 1);
        return;
    }
    // The reference keeps the table reachable after the pop, and SetIndexFromTop needs it in this
    // form.
    lua::LuaRef sub(L, -1);
    lua_pop(L, 1);
    for (size_t i = 0; i < values.size(); ++i) {
        lua::PushScriptValue(L, values[i]);
        // Lua arrays start at 1, so three values go to 1, 2 and 3. The first failed write ends the
        // loop, and the values already written stay.
        if (!bxlua_detail::SetIndexFromTop(L, sub, static_cast<lua_Integer>(i + 1))) break;
    }
}

}  // namespace

void BxLuaTable::SetData(std::string_view name, std::span<const BX::ScriptValue> values) {
    lua_State* L = state();
    // An empty list changes nothing, so it cannot be used to clear the array. Elements beyond the
    // given count also keep their old values.
    if (!L || name.empty() || values.empty()) return;
    if (!bxlua_detail::PushField(L, m_cLuaTable, name)) return;
    FillArray(L, name, values);
}

void BxLuaTable::SetData(int index, std::span<const BX::ScriptValue> values) {
    lua_State* L = state();
    if (!L || index <= 0 || values.empty()) return;
    if (!bxlua_detail::PushIndex(L, m_cLuaTable, index)) return;
    FillArray(L, std::to_string(index), values);
}

BX::ScriptValue BxLuaTable::GetData(std::string_view name) const {
    lua_State* L = state();
    // A failed read and a refused name both give an empty value; only the failed read is logged.
    if (!L || name.empty() || !bxlua_detail::PushField(L, m_cLuaTable, name)) return {};
    BX::ScriptValue v = lua::ReadScriptValue(L, -1);
    lua_pop(L, 1);
    return v;
}

BX::ScriptValue BxLuaTable::GetData(int index) const {
    lua_State* L = state();
    // Zero and negative indices are refused before Lua is asked, even if the table has such keys.
    if (!L || index <= 0 || !bxlua_detail::PushIndex(L, m_cLuaTable, index)) return {};
    BX::ScriptValue v = lua::ReadScriptValue(L, -1);
    lua_pop(L, 1);
    return v;
}

BX::ScriptValue BxLuaTable::CallMethod(BxLuaFunctionCache& cache, std::string_view name,
                                       std::span<const BX::ScriptValue> args) {
    BX::ScriptValue out;
    // The count must equal what PushValues pushes. If the result callback is not run, out stays an
    // empty value.
    Call(cache, name, [&](lua_State* L) { bxlua_detail::PushValues(L, args); }, static_cast<int>(args.size()),
         [&](lua_State* L) { out = lua::ReadScriptValue(L, -1); });
    return out;
}
