/*
 * Converts script values and vectors between C++ and Lua, and holds the protected call helpers.
 * Pushing and reading both recurse through nested arrays under a depth limit, and reading also
 * spends a shared budget of values. Vectors are plain tables marked by a named metatable, which
 * reading uses to tell them from arrays. A protected call puts the traceback handler below the
 * function, logs a failure and always ends with EndCall for its borrow mark.
 */
#include "platform/lua/LuaStack.h"

#include <string>

#include "platform/engine/Log.h"
#include "platform/lua/LuaState.h"

namespace lua {
namespace {

// The outermost array has depth 0, so 33 levels pass and a 34th becomes nil, or an empty value
// when read.
constexpr int kMaxDepth = 32;
// Values read from one table tree at most: a table that holds itself many times would
// otherwise read for ever.
constexpr int kMaxValues = 1 << 16;
const char* const kVector2 = "Vector2";
const char* const kVector3 = "Vector3";

// Expects the vector as its only argument, so that x, y and z land at indexes 2, 3 and 4.
int VectorToString(lua_State* L) {
    lua_getfield(L, 1, "x");
    lua_getfield(L, 1, "y");
    if (lua_getfield(L, 1, "z") == LUA_TNIL)
        lua_pushfstring(L, "(%f, %f)", lua_tonumber(L, 2), lua_tonumber(L, 3));
    else
        lua_pushfstring(L, "(%f, %f, %f)", lua_tonumber(L, 2), lua_tonumber(L, 3), lua_tonumber(L, 4));
    return 1;
}

void SetVectorMetatable(lua_State* L, const char* name) {
    // luaL_newmetatable leaves the table on the stack either way but returns true only when it
    // makes it, so the field is set once per state.
    if (luaL_newmetatable(L, name)) {
        lua_pushcfunction(L, VectorToString);
        lua_setfield(L, -2, "__tostring");
    }
    lua_setmetatable(L, -2);
}

// idx must be absolute, because the key is pushed before the lookup. out is untouched when the
// field is missing or not a number; a numeric string such as "3" does not count.
bool RawNumberField(lua_State* L, int idx, const char* key, double& out) {
    lua_pushstring(L, key);
    bool ok = lua_rawget(L, idx) == LUA_TNUMBER;
    if (ok) out = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return ok;
}

bool IsVector(lua_State* L, int idx) {
    if (!lua_getmetatable(L, idx)) return false;
    luaL_getmetatable(L, kVector3);
    luaL_getmetatable(L, kVector2);
    // A metatable not made yet is pushed as nil, which equals no table, so the test is simply
    // false.
    bool is = lua_rawequal(L, -3, -2) || lua_rawequal(L, -3, -1);
    lua_pop(L, 3);
    return is;
}

void PushValue(lua_State* L, const BX::ScriptValue& v, int depth);

void PushArray(lua_State* L, const BX::ScriptArray& a, int depth) {
    if (depth > kMaxDepth || !lua_checkstack(L, 3)) {
        engine::Log::Error("[Lua] array nested too deeply to pass to a script");
        lua_pushnil(L);
        return;
    }
    lua_createtable(L, static_cast<int>(a.size()), 0);
    for (size_t i = 0; i < a.size(); ++i) {
        PushValue(L, a[i], depth + 1);
        // Shifts to Lua's numbering from 1. An element that pushes nil leaves a hole in the table.
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
}

void PushNative(lua_State* L, const BX::NativeObject& o) {
    if (!o.ptr || !o.type) {
        lua_pushnil(L);
        return;
    }
    const ClassInfo* cls = FindClass(L, *o.type);
    if (!cls) {
        engine::Log::Error(std::string("[Lua] no class is registered for the native type ") + o.type->name());
        lua_pushnil(L);
        return;
    }
    PushPointer(L, cls, o.ptr);
}

void PushValue(lua_State* L, const BX::ScriptValue& v, int depth) {
    // The case numbers follow the order of the variant's alternatives, so reordering those means
    // changing this switch too.
    switch (v.v.index()) {
        case 0: lua_pushnil(L); break;
        case 1: lua_pushboolean(L, *v.AsBool()); break;
        case 2: lua_pushinteger(L, static_cast<lua_Integer>(*v.AsInt())); break;
        case 3: lua_pushnumber(L, *v.AsNumber()); break;
        case 4: lua_pushlstring(L, v.AsString()->data(), v.AsString()->size()); break;
        case 5: {
            const BX::ScriptArray* a = v.AsArray();
            if (a)
                PushArray(L, *a, depth);
            else
                lua_pushnil(L);
            break;
        }
        case 6: PushNative(L, *v.AsNative()); break;
        default: lua_pushnil(L); break;
    }
}

BX::ScriptValue ReadValue(lua_State* L, int idx, int depth, int& budget) {
    // The budget is shared by the whole tree and counts each value, tables included. Once it is
    // spent, further reads return empty values, which is what ends a table that holds itself many
    // times.
    if (--budget < 0) return {};
    switch (lua_type(L, idx)) {
        case LUA_TBOOLEAN: return BX::ScriptValue(lua_toboolean(L, idx) != 0);
        case LUA_TNUMBER:
            // Integers are tested first to keep 64-bit precision: 3 reads as an integer and 3.0 as
            // a double.
            if (lua_isinteger(L, idx)) return BX::ScriptValue(static_cast<int64_t>(lua_tointeger(L, idx)));
            return BX::ScriptValue(static_cast<double>(lua_tonumber(L, idx)));
        case LUA_TSTRING: {
            size_t n = 0;
            const char* s = lua_tolstring(L, idx, &n);
            // The length is passed on so that zero bytes inside the string survive.
            return BX::ScriptValue(std::string(s, n));
        }
        case LUA_TTABLE: {
            if (depth > kMaxDepth || !lua_checkstack(L, 4)) return {};
            idx = lua_absindex(L, idx);
            BX::ScriptArray out;
            // A marked vector becomes an array of two or three numbers, so x = 1, y = 2, z = 3
            // reads as [1, 2, 3]. Without the metatable such a table has raw length 0 and reads as
            // an empty array.
            if (IsVector(L, idx)) {
                double x = 0, y = 0, z = 0;
                RawNumberField(L, idx, "x", x);
                RawNumberField(L, idx, "y", y);
                out.emplace_back(x);
                out.emplace_back(y);
                if (RawNumberField(L, idx, "z", z)) out.emplace_back(z);
                return BX::ScriptValue(std::move(out));
            }
            // Only the sequence part is read; fields under string keys are dropped.
            size_t n = lua_rawlen(L, idx);
            out.reserve(n);
            for (size_t i = 1; i <= n; ++i) {
                lua_rawgeti(L, idx, static_cast<lua_Integer>(i));
                out.push_back(ReadValue(L, -1, depth + 1, budget));
                lua_pop(L, 1);
            }
            return BX::ScriptValue(std::move(out));
        }
        case LUA_TUSERDATA: {
            Box* box = ToBox(L, idx);
            if (!box) return {};
            void* p = BoxObject(*box);
            if (!p) return {};
            // The type comes from the box's class, to which BoxObject's pointer belongs.
            return BX::ScriptValue(BX::NativeObject{p, box->cls->type});
        }
        default: return {};
    }
}

}  // namespace

// The message handler: the error text with a traceback of the failed call.
int TracebackHandler(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    if (!msg) {
        // Error values other than strings and numbers get a chance to describe themselves; if
        // __tostring is absent or gives no string, the type name is used.
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
            msg = lua_tostring(L, -1);
        else
            msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    // Level 1 leaves this handler out of the traceback.
    luaL_traceback(L, L, msg, 1);
    return 1;
}

void ReportCallError(lua_State* L) {
    const char* msg = lua_tostring(L, -1);
    std::string line("[Lua] ");
    // The text is copied before the pop, as the pointer is valid only while the message is on the
    // stack.
    line.append(msg ? msg : "(error without a message)");
    lua_pop(L, 1);
    engine::Log::Error(line);
}

bool CallWithHandler(lua_State* L, int handler, int nargs, int nresults, int borrowMark) {
    int status = lua_pcall(L, nargs, nresults, handler);
    if (status != LUA_OK) ReportCallError(L);
    LuaState::From(L)->EndCall(borrowMark);
    return status == LUA_OK;
}

bool ProtectedCall(lua_State* L, int nargs, int nresults, int borrowMark) {
    // A mark taken here does not cover objects pushed earlier as arguments; a caller that wants
    // those released passes a mark taken before pushing them.
    if (borrowMark < 0) borrowMark = LuaState::From(L)->BeginCall();
    // This is the function's own position: with the function at 1 and two arguments, 3 - 2 = 1,
    // and the insert moves the function up to 2. Being absolute, the index still holds after the
    // call.
    int handler = lua_gettop(L) - nargs;
    PushTraceback(L);
    lua_insert(L, handler);
    bool ok = CallWithHandler(L, handler, nargs, nresults, borrowMark);
    lua_remove(L, handler);
    return ok;
}

int LoadText(lua_State* L, std::string_view code, const char* chunkName) {
    // Lua's buffer loader does not skip a UTF-8 byte order mark, which would be a syntax error.
    if (code.size() >= 3 && code.compare(0, 3, "\xEF\xBB\xBF") == 0) code.remove_prefix(3);
    // Mode "t" accepts source text only and refuses precompiled chunks.
    return luaL_loadbufferx(L, code.data(), code.size(), chunkName, "t");
}

// Two coroutines of one state have different lua_State pointers, so the owning LuaState is
// compared instead.
bool SameState(lua_State* a, lua_State* b) { return a && b && LuaState::From(a) == LuaState::From(b); }

void PushScriptValue(lua_State* L, const BX::ScriptValue& v) { PushValue(L, v, 0); }

BX::ScriptValue ReadScriptValue(lua_State* L, int idx) {
    int budget = kMaxValues;
    BX::ScriptValue v = ReadValue(L, idx, 0, budget);
    if (budget < 0) engine::Log::Error("[Lua] a table too large or self-nested to read was cut short");
    return v;
}

void PushVector(lua_State* L, double x, double y) {
    lua_createtable(L, 0, 2);
    lua_pushnumber(L, x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, y);
    lua_setfield(L, -2, "y");
    SetVectorMetatable(L, kVector2);
}

void PushVector(lua_State* L, double x, double y, double z) {
    lua_createtable(L, 0, 3);
    lua_pushnumber(L, x);
    lua_setfield(L, -2, "x");
    lua_pushnumber(L, y);
    lua_setfield(L, -2, "y");
    lua_pushnumber(L, z);
    lua_setfield(L, -2, "z");
    SetVectorMetatable(L, kVector3);
}

// Accepts any table with numeric x and y, with or without a vector metatable, and gives z = 0 when
// it is missing. On false, x may already have been written.
bool ReadVector(lua_State* L, int idx, double& x, double& y, double& z) {
    if (lua_type(L, idx) != LUA_TTABLE) return false;
    idx = lua_absindex(L, idx);
    if (!RawNumberField(L, idx, "x", x) || !RawNumberField(L, idx, "y", y)) return false;
    if (!RawNumberField(L, idx, "z", z)) z = 0;
    return true;
}

}  // namespace lua

namespace lua {

// Finds a class by its full name or by its class table, compared by identity. On a miss out.cls is
// null, but a value of another type leaves out untouched.
bool Stack<ClassRef>::Get(lua_State* L, int idx, ClassRef& out) {
    idx = lua_absindex(L, idx);
    const int type = lua_type(L, idx);
    if (type != LUA_TSTRING && type != LUA_TTABLE) return false;
    size_t n = 0;
    const char* name = type == LUA_TSTRING ? lua_tolstring(L, idx, &n) : nullptr;
    const ClassInfo* found = nullptr;
    LuaState::From(L)->ForEachClass([&](const ClassInfo& c) {
        // After a match the remaining visits do nothing, so the first match stands.
        if (found || c.tableRef == LUA_NOREF) return;
        if (name) {
            if (c.name.size() == n && c.name.compare(0, n, name, n) == 0) found = &c;
            return;
        }
        lua_rawgeti(L, LUA_REGISTRYINDEX, c.tableRef);
        if (lua_rawequal(L, -1, idx)) found = &c;
        lua_pop(L, 1);
    });
    out.cls = found;
    return found != nullptr;
}

}  // namespace lua
