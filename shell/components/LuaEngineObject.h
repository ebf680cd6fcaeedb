#pragma once
// An engine object of any class, pushed to Lua as the registered class of its dynamic
// type (a weak-handle userdata), so one slot can carry a scene object, a transform or any
// component. An unregistered class falls back to the registered engine base it derives
// from; with none, nil is pushed and the miss is logged.
#include <lua.hpp>

#include "platform/engine/Handle.h"
#include "platform/lua/LuaStack.h"

struct LuaEngineObject {
    engine::Object* object = nullptr;
};

namespace lua {
void PushAnyEngineObject(lua_State* L, engine::Object* object);

template <>
struct Stack<LuaEngineObject> {
    static constexpr const char* kName = "object";
    static void Push(lua_State* L, const LuaEngineObject& v) { PushAnyEngineObject(L, v.object); }
    static bool Get(lua_State* L, int idx, LuaEngineObject& out);
};
}  // namespace lua
