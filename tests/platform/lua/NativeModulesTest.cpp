/*
 * Checks the C modules built into the Lua runtime, with a fresh LuaState in each test.
 * RegisterNativeModules puts loaders into package.preload, where Lua's require looks before it
 * searches for files. The tests go from the names in that table, through modules that do real work
 * in a script, to two names whose loaders raise an error when they are required.
 */
#include "platform/lua/NativeModules.h"

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/lua/LuaState.h"

namespace {

TEST(NativeModulesTest, ThePreloadTableHoldsExactlyTheSevenModulesInOrder) {
    std::vector<std::string> names;
    for (const auto& m : lua::NativeModules()) names.emplace_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"protobuf.c", "sproto.core", "lpeg", "cjson", "cjson.safe", "zlib",
                                               "socket.core"}));
    lua::LuaState s;
    // Counting the entries before registration shows that the seven found later come from
    // RegisterNativeModules alone.
    ASSERT_TRUE(s.DoString("before = {} for k in pairs(package.preload) do before[#before + 1] = k end"));
    EXPECT_EQ(s.GetTable("before").Length(), 0u);
    lua::RegisterNativeModules(s.L());
    // Registration has to leave the Lua stack balanced; a leftover value would shift the absolute
    // indexes of later C API calls.
    EXPECT_EQ(lua_gettop(s.L()), 0);
    ASSERT_TRUE(s.DoString("n = 0 for k, v in pairs(package.preload) do n = n + 1 end"));
    EXPECT_EQ(s.GetAs<int>("n"), 7);
    for (const auto& name : names) EXPECT_TRUE(s.GetTable("package.preload").GetFunction(name)) << name;
}

TEST(NativeModulesTest, TheLinkedModulesWorkWithoutAnyFile) {
    lua::LuaState s;
    lua::RegisterNativeModules(s.L());
    ASSERT_TRUE(s.DoString(R"(
        local lpeg = require 'lpeg'
        assert(lpeg.match(lpeg.C(lpeg.R('az')^1), 'abc1') == 'abc')
        local cjson = require 'cjson'
        assert(cjson.decode(cjson.encode({ a = 1 })).a == 1)
        local safe = require 'cjson.safe'
        local v, err = safe.decode('{bad')
        assert(v == nil and err)
        local zlib = require 'zlib'
        local packed = zlib.deflate()(string.rep('x', 1000), 'finish')
        assert(zlib.inflate()(packed) == string.rep('x', 1000))
        local socket = require 'socket.core'
        assert(type(socket.gettime()) == 'number')
        done = true
    )"));
    EXPECT_EQ(s.GetAs<bool>("done"), true);
}

TEST(NativeModulesTest, ModulesWithoutAnImplementationSaySo) {
    lua::LuaState s;
    lua::RegisterNativeModules(s.L());
    for (const char* name : {"sproto.core", "protobuf.c"}) {
        SCOPED_TRACE(name);
        s.Set("name", std::string(name));
        ASSERT_TRUE(s.DoString("ok, err = pcall(require, name)"));
        EXPECT_EQ(s.GetAs<bool>("ok"), false);
        // value_or turns a missing message into an empty string, so the search gives npos and the
        // check fails without reading an empty optional.
        EXPECT_NE(s.GetAs<std::string>("err").value_or("").find(std::string("module '") + name +
                                                                "' is not available in this build"),
                  std::string::npos);
    }
}

}  // namespace
