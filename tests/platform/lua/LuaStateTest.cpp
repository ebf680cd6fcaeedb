/*
 * Checks a Lua state as its host sees it: which state is the main one, how modules are found,
 * which chunks may load, how dotted paths are read and written, and how long handles last. Most
 * module tests put a MapLoader behind require, which serves sources from memory and notes each
 * name it is asked for. Scripts leave their results in globals, which the test then reads with
 * GetAs. Where a failure is expected, a log capture shows whether it was reported or stayed within
 * the script.
 */
#include "platform/lua/LuaState.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/engine/Log.h"

namespace {

using lua::LuaState;

// Serves modules from a map. The loader from Fn keeps a pointer to this object, so the object must
// stay in place while a state may still ask it.
struct MapLoader {
    // The transparent comparison lets find take a string_view without building a string first.
    std::map<std::string, std::string, std::less<>> files;
    std::vector<std::string> asked;
    lua::Loader Fn() {
        return [this](std::string_view name) -> std::optional<std::string> {
            // Noted before the lookup, so names that are not found are recorded too.
            asked.emplace_back(name);
            auto it = files.find(name);
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
    }
};

TEST(LuaStateTest, FirstStateIsMainWhileItLives) {
    EXPECT_FALSE(LuaState::MainExists());
    {
        LuaState first;
        LuaState second;
        EXPECT_EQ(LuaState::Main(), &first);
        // From leads back to the state that owns the Lua pointer, which need not be the main one.
        EXPECT_EQ(LuaState::From(second.L()), &second);
    }
    EXPECT_FALSE(LuaState::MainExists());
}

TEST(LuaStateTest, SearchersArePreloadThenTheScriptLoader) {
    LuaState s;
    MapLoader loader;
    loader.files["m"] = "return 'from loader'";
    s.AddLoader(loader.Fn());
    // Both searchers know m. The preload entry must win, and the empty list of asked names shows
    // that the loader was not even tried.
    ASSERT_TRUE(s.DoString(R"(
        assert(#package.searchers == 2)
        package.preload.m = function() return 'from preload' end
        result = require 'm'
    )"));
    EXPECT_EQ(s.GetAs<std::string>("result"), "from preload");
    EXPECT_TRUE(loader.asked.empty());
}

TEST(LuaStateTest, RequireAsksTheLoaderOnceWithTheModuleName) {
    LuaState s;
    MapLoader loader;
    // The module counts its own runs and returns the name it receives as its first argument. Two
    // requires must leave count at 1, since the second is served from the loaded modules.
    loader.files["a.b"] = "count = (count or 0) + 1; return { name = ... }";
    s.AddLoader(loader.Fn());
    ASSERT_TRUE(s.DoString("x = require 'a.b'; y = require 'a.b'"));
    EXPECT_EQ(loader.asked, std::vector<std::string>{"a.b"});
    EXPECT_EQ(s.GetAs<int>("count"), 1);
    EXPECT_EQ(s.GetAs<std::string>("x.name"), "a.b");
    EXPECT_TRUE(s.RunModule("a.b"));
}

TEST(LuaStateTest, LoadersAreAskedInOrderAndTheFirstWithTheModuleWins) {
    LuaState s;
    MapLoader first, second;
    // m exists only in the second loader, so a miss in the first must lead on. n exists in both,
    // and the first one's answer counts.
    second.files["m"] = "return 2";
    first.files["n"] = "return 1";
    second.files["n"] = "return 2";
    s.AddLoader(first.Fn());
    s.AddLoader(second.Fn());
    ASSERT_TRUE(s.DoString("m = require 'm'; n = require 'n'"));
    EXPECT_EQ(s.GetAs<int>("m"), 2);
    EXPECT_EQ(s.GetAs<int>("n"), 1);
}

TEST(LuaStateTest, AnAbsentModuleFailsInTheScript) {
    LuaState s;
    engine::LogCapture cap;
    MapLoader loader;
    s.AddLoader(loader.Fn());
    // The script catches this error itself, so nothing may be logged. The single error counted
    // below belongs to RunModule, which has no script to catch for it.
    ASSERT_TRUE(s.DoString("ok, err = pcall(require, 'nope.mod')"));
    EXPECT_EQ(s.GetAs<bool>("ok"), false);
    EXPECT_NE(s.GetAs<std::string>("err").value_or("").find("module 'nope.mod' not found"), std::string::npos);
    EXPECT_FALSE(s.RunModule("nope.mod"));
    ASSERT_EQ(cap.Errors().size(), 1u);
    EXPECT_NE(cap.Errors()[0].find("module 'nope.mod' not found"), std::string::npos);
}

TEST(LuaStateTest, AThrowingLoaderIsLoggedAndCountsAsMissing) {
    LuaState s;
    engine::LogCapture cap;
    // The exception has to be caught before it reaches Lua's own frames. The script then sees an
    // ordinary missing module.
    s.AddLoader([](std::string_view) -> std::optional<std::string> { throw std::runtime_error("disk on fire"); });
    ASSERT_TRUE(s.DoString("ok = pcall(require, 'x')"));
    EXPECT_EQ(s.GetAs<bool>("ok"), false);
    EXPECT_TRUE(cap.ContainsFragment("disk on fire"));
}

// Makes a real binary chunk in a state of its own, so the state under test has no part in it.
// EXPECT is used because gtest's ASSERT macros work only in functions returning void.
std::string Bytecode() {
    LuaState s;
    EXPECT_TRUE(s.DoString("code = string.dump(function() return 42 end)"));
    return s.GetAs<std::string>("code").value_or("");
}

TEST(LuaStateTest, BytecodeIsRefusedOnEveryRoad) {
    std::string code = Bytecode();
    ASSERT_FALSE(code.empty());
    LuaState s;
    engine::LogCapture cap;
    MapLoader loader;
    loader.files["bin"] = code;
    s.AddLoader(loader.Fn());
    s.Set("code", code);

    EXPECT_FALSE(s.DoString(code));
    // Covers require and then load with its default mode, with 'b' and with 'bt': asking for
    // binary explicitly must not help. load reports by returning nil and a message, while require
    // raises, hence the pcall.
    ASSERT_TRUE(s.DoString(R"(
        ok1, err1 = pcall(require, 'bin')
        f2, err2 = load(code)
        f3, err3 = load(code, 'x', 'b')
        f4, err4 = load(code, 'x', 'bt', {})
    )"));
    EXPECT_EQ(s.GetAs<bool>("ok1"), false);
    for (const char* name : {"err1", "err2", "err3", "err4"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(s.GetAs<std::string>(name).value_or("").find("binary chunk"), std::string::npos);
    }
    EXPECT_TRUE(s.Get("f2").IsNil());
    EXPECT_TRUE(cap.ContainsFragment("binary chunk"));
}

TEST(LuaStateTest, TextStillLoadsThroughLoadWithItsEnvironment) {
    LuaState s;
    // Replacing load must not lose its other arguments. v exists only in env, so 5 shows that the
    // fourth one got through.
    ASSERT_TRUE(s.DoString("env = { v = 5 }; r = load('return v', 'c', 'bt', env)()"));
    EXPECT_EQ(s.GetAs<int>("r"), 5);
}

TEST(LuaStateTest, ALeadingByteOrderMarkIsSkipped) {
    LuaState s;
    MapLoader loader;
    // A hex escape in C++ takes in every hex digit that follows, so the text after the mark must
    // not begin with one.
    loader.files["bom"] = "\xEF\xBB\xBFreturn 7";
    s.AddLoader(loader.Fn());
    ASSERT_TRUE(s.DoString("\xEF\xBB\xBFx = require 'bom'"));
    EXPECT_EQ(s.GetAs<int>("x"), 7);
}

TEST(LuaStateTest, DottedPathsGoThroughOrdinaryIndexing) {
    LuaState s;
    // Neither a nor a.b exists yet, so Set has to create the tables on the way.
    ASSERT_TRUE(s.Set("a.b.c", 5));
    EXPECT_EQ(s.GetAs<int>("a.b.c"), 5);
    // Reading proxy.hi can only be answered by __index. Writing to watched only notes the write in
    // seen and stores nothing, so a raw access would show up in either.
    ASSERT_TRUE(s.DoString(R"(
        proxy = setmetatable({}, { __index = function(t, k) return k .. '!' end })
        seen = {}
        watched = setmetatable({}, { __newindex = function(t, k, v) seen[#seen + 1] = k .. '=' .. v end })
    )"));
    EXPECT_EQ(s.GetAs<std::string>("proxy.hi"), "hi!");
    ASSERT_TRUE(s.Set("watched.x", 3));
    EXPECT_EQ(s.GetTable("seen").Length(), 1u);
    // The handler took the write, so the field itself is still absent.
    EXPECT_TRUE(s.Get("watched.x").IsNil());
}

TEST(LuaStateTest, AMissingLinkReadsAsNilAndABadOneIsLogged) {
    LuaState s;
    engine::LogCapture cap;
    EXPECT_TRUE(s.Get("no.such.path").IsNil());
    EXPECT_TRUE(cap.Errors().empty());
    // Indexing a number is an error, unlike a link that is simply nil, so this read is logged once
    // though it also gives nil.
    s.Set("n", 5);
    EXPECT_TRUE(s.Get("n.x").IsNil());
    EXPECT_EQ(cap.Errors().size(), 1u);
    EXPECT_FALSE(s.GetFunction("n"));
    EXPECT_FALSE(s.GetTable("n"));
}

TEST(LuaStateTest, FullCollectRunsFinalizersAndSurvivesFailingOnes) {
    LuaState s;
    engine::LogCapture cap;
    // Both tables are garbage at once. One finalizer raises, and the other must still run
    // whichever comes first.
    ASSERT_TRUE(s.DoString(R"(
        collected = false
        setmetatable({}, { __gc = function() collected = true end })
        setmetatable({}, { __gc = function() error('bad finalizer') end })
    )"));
    s.FullCollect();
    EXPECT_EQ(s.GetAs<bool>("collected"), true);
    EXPECT_GT(s.MemoryKb(), 0);
}

TEST(LuaStateTest, HandlesOutlivingTheirStateAreInertAndReleaseSafely) {
    // Declared outside the block so that they outlive the state. Their destructors then run when
    // there is no registry left to release a reference in.
    lua::LuaFunction f;
    lua::LuaTable t;
    auto shared = std::make_shared<lua::LuaFunction>();
    {
        LuaState s;
        ASSERT_TRUE(s.DoString("function f() return 1 end; t = { x = 1 }"));
        f = s.GetFunction("f");
        t = s.GetTable("t");
        *shared = f;
        EXPECT_TRUE(f.IsValid());
        EXPECT_EQ(f.InvokeR<int>(), 1);
        EXPECT_EQ(t.GetAs<int>("x"), 1);
    }
    EXPECT_FALSE(f.IsValid());
    EXPECT_FALSE(f.Invoke());
    // The same holds through the base type: the call reports failure and does not reach into the
    // closed state.
    EXPECT_FALSE(BX::CallScript(std::static_pointer_cast<BX::ScriptFunction>(shared)));
    EXPECT_TRUE(t.Get("x").IsNil());
    // Copying a dead handle must not try to take a new reference, and gives another dead one.
    lua::LuaFunction copy = f;
    EXPECT_FALSE(copy.IsValid());
}

TEST(LuaStateTest, CopiedHandlesAreIndependent) {
    LuaState s;
    ASSERT_TRUE(s.DoString("function f() return 3 end"));
    lua::LuaFunction a = s.GetFunction("f");
    // The copy holds a reference of its own, so resetting a does not release the function for b.
    lua::LuaFunction b = a;
    a.Reset();
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(b.InvokeR<int>(), 3);
}

}  // namespace
