/*
 * Ties a component to a Lua instance and a script. CreateClassInstance runs MakeInstance in a
 * protected call, so Lua errors come back as a status to be logged, and keeps the resulting table
 * in m_cLuaTableOpt until DestroyClassInstance releases it. DoFile runs a script by name in the
 * main Lua state and then drops cached message functions. The code that uses the Lua stack
 * directly puts it back to its starting height on every way out.
 */
#include "shell/components/BxLuaBehaviourBase.h"

#include <string>

#include "foundation/debug/Debug.h"

// The size is fixed by kMessageCount: a name too few still compiles and leaves a null pointer at
// the end, while one too many does not compile.
const std::array<const char*, BxLuaBehaviourBase::kMessageCount> BxLuaBehaviourBase::kMethodNames = {
    "Awake",
    "LateUpdate",
    "FixedUpdate",
    "OnAnimatorIK",
    "OnAnimatorMove",
    "OnApplicationFocus",
    "OnApplicationPause",
    "OnApplicationQuit",
    "OnBecameInvisible",
    "OnBecameVisible",
    "OnCollisionEnter",
    "OnCollisionEnter2D",
    "OnCollisionExit",
    "OnCollisionExit2D",
    "OnCollisionStay",
    "OnCollisionStay2D",
    "OnControllerColliderHit",
    "OnDestroy",
    "OnDisable",
    "OnEnable",
    "OnJointBreak",
    "OnParticleCollision",
    "OnTransformChildrenChanged",
    "OnTransformParentChanged",
    "OnTriggerEnter",
    "OnTriggerEnter2D",
    "OnTriggerExit",
    "OnTriggerExit2D",
    "OnTriggerStay",
    "OnTriggerStay2D",
    "Start",
    "Update",
};

namespace {

struct NameArg {
    std::string_view name;
};

// In a protected call: resolves the class from the globals and makes its instance.
// Leaves the instance, or nil when the class, its maker or the instance is missing;
// raises for a wrong kind (and passes on what the maker raises). No native object with
// a destructor lives in this frame, since errors leave it by longjmp.
int MakeInstance(lua_State* L) {
    std::string_view name = static_cast<const NameArg*>(lua_touserdata(L, 1))->name;
    lua_settop(L, 0);
    lua_pushglobaltable(L);
    // Walks a dotted name one table at a time, keeping only the latest value on the stack. For
    // "Game.Panel" it reads "Game" from the globals, drops the globals, cuts the name to "Panel",
    // reads that from Game and stops, as no dot is left. A nil on the way ends the walk with nil.
    for (;;) {
        size_t dot = name.find('.');
        std::string_view seg = name.substr(0, dot);
        lua_pushlstring(L, seg.data(), seg.size());
        lua_gettable(L, -2);
        lua_remove(L, -2);
        if (lua_isnil(L, -1)) return 1;
        if (dot == std::string_view::npos) break;
        name.remove_prefix(dot + 1);
    }
    if (!lua_istable(L, -1)) return luaL_error(L, "the class is a %s, not a table", luaL_typename(L, -1));
    // "Instance" is preferred and "new" is tried only when it is nil. An "Instance" of another
    // wrong kind raises an error and does not fall back.
    const char* maker = "Instance";
    lua_getfield(L, -1, maker);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        maker = "new";
        lua_getfield(L, -1, maker);
        if (lua_isnil(L, -1)) return 1;
    }
    if (!lua_isfunction(L, -1))
        return luaL_error(L, "the class's '%s' is a %s, not a function", maker, luaL_typename(L, -1));
    // The maker is called without arguments, so it gets no self.
    lua_call(L, 0, 1);
    if (!lua_isnil(L, -1) && !lua_istable(L, -1))
        return luaL_error(L, "the class's '%s' gave a %s, not a table", maker, luaL_typename(L, -1));
    return 1;
}

}  // namespace

// False means no instance, and an instance held from before is then left in place. Only a Lua
// error is logged; an empty name, no Lua state or a nil result fails quietly.
bool BxLuaBehaviourBase::CreateClassInstance(std::string_view className) {
    if (className.empty()) return false;
    lua::LuaState* main = lua::LuaState::Main();
    if (!main) return false;
    lua_State* L = main->L();
    int base = lua_gettop(L);
    int mark = main->BeginCall();
    lua_pushcfunction(L, MakeInstance);
    // Passed by address as light userdata, which is valid because arg outlives the protected call.
    // The name itself is not copied.
    NameArg arg{className};
    lua_pushlightuserdata(L, &arg);
    int status = lua_pcall(L, 1, 1, 0);
    main->EndCall(mark);
    if (status != LUA_OK) {
        const char* msg = lua_tostring(L, -1);
        // Copied before the stack is reset, since Lua may free the string once it is popped. The
        // pointer is null for an error value that is not a string or number.
        std::string line = msg ? msg : "(error without a message)";
        lua_settop(L, base);
        line += "\nClassName: ";
        line += className;
        BX::Debug::LogError(line);
        return false;
    }
    if (!lua_istable(L, -1)) {
        lua_settop(L, base);
        return false;
    }
    // The table is wrapped while it is still on the stack; the reset comes after.
    m_cLuaTableOpt = std::make_unique<BxLuaTable>(lua::LuaTable(L, -1));
    lua_settop(L, base);
    return true;
}

// Does nothing when no instance is held, so it can be called again.
void BxLuaBehaviourBase::DestroyClassInstance() {
    if (!m_cLuaTableOpt) return;
    m_cLuaTableOpt->Release();
    m_cLuaTableOpt.reset();
}

bool BxLuaBehaviourBase::DoFile(std::string_view file) {
    if (file.empty()) return false;
    lua::LuaState* main = lua::LuaState::Main();
    if (!main) {
        BX::Debug::LogErrorFormat("[BxLuaComponent] cannot run '{0}': no Lua state", file);
        return false;
    }
    auto bytes = main->LoadModuleBytes(file);
    if (!bytes) {
        BX::Debug::LogErrorFormat("[BxLuaComponent] cannot run '{0}': no such script", file);
        return false;
    }
    // By Lua's convention a leading "@" marks the chunk name as a file name, so error messages
    // show the script's name.
    std::string chunk = "@";  // built by appending: GCC 12 sees a false overlap in "@" + text
    chunk.append(file);
    if (!main->DoString(*bytes, chunk)) return false;
    // Reached only after the script has run without failure, so a failed load or run leaves the
    // cached functions as they were.
    for (Message m : {AWAKE, LATE_UPDATE, FIXED_UPDATE, ON_DESTROY, ON_DISABLE, ON_ENABLE, START, UPDATE,
                      ON_COLLISION_ENTER, ON_COLLISION_ENTER_2D, ON_COLLISION_EXIT, ON_COLLISION_EXIT_2D,
                      ON_TRIGGER_ENTER, ON_TRIGGER_ENTER_2D, ON_TRIGGER_EXIT, ON_TRIGGER_EXIT_2D})
        m_cMessageFuncs[m].Reset();
    return true;
}
