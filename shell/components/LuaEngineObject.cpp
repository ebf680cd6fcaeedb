/*
 * Moves engine objects between C++ and Lua by handle slot and generation instead of raw pointer,
 * so reading a value back looks the object up afresh.
 */
#include "shell/components/LuaEngineObject.h"

#include <typeinfo>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace lua {

void PushAnyEngineObject(lua_State* L, engine::Object* object) {
    if (!object || !engine::detail::LookupObject(object->HandleSlot(), object->HandleGeneration())) {
        lua_pushnil(L);
        return;
    }
    const ClassInfo* cls = FindClass(L, typeid(*object));
    if (!cls && dynamic_cast<engine::Component*>(object)) cls = FindClass(L, typeid(engine::Component));
    if (!cls) {
        engine::Log::Error(std::string("[Lua] no class registered for an engine object of type ") + typeid(*object).name());
        lua_pushnil(L);
        return;
    }
    PushEngineObject(L, cls, object->HandleSlot(), object->HandleGeneration());
}

// Nil, a missing argument and a handle whose object is gone all succeed with a null object, so
// callers must test for null; false means a value of another kind.
bool Stack<LuaEngineObject>::Get(lua_State* L, int idx, LuaEngineObject& out) {
    if (lua_isnoneornil(L, idx)) {
        out.object = nullptr;
        return true;
    }
    Box* box = ToBox(L, idx);
    if (!box || box->kind != BoxKind::Engine) return false;
    out.object = engine::detail::LookupObject(box->slot, box->generation);
    return true;
}

}  // namespace lua
