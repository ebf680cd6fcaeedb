#pragma once
// Marshalling between native values and the Lua stack: lua::Stack<T>.
//
//   Push(L, value)        pushes one Lua value
//   Get(L, idx, out)      converts the value at idx; false when it has the wrong kind
//                         (never raises a Lua error, never throws)
//
// Kinds: nil (std::nullopt, nullptr); booleans; Lua integers for integral types and
// enums (a float with an integral value is accepted, strings are not); Lua numbers for
// floating types; strings as bytes (zero bytes kept); std::vector<T> as a sequence
// table; engine vectors as tables {x=, y=[, z=]} carrying the "Vector2"/"Vector3"
// metatable (reading accepts any table with numeric x and y; a missing z reads as 0);
// registered classes as userdata (see LuaObject.h); engine::Handle<T> as the object's
// userdata; functions and tables as handles.
#include <lua.hpp>

#include <cstdint>
#include <limits>
#include <new>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"
#include "platform/lua/LuaObject.h"
#include "platform/lua/LuaRef.h"
#include "platform/script/ScriptFunction.h"

namespace lua {

// Runs the function below nargs arguments under the traceback handler; leaves nresults
// results on success. On failure logs the error with its traceback, leaves nothing and
// returns false. Plain native objects pushed since borrowMark (LuaState::BeginCall, taken
// before the arguments were pushed; -1 for "now") are released when it returns.
bool ProtectedCall(lua_State* L, int nargs, int nresults, int borrowMark = -1);
// The same with the traceback handler already pushed (PushTraceback) at index handler
// (absolute, or relative to the top as the call starts: -(nargs + 2) when the function
// was pushed right after it), the function above it; the handler stays on the stack.
// The message handler: the error text (or its __tostring) with a traceback.
int TracebackHandler(lua_State* L);
inline void PushTraceback(lua_State* L) { lua_pushcfunction(L, TracebackHandler); }
bool CallWithHandler(lua_State* L, int handler, int nargs, int nresults, int borrowMark);
// Logs the error message on top ("[Lua] " + message with its traceback) and pops it:
// what CallWithHandler does after a failed call.
void ReportCallError(lua_State* L);

// Compiles a chunk in text mode only (binary chunks are refused); a leading UTF-8
// byte-order mark is skipped. Pushes the function or the error message; returns the
// lua_load status.
int LoadText(lua_State* L, std::string_view code, const char* chunkName);

// ScriptValue <-> Lua. A table reads as an array of its sequence part (nested to a
// limited depth); a vector reads as the array of its components; a function reads
// as nil; a userdata reads as a NativeObject of its class.
void PushScriptValue(lua_State* L, const BX::ScriptValue& v);
BX::ScriptValue ReadScriptValue(lua_State* L, int idx);
// PushScriptValue with the scalar kinds inline (calls pass numbers and booleans the most).
inline void PushScriptValueInline(lua_State* L, const BX::ScriptValue& v) {
    switch (v.v.index()) {
        case 0: lua_pushnil(L); return;
        case 1: lua_pushboolean(L, *v.AsBool()); return;
        case 2: lua_pushinteger(L, static_cast<lua_Integer>(*v.AsInt())); return;
        case 3: lua_pushnumber(L, *v.AsNumber()); return;
        default: PushScriptValue(L, v); return;
    }
}

void PushVector(lua_State* L, double x, double y);
void PushVector(lua_State* L, double x, double y, double z);
// Reads a table with numeric x and y (z optional, 0 when absent).
bool ReadVector(lua_State* L, int idx, double& x, double& y, double& z);

template <class T, class Enable = void>
struct Stack;

// The general case, registered classes by value: pushed as an owned copy, read as a
// copy of the object. Every other kind above is a specialisation.
template <class T, class Enable>
struct Stack {
    static_assert(std::is_class_v<T>, "lua::Stack has no conversion for this type");
    static constexpr const char* kName = "object";
    static constexpr bool kByValue = true;
    static void Push(lua_State* L, const T& v) {
        const ClassInfo* cls = FindClass(L, typeid(T));
        if (!cls || !cls->destroy) {
            lua_pushnil(L);
            return;
        }
        void* mem = NewOwned(L, cls, sizeof(T), alignof(T));
        T* obj = new (mem) T(v);
        CommitOwned(L, -1, obj);
    }
    static bool Get(lua_State* L, int idx, T& out) {
        ObjectError err;
        void* p = ToObject(L, idx, FindClass(L, typeid(T)), &err);
        if (!p) return false;
        out = *static_cast<T*>(p);
        return true;
    }
};


template <>
struct Stack<bool> {
    static constexpr const char* kName = "boolean";
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static bool Get(lua_State* L, int idx, bool& out) {
        if (!lua_isboolean(L, idx)) return false;
        out = lua_toboolean(L, idx) != 0;
        return true;
    }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr const char* kName = "integer";
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
    static bool Get(lua_State* L, int idx, T& out) {
        if (lua_type(L, idx) != LUA_TNUMBER) return false;
        int isnum = 0;
        lua_Integer i = lua_tointegerx(L, idx, &isnum);
        if (!isnum) return false;
        if constexpr (sizeof(T) < sizeof(lua_Integer) || std::is_unsigned_v<T>) {
            if constexpr (std::is_unsigned_v<T>) {
                if (i < 0) return false;
                if constexpr (sizeof(T) < sizeof(lua_Integer))
                    if (static_cast<uint64_t>(i) > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
            } else {
                if (i < static_cast<lua_Integer>(std::numeric_limits<T>::min()) ||
                    i > static_cast<lua_Integer>(std::numeric_limits<T>::max()))
                    return false;
            }
        }
        out = static_cast<T>(i);
        return true;
    }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr const char* kName = "number";
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static bool Get(lua_State* L, int idx, T& out) {
        if (lua_type(L, idx) != LUA_TNUMBER) return false;
        out = static_cast<T>(lua_tonumber(L, idx));
        return true;
    }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static constexpr const char* kName = "integer";
    static void Push(lua_State* L, T v) { Stack<U>::Push(L, static_cast<U>(v)); }
    static bool Get(lua_State* L, int idx, T& out) {
        U u{};
        if (!Stack<U>::Get(L, idx, u)) return false;
        out = static_cast<T>(u);
        return true;
    }
};

template <>
struct Stack<std::string_view> {
    static constexpr const char* kName = "string";
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    // The view points into the Lua string: valid while the value stays on the stack.
    static bool Get(lua_State* L, int idx, std::string_view& out) {
        if (lua_type(L, idx) != LUA_TSTRING) return false;
        size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        out = std::string_view(s, n);
        return true;
    }
};

template <>
struct Stack<std::string> {
    static constexpr const char* kName = "string";
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static bool Get(lua_State* L, int idx, std::string& out) {
        std::string_view v;
        if (!Stack<std::string_view>::Get(L, idx, v)) return false;
        out.assign(v.data(), v.size());
        return true;
    }
};

template <>
struct Stack<const char*> {
    static constexpr const char* kName = "string";
    static void Push(lua_State* L, const char* v) {
        if (v)
            lua_pushstring(L, v);
        else
            lua_pushnil(L);
    }
    static bool Get(lua_State* L, int idx, const char*& out) {
        if (lua_type(L, idx) != LUA_TSTRING) return false;
        out = lua_tostring(L, idx);
        return true;
    }
};

// A string literal passed through a deduced `const A&` decays to char*: pushed as text.
// Reading gives no mutable pointer into a Lua string, so it always fails.
template <>
struct Stack<char*> {
    static constexpr const char* kName = "string";
    static void Push(lua_State* L, const char* v) { Stack<const char*>::Push(L, v); }
    static bool Get(lua_State*, int, char*&) { return false; }
};

template <>
struct Stack<std::nullptr_t> {
    static constexpr const char* kName = "nil";
    static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
    static bool Get(lua_State* L, int idx, std::nullptr_t&) { return lua_isnil(L, idx); }
};

template <>
struct Stack<BX::ScriptValue> {
    static constexpr const char* kName = "value";
    static void Push(lua_State* L, const BX::ScriptValue& v) { PushScriptValue(L, v); }
    static bool Get(lua_State* L, int idx, BX::ScriptValue& out) {
        out = ReadScriptValue(L, idx);
        return true;
    }
};

template <>
struct Stack<engine::Vector2> {
    static constexpr const char* kName = "Vector2";
    static void Push(lua_State* L, const engine::Vector2& v) { PushVector(L, v.x, v.y); }
    static bool Get(lua_State* L, int idx, engine::Vector2& out) {
        double x, y, z;
        if (!ReadVector(L, idx, x, y, z)) return false;
        out = engine::Vector2(static_cast<float>(x), static_cast<float>(y));
        return true;
    }
};

template <>
struct Stack<engine::Vector3> {
    static constexpr const char* kName = "Vector3";
    static void Push(lua_State* L, const engine::Vector3& v) { PushVector(L, v.x, v.y, v.z); }
    static bool Get(lua_State* L, int idx, engine::Vector3& out) {
        double x, y, z;
        if (!ReadVector(L, idx, x, y, z)) return false;
        out = engine::Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        return true;
    }
};

template <class T>
struct Stack<std::optional<T>> {
    static constexpr const char* kName = Stack<T>::kName;
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v)
            Stack<T>::Push(L, *v);
        else
            lua_pushnil(L);
    }
    static bool Get(lua_State* L, int idx, std::optional<T>& out) {
        if (lua_isnoneornil(L, idx)) {
            out.reset();
            return true;
        }
        T v{};
        if (!Stack<T>::Get(L, idx, v)) return false;
        out = std::move(v);
        return true;
    }
};

template <class T>
struct Stack<std::vector<T>> {
    static constexpr const char* kName = "table";
    static void Push(lua_State* L, const std::vector<T>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        for (size_t i = 0; i < v.size(); ++i) {
            Stack<T>::Push(L, v[i]);
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
    }
    static bool Get(lua_State* L, int idx, std::vector<T>& out) {
        if (lua_type(L, idx) != LUA_TTABLE) return false;
        idx = lua_absindex(L, idx);
        size_t n = lua_rawlen(L, idx);
        out.clear();
        out.reserve(n);
        if (!lua_checkstack(L, 2)) return false;
        for (size_t i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, static_cast<lua_Integer>(i));
            T v{};
            bool ok = Stack<T>::Get(L, -1, v);
            lua_pop(L, 1);
            if (!ok) return false;
            out.push_back(std::move(v));
        }
        return true;
    }
};

// Whether two threads belong to one state (a coroutine and its main thread do).
bool SameState(lua_State* a, lua_State* b);

template <class R>
struct RefStack {
    // A handle goes only into its own state: a reference number means nothing in another.
    static void Push(lua_State* L, const R& v) {
        if (v.IsValid() && SameState(v.state(), L))
            v.Push(L);
        else
            lua_pushnil(L);
    }
};

template <>
struct Stack<LuaTable> : RefStack<LuaTable> {
    static constexpr const char* kName = "table";
    static bool Get(lua_State* L, int idx, LuaTable& out) {
        if (lua_isnoneornil(L, idx)) {
            out = LuaTable();
            return true;
        }
        if (lua_type(L, idx) != LUA_TTABLE) return false;
        out = LuaTable(L, idx);
        return true;
    }
};

// Any value, held as a reference (nil reads as an empty handle and pushes as nil).
template <>
struct Stack<LuaRef> : RefStack<LuaRef> {
    static constexpr const char* kName = "value";
    static bool Get(lua_State* L, int idx, LuaRef& out) {
        if (lua_isnoneornil(L, idx))
            out = LuaRef();
        else
            out = LuaRef(L, idx);
        return true;
    }
};

template <>
struct Stack<LuaFunction> : RefStack<LuaFunction> {
    static constexpr const char* kName = "function";
    static bool Get(lua_State* L, int idx, LuaFunction& out) {
        if (lua_isnoneornil(L, idx)) {
            out = LuaFunction();
            return true;
        }
        if (lua_type(L, idx) != LUA_TFUNCTION) return false;
        out = LuaFunction(L, idx);
        return true;
    }
};

template <>
struct Stack<BX::ScriptFunctionRef> {
    static constexpr const char* kName = "function";
    static void Push(lua_State* L, const BX::ScriptFunctionRef& v) {
        auto* f = dynamic_cast<LuaFunction*>(v.get());
        if (f && f->state() && SameState(f->state(), L))
            f->Push(L);
        else
            lua_pushnil(L);
    }
    static bool Get(lua_State* L, int idx, BX::ScriptFunctionRef& out) {
        if (lua_isnoneornil(L, idx)) {
            out.reset();
            return true;
        }
        if (lua_type(L, idx) != LUA_TFUNCTION) return false;
        out = std::make_shared<LuaFunction>(L, idx);
        return true;
    }
};

// Registered classes by pointer. Engine objects go by handle; others by address.
template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> {
    using C = std::remove_cv_t<T>;
    static constexpr const char* kName = "object";
    static void Push(lua_State* L, T* p) {
        if (!p) {
            lua_pushnil(L);
            return;
        }
        C* q = const_cast<C*>(p);
        if constexpr (std::is_polymorphic_v<C>) {
            const ClassInfo* cls = FindClass(L, typeid(*q));
            if (!cls || !cls->IsA(FindClass(L, typeid(C))))
                PushAs(L, FindClass(L, typeid(C)), q);
            else
                PushDynamic(L, cls, q);
        } else {
            PushAs(L, FindClass(L, typeid(C)), q);
        }
    }
    static bool Get(lua_State* L, int idx, T*& out) {
        if (lua_isnoneornil(L, idx)) {
            out = nullptr;
            return true;
        }
        ObjectError err;
        void* p = ToObject(L, idx, FindClass(L, typeid(C)), &err);
        if (!p) return false;
        out = static_cast<C*>(p);
        return true;
    }

private:
    static void PushAs(lua_State* L, const ClassInfo* cls, C* q) {
        if constexpr (std::is_base_of_v<engine::Object, C>) {
            const engine::Object* o = q;
            PushEngineObject(L, cls, o->HandleSlot(), o->HandleGeneration());
        } else {
            PushPointer(L, cls, q);
        }
    }
    static void PushDynamic(lua_State* L, const ClassInfo* cls, C* q) {
        if constexpr (std::is_base_of_v<engine::Object, C>) {
            const engine::Object* o = q;
            PushEngineObject(L, cls, o->HandleSlot(), o->HandleGeneration());
        } else {
            PushPointer(L, cls, dynamic_cast<void*>(q));
        }
    }
};

template <class T>
struct Stack<engine::Handle<T>> {
    static constexpr const char* kName = "object";
    static void Push(lua_State* L, const engine::Handle<T>& h) { Stack<T*>::Push(L, h.Get()); }
    static bool Get(lua_State* L, int idx, engine::Handle<T>& out) {
        T* p = nullptr;
        if (!Stack<T*>::Get(L, idx, p)) {
            // A destroyed object reads as a null handle, not as a wrong kind; a live object
            // of another class is a wrong kind.
            Box* box = ToBox(L, idx);
            if (!box || box->kind != BoxKind::Engine || BoxObject(*box)) return false;
            out = engine::Handle<T>();
            return true;
        }
        out = engine::Handle<T>(p);
        return true;
    }
};

// A registered class as an argument: its class table, or its full name as a string
// ("Engine.UI.Text"). Scripts name a component type this way (GetComponent(cls)).
struct ClassRef {
    const ClassInfo* cls = nullptr;
};
template <>
struct Stack<ClassRef> {
    static constexpr const char* kName = "class";
    static bool Get(lua_State* L, int idx, ClassRef& out);
};

// Engine objects held by shared owners (assets): pushed as the object's weak userdata,
// which also keeps one owner reference while it lives, so an asset a script holds stays
// loaded; read back as a shared owner. An object whose userdata keeps no owner (it
// reached the script by address) reads as a wrong kind: nothing may own it from here.
template <class T>
struct Stack<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<engine::Object, T>>> {
    static constexpr const char* kName = "object";
    static void Push(lua_State* L, const std::shared_ptr<T>& p) {
        Stack<T*>::Push(L, p.get());
        if (p && lua_type(L, -1) == LUA_TUSERDATA)
            KeepOwner(L, -1, std::const_pointer_cast<engine::Object>(std::shared_ptr<const engine::Object>(p)));
    }
    static bool Get(lua_State* L, int idx, std::shared_ptr<T>& out) {
        using C = std::remove_cv_t<T>;
        C* raw = nullptr;
        if (!Stack<C*>::Get(L, idx, raw)) return false;
        if (!raw) {
            out.reset();
            return true;
        }
        std::shared_ptr<engine::Object> owner = OwnerOf(L, idx);
        if (!owner) return false;
        out = std::shared_ptr<T>(owner, raw);
        return true;
    }
};

}  // namespace lua

// Template members of the handles (LuaRef.h), defined here because they need Stack.

namespace lua {

template <class T>
std::optional<T> LuaTable::GetAs(std::string_view key) const {
    lua_State* L = state();
    if (!L || !PushField(key)) return std::nullopt;
    T out{};
    bool ok = Stack<T>::Get(L, -1, out);
    lua_pop(L, 1);
    if (!ok) return std::nullopt;
    return out;
}

template <class T>
bool LuaTable::Set(std::string_view key, const T& value) const {
    lua_State* L = state();
    if (!L) return false;
    Stack<T>::Push(L, value);
    return SetFieldFromTop(key);
}

template <class... A>
bool LuaFunction::Invoke(const A&... args) const {
    if constexpr (sizeof...(A) == 0) {
        return InvokeNoArgs();
    } else {
        constexpr int kArgs = static_cast<int>(sizeof...(A));
        lua_State* L;
        int mark;
        if (!PrepareCall(kArgs, L, mark)) return false;
        (Stack<std::decay_t<const A>>::Push(L, args), ...);
        bool ok = CallWithHandler(L, -(kArgs + 2), kArgs, 0, mark);
        lua_pop(L, 1);  // the handler
        return ok;
    }
}

template <class R, class... A>
std::optional<R> LuaFunction::InvokeR(const A&... args) const {
    constexpr int kArgs = static_cast<int>(sizeof...(A));
    lua_State* L;
    int mark;
    if (!PrepareCall(kArgs, L, mark)) return std::nullopt;
    (Stack<std::decay_t<const A>>::Push(L, args), ...);
    if (!CallWithHandler(L, -(kArgs + 2), kArgs, 1, mark)) {
        lua_pop(L, 1);
        return std::nullopt;
    }
    std::optional<R> out;
    R value{};
    if (Stack<R>::Get(L, -1, value)) out = std::move(value);
    lua_pop(L, 2);  // the result and the handler
    return out;
}

}  // namespace lua
