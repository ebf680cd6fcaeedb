/*
 * Keeps Lua values alive for native code through registry references, and reads, writes and calls
 * them. A handle pairs its reference with the state's shared life token, and state() gives null
 * once the state has closed or the handle is empty. Table access runs inside small C functions
 * under ProtectedCall, so an error in a metamethod is logged instead of escaping. A function call
 * goes through PrepareCall, the arguments, then RunPrepared, which hands the mark from BeginCall
 * to EndCall.
 */
#include "platform/lua/LuaRef.h"

#include "platform/engine/Log.h"
#include "platform/lua/LuaState.h"

namespace lua {
namespace {

int FieldGet(lua_State* L) {  // (table, key) -> table[key]
    lua_gettable(L, 1);
    return 1;
}

int FieldSet(lua_State* L) {  // (table, key, value)
    lua_settable(L, 1);
    return 0;
}

}  // namespace

LuaRef::LuaRef(lua_State* L, int idx) {
    if (!L) return;
    life_ = LuaState::From(L)->life();
    lua_pushvalue(L, idx);
    // luaL_ref pops the copy pushed above. For nil it returns the negative LUA_REFNIL, so a handle
    // made from nil counts as empty.
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

// The copy takes a registry slot of its own, since each handle unrefs its slot on release. Copying
// a stale handle gives an empty one.
LuaRef::LuaRef(const LuaRef& o) {
    if (lua_State* L = o.state()) {
        life_ = o.life_;
        lua_rawgeti(L, LUA_REGISTRYINDEX, o.ref_);
        ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
    }
}

LuaRef& LuaRef::operator=(const LuaRef& o) {
    if (this != &o) {
        LuaRef copy(o);
        *this = std::move(copy);
    }
    return *this;
}

LuaRef::LuaRef(LuaRef&& o) noexcept : life_(std::move(o.life_)), ref_(o.ref_) { o.ref_ = LUA_NOREF; }

LuaRef& LuaRef::operator=(LuaRef&& o) noexcept {
    if (this != &o) {
        Release();
        life_ = std::move(o.life_);
        ref_ = o.ref_;
        o.ref_ = LUA_NOREF;
    }
    return *this;
}

void LuaRef::Release() {
    // Once the state has closed, state() is null and the registry is left alone.
    if (lua_State* L = state()) luaL_unref(L, LUA_REGISTRYINDEX, ref_);
    life_.reset();
    ref_ = LUA_NOREF;
}


void LuaRef::Push(lua_State* L) const {
    if (state())
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    else
        lua_pushnil(L);
}

int LuaRef::type() const {
    lua_State* L = state();
    if (!L) return LUA_TNIL;
    int t = lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    lua_pop(L, 1);
    return t;
}

bool LuaTable::PushField(std::string_view key) const {
    lua_State* L = state();
    if (!L) return false;
    lua_pushcfunction(L, FieldGet);
    Push(L);
    lua_pushlstring(L, key.data(), key.size());
    // A failed call leaves nothing behind, so the nil keeps the promise of exactly one pushed
    // value whenever true is returned.
    if (!ProtectedCall(L, 2, 1)) lua_pushnil(L);
    return true;
}

bool LuaTable::SetFieldFromTop(std::string_view key) const {
    lua_State* L = state();
    if (!L) return false;
    // The index is taken before the pushes below move the top; the final settop then drops the
    // value whether or not the write succeeded.
    int value = lua_gettop(L);
    lua_pushcfunction(L, FieldSet);
    Push(L);
    lua_pushlstring(L, key.data(), key.size());
    lua_pushvalue(L, value);
    bool ok = ProtectedCall(L, 3, 0);
    lua_settop(L, value - 1);
    return ok;
}

BX::ScriptValue LuaTable::Get(std::string_view key) const {
    lua_State* L = state();
    if (!L || !PushField(key)) return {};
    BX::ScriptValue v = ReadScriptValue(L, -1);
    lua_pop(L, 1);
    return v;
}

LuaFunction LuaTable::GetFunction(std::string_view key) const {
    lua_State* L = state();
    if (!L || !PushField(key)) return {};
    LuaFunction f;
    // The handle takes its own reference here, so the pop below does not lose the function. A
    // callable table is not accepted.
    if (lua_type(L, -1) == LUA_TFUNCTION) f = LuaFunction(L, -1);
    lua_pop(L, 1);
    return f;
}

LuaTable LuaTable::GetTable(std::string_view key) const {
    lua_State* L = state();
    if (!L || !PushField(key)) return {};
    LuaTable t;
    if (lua_type(L, -1) == LUA_TTABLE) t = LuaTable(L, -1);
    lua_pop(L, 1);
    return t;
}

size_t LuaTable::Length() const {
    lua_State* L = state();
    if (!L) return 0;
    Push(L);
    size_t n = lua_rawlen(L, -1);
    lua_pop(L, 1);
    return n;
}

bool LuaFunction::PrepareCall(int nargs, lua_State*& L, int& mark) const {
    L = state();
    if (!L) return false;
    // The handler, the function, the arguments and a result, with room to spare.
    if (!lua_checkstack(L, nargs + 4)) {
        engine::Log::Error("[Lua] too many arguments for a call: the Lua stack cannot grow");
        return false;
    }
    // The mark is taken before the arguments are pushed, so objects borrowed for them fall under
    // this call's release.
    mark = LuaState::From(L)->BeginCall();
    PushTraceback(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref());
    return true;
}

// The call itself, in this file so that the per-frame road has no call layers of its own:
// the handler and the function are below the nargs arguments.
static inline bool RunPrepared(lua_State* L, int nargs, int nresults, int mark) {
    // The handler's index is relative to the top: with two arguments the stack ends in handler,
    // function, a1, a2, which puts the handler at -4.
    int status = lua_pcall(L, nargs, nresults, -(nargs + 2));
    if (status != LUA_OK) ReportCallError(L);
    LuaState::From(L)->EndCall(mark);
    return status == LUA_OK;
}

bool LuaFunction::InvokeNoArgs() const {
    lua_State* L;
    int mark;
    if (!PrepareCall(0, L, mark)) return false;
    bool ok = RunPrepared(L, 0, 0, mark);
    lua_pop(L, 1);  // the handler
    return ok;
}

bool LuaFunction::Call(std::span<const BX::ScriptValue> args, BX::ScriptValue* result) {
    lua_State* L;
    int mark;
    int nargs = static_cast<int>(args.size());
    if (!PrepareCall(nargs, L, mark)) return false;
    for (const auto& a : args) PushScriptValueInline(L, a);
    int nresults = result ? 1 : 0;
    if (!RunPrepared(L, nargs, nresults, mark)) {
        // On failure the message is already popped and only the handler is left; on success the
        // handler lies below the result.
        lua_pop(L, 1);
        return false;
    }
    if (result) *result = ReadScriptValue(L, -1);
    lua_pop(L, nresults + 1);
    return true;
}

}  // namespace lua
