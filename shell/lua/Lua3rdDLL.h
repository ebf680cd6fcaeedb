#pragma once
// The native Lua modules of the program, registered as preloadable modules.
#include <lua.hpp>

#include <string>
#include <utility>
#include <vector>

class Lua3rdDLL {
public:
    // Module name and opening function, filled when first used, in this order:
    // "protobuf.c", "sproto.core", "lpeg", "cjson", "cjson.safe", "zlib", "socket.core".
    static const std::vector<std::pair<std::string, lua_CFunction>>& DLLRegFuncs();

    // When the list is not empty: stores each opener in package.preload under its name,
    // in the list's order, and empties the Lua stack.
    static void open(lua_State* L);
};
