/*
 * Keeps a fixed table of module names and openers and copies it into package.preload, where
 * require looks before it searches for files. Registering runs no opener; one runs when a script
 * first requires its name.
 */
#include "platform/lua/NativeModules.h"

// The openers of the Debian packages lua-lpeg, lua-cjson, lua-zlib and lua-socket.
extern "C" {
int luaopen_lpeg(lua_State* L);
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
int luaopen_zlib(lua_State* L);
int luaopen_socket_core(lua_State* L);
}

namespace lua {
namespace {

int OpenProtobuf(lua_State* L) { return luaL_error(L, "module 'protobuf.c' is not available in this build"); }
int OpenSproto(lua_State* L) { return luaL_error(L, "module 'sproto.core' is not available in this build"); }

const NativeModule kModules[] = {
    {"protobuf.c", OpenProtobuf},       {"sproto.core", OpenSproto}, {"lpeg", luaopen_lpeg},
    {"cjson", luaopen_cjson},           {"cjson.safe", luaopen_cjson_safe},
    {"zlib", luaopen_zlib},             {"socket.core", luaopen_socket_core},
};

}  // namespace

std::span<const NativeModule> NativeModules() { return kModules; }

void RegisterNativeModules(lua_State* L, std::span<const NativeModule> modules) {
    if (modules.empty()) return;
    int top = lua_gettop(L);
    // Reading the preload table from the registry works even if a script has replaced the global
    // package. The final settop drops whatever was pushed, table or not.
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
    if (lua_istable(L, -1)) {
        for (const NativeModule& m : modules) {
            lua_pushcfunction(L, m.open);
            lua_setfield(L, -2, m.name);
        }
    }
    lua_settop(L, top);
}

}  // namespace lua
