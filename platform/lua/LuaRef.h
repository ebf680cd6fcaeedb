#pragma once
// Handles on Lua values held by native code: a registry reference plus the state's
// liveness token, so a handle that outlives its state is released without touching it.
#include <lua.hpp>

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/script/ScriptFunction.h"

namespace lua {

// Shared between a state and every handle on it; L turns null when the state closes.
struct StateLife {
    lua_State* L = nullptr;
};

class LuaRef {
public:
    LuaRef() = default;
    // Takes the value at idx (it stays on the stack).
    LuaRef(lua_State* L, int idx);
    ~LuaRef() { Release(); }
    LuaRef(const LuaRef& o);
    LuaRef& operator=(const LuaRef& o);
    LuaRef(LuaRef&& o) noexcept;
    LuaRef& operator=(LuaRef&& o) noexcept;

    // True while it refers to a value of a live state.
    bool IsValid() const { return state() != nullptr; }
    explicit operator bool() const { return IsValid(); }
    // The state, or nullptr once it is gone (or for an empty handle).
    lua_State* state() const { return life_ && ref_ >= 0 ? life_->L : nullptr; }
    // Pushes the value (nil for an empty or stale handle). Needs a live state.
    void Push(lua_State* L) const;
    int type() const;
    void Reset() { Release(); }

protected:
    int ref() const { return ref_; }

private:
    void Release();
    std::shared_ptr<StateLife> life_;
    int ref_ = LUA_NOREF;
};

class LuaTable : public LuaRef {
public:
    LuaTable() = default;
    LuaTable(lua_State* L, int idx) : LuaRef(L, idx) {}

    // Reads a field through ordinary indexing (metatables honoured); nil on error.
    BX::ScriptValue Get(std::string_view key) const;
    template <class T>
    std::optional<T> GetAs(std::string_view key) const;
    // The field as a function handle; empty when it is not a function.
    class LuaFunction GetFunction(std::string_view key) const;
    LuaTable GetTable(std::string_view key) const;
    template <class T>
    bool Set(std::string_view key, const T& value) const;
    // Pushes the field (nil on error). Returns false when the table is gone.
    bool PushField(std::string_view key) const;
    bool SetFieldFromTop(std::string_view key) const;
    // Number of elements in the sequence part (raw length).
    size_t Length() const;
};

// A Lua function held by native code. Calls run under a traceback handler; an error is
// logged and gives false and no result. Never throws.
class LuaFunction : public LuaRef, public BX::ScriptFunction {
public:
    LuaFunction() = default;
    LuaFunction(lua_State* L, int idx) : LuaRef(L, idx) {}

    bool Call(std::span<const BX::ScriptValue> args, BX::ScriptValue* result = nullptr) override;
    bool IsValid() const override { return LuaRef::IsValid(); }

    // Typed forms: arguments and result go through lua::Stack.
    template <class... A>
    bool Invoke(const A&... args) const;
    template <class R, class... A>
    std::optional<R> InvokeR(const A&... args) const;

    // For callers that push their own arguments and read the results themselves (the
    // bridge facade): checks the state and the stack room for nargs arguments, then
    // pushes the traceback handler and the function. Go on with the nargs arguments and
    // CallWithHandler(L, -(nargs + 2), nargs, nresults, mark); the handler then sits below
    // the results: pop nresults + 1 values after a success and 1 after a failure. False,
    // with nothing pushed, when the state is gone or the stack cannot grow.
    bool PrepareCall(int nargs, lua_State*& L, int& mark) const;

private:
    bool InvokeNoArgs() const;  // Invoke() of the frame functions, in one call layer
};

}  // namespace lua

// The template members are defined after lua::Stack, at the end of LuaStack.h.
#include "platform/lua/LuaStack.h"
