#pragma once
// The native Lua modules linked into the program, registered as preloadable modules so
// that `require` opens them without any file.
#include <lua.hpp>

#include <span>

namespace lua {

struct NativeModule {
    const char* name;
    lua_CFunction open;
};

// In registration order: "protobuf.c", "sproto.core", "lpeg", "cjson", "cjson.safe",
// "zlib", "socket.core". The first two have no implementation in this build: opening
// them raises "module '<name>' is not available in this build".
std::span<const NativeModule> NativeModules();

// Stores each opener in package.preload under its name, in order. The stack is left as
// it was.
void RegisterNativeModules(lua_State* L, std::span<const NativeModule> modules = NativeModules());

}  // namespace lua
