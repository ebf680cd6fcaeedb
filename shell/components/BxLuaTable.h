#pragma once
// One owned reference to a Lua table, with guarded reads and writes and cached method
// calls. Every access uses ordinary Lua indexing (metatables take part) and resolves a
// dotted key ("a.b") field by field through nested tables. Nothing here throws or lets a
// Lua error through: failures are logged and give the neutral result. Main thread only.
#include <lua.hpp>

#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "platform/lua/LuaRef.h"
#include "platform/lua/LuaState.h"
#include "platform/script/ScriptFunction.h"

// A method's function, kept by whoever calls the method: empty until the first look-up
// that finds a function, emptied again when a call through it fails.
using BxLuaFunctionCache = lua::LuaFunction;

namespace bxlua_detail {
template <class T>
inline constexpr bool kIsValueList = std::is_convertible_v<const T&, std::span<const BX::ScriptValue>>;

// Pushes t[key] (dotted keys resolved field by field); a nil link reads as nil. False
// after logging when indexing raised; the stack is then unchanged.
bool PushField(lua_State* L, const lua::LuaRef& table, std::string_view key);
bool PushIndex(lua_State* L, const lua::LuaRef& table, lua_Integer index);
// Pops the value on top into t[key] / t[index]; false after logging when that raised.
bool SetFieldFromTop(lua_State* L, const lua::LuaRef& table, std::string_view key);
bool SetIndexFromTop(lua_State* L, const lua::LuaRef& table, lua_Integer index);
// Fills the cache from t[name] when it is empty; false when there is no function.
bool FindMethod(lua_State* L, const lua::LuaRef& table, BxLuaFunctionCache& cache, std::string_view name);
// Runs the function under the traceback handler pushed at `handler`; on failure logs,
// empties the cache and gives false. Leaves one result on success.
bool RunMethod(lua_State* L, int handler, int nargs, int mark, BxLuaFunctionCache& cache);
void PushValues(lua_State* L, std::span<const BX::ScriptValue> values);
}  // namespace bxlua_detail

class BxLuaTable {
public:
    BxLuaTable() = default;
    explicit BxLuaTable(lua::LuaTable table) : m_cLuaTable(std::move(table)) {}

    // The reference is set and its state, the main Lua state, still exists.
    bool Valid() const;
    // The table, or an empty handle when not valid.
    lua::LuaTable GetChunk() const { return Valid() ? m_cLuaTable : lua::LuaTable(); }
    // The held reference itself, valid or not (no copy, for passing the table to a call).
    const lua::LuaTable& Reference() const { return m_cLuaTable; }
    // Gives the reference back to the Lua state.
    void Release() { m_cLuaTable.Reset(); }

    // t[name] = value, for a non-empty name.
    template <class T>
        requires(!bxlua_detail::kIsValueList<T>)
    void SetData(std::string_view name, const T& value) {
        if (!name.empty()) Write(name, value);
    }
    // t[name][1..n] = values; t[name] must be a table (nil does nothing, another kind is
    // logged). Nothing for an empty name or no values.
    void SetData(std::string_view name, std::span<const BX::ScriptValue> values);
    template <class T>
        requires(!bxlua_detail::kIsValueList<T>)
    void SetData(int index, const T& value) {
        lua_State* L = state();
        if (!L || index <= 0) return;
        lua::Stack<T>::Push(L, value);
        bxlua_detail::SetIndexFromTop(L, m_cLuaTable, index);
    }
    void SetData(int index, std::span<const BX::ScriptValue> values);

    // t[name] / t[index] as a native value; nil when not valid, for an empty name or an
    // index below 1.
    BX::ScriptValue GetData(std::string_view name) const;
    BX::ScriptValue GetData(int index) const;
    template <class T>
    std::optional<T> GetDataAs(std::string_view name) const {
        lua_State* L = state();
        if (!L || name.empty() || !bxlua_detail::PushField(L, m_cLuaTable, name)) return std::nullopt;
        std::optional<T> out;
        T v{};
        if (lua::Stack<T>::Get(L, -1, v)) out = std::move(v);
        lua_pop(L, 1);
        return out;
    }

    // t[key] = value with no test of the key (an empty key is written as ""). False when
    // not valid or when the write raised (logged).
    template <class T>
    bool Write(std::string_view key, const T& value) {
        lua_State* L = state();
        if (!L) return false;
        lua::Stack<T>::Push(L, value);
        return bxlua_detail::SetFieldFromTop(L, m_cLuaTable, key);
    }

    // Calls t[name] with exactly the given arguments (pass the table itself when the
    // method wants it) and gives its first result; nil when the method is missing, not a
    // function, or failed (logged, and the cache emptied).
    template <class... A>
    BX::ScriptValue CallMethod(BxLuaFunctionCache& cache, std::string_view name, const A&... args) {
        BX::ScriptValue out;
        Call(cache, name, [&]([[maybe_unused]] lua_State* L) { (lua::Stack<std::decay_t<const A>>::Push(L, args), ...); }, sizeof...(A),
             [&](lua_State* L) { out = lua::ReadScriptValue(L, -1); });
        return out;
    }
    BX::ScriptValue CallMethod(BxLuaFunctionCache& cache, std::string_view name, std::span<const BX::ScriptValue> args);
    // The same, with the result kept as a Lua reference (for results handed back to Lua).
    template <class... A>
    lua::LuaRef CallMethodRef(BxLuaFunctionCache& cache, std::string_view name, const A&... args) {
        lua::LuaRef out;
        Call(cache, name, [&]([[maybe_unused]] lua_State* L) { (lua::Stack<std::decay_t<const A>>::Push(L, args), ...); }, sizeof...(A),
             [&](lua_State* L) {
                 if (!lua_isnil(L, -1)) out = lua::LuaRef(L, -1);
             });
        return out;
    }

private:
    lua_State* state() const { return Valid() ? m_cLuaTable.state() : nullptr; }

    template <class PushArgs, class TakeResult>
    bool Call(BxLuaFunctionCache& cache, std::string_view name, PushArgs&& pushArgs, int nargs, TakeResult&& take) {
        lua_State* L = state();
        if (!L) return false;
        if (!cache.IsValid() && (name.empty() || !bxlua_detail::FindMethod(L, m_cLuaTable, cache, name))) return false;
        if (!lua_checkstack(L, nargs + 4)) return false;
        int base = lua_gettop(L);
        int mark = lua::LuaState::From(L)->BeginCall();
        lua::PushTraceback(L);
        cache.Push(L);
        pushArgs(L);
        bool ok = bxlua_detail::RunMethod(L, base + 1, nargs, mark, cache);
        if (ok) take(L);
        lua_settop(L, base);
        return ok;
    }

    lua::LuaTable m_cLuaTable;
};
