/*
 * Exercises the script host from set-up to frame calls, then the native modules linked into its
 * Lua state. The usual path is to install a script source, step the engine until the host reports
 * Initialized, and call InitializeBxLuaScriptMng, which loads the main script, looks up its
 * functions and runs main. From then on the host's frame methods call into Lua. The source is set
 * on the class, not on one host, so it has to be replaced before a test relies on its own scripts.
 * Results come back through Lua globals such as calls, through the captured log and through the
 * list of files asked for.
 */
#include "shell/lua/BxLuaScriptMng.h"

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "shell/lua/Lua3rdDLL.h"
#include "tests/shell/lua/LuaHostFixture.h"

namespace {

using testlua::Calls;
using testlua::RunToInitialized;
using testlua::ScriptFiles;

// Bare names, because each is compared with Case::name to decide which definition is replaced or
// left out. kFull holds the same seven with the flag suffix that the script records.
const char* const kFrameFunctions[] = {"Update",        "LateUpdate",         "FixedUpdate",       "LiteUpdate",
                                       "AndroidEscape", "OnApplicationFocus", "OnApplicationPause"};

// Order and flags have to agree with kFull, since the recorded calls are compared in order: focus
// gets true and pause gets false.
void CallEverything(BxLuaScriptMng& host) {
    host.Update();
    host.LateUpdate();
    host.FixedUpdate();
    host.LiteUpdate();
    host.AndroidEscape();
    host.OnApplicationFocus(true);
    host.OnApplicationPause(false);
}

TEST(BxLuaScriptMngTest, TheMainScriptLookUpStopsAtTheFirstMissingFunction) {
    const std::string kFull[] = {"Update", "LateUpdate", "FixedUpdate", "LiteUpdate",
                                 "AndroidEscape", "OnApplicationFocus:true", "OnApplicationPause:false"};
    struct Case {
        const char* name;
        std::string replacement;  // the global's definition, or "" when it is left out
        std::vector<std::string> errors;
        size_t calledPrefix;  // how many of kFull are ever called
    };
    // Update, LateUpdate, FixedUpdate and LiteUpdate are required and looked up in that order. The
    // first one missing ends the look-up, so without LateUpdate only Update is ever called (prefix
    // 1), although the later functions are defined. The focus and pause functions are optional:
    // leaving one out logs nothing and the other six still run (prefix 7). A global of the wrong
    // type adds an error naming its type, and a required one then also counts as missing.
    const std::vector<Case> cases = {
        {"", "", {}, 7},
        {"Update", "", {"There is no update function in main file! Are you missing 'Update()'?"}, 0},
        {"LateUpdate", "", {"There is no late update function in main file! Are you missing 'LateUpdate()'?"}, 1},
        {"FixedUpdate", "", {"There is no fixed update function in main file! Are you missing 'FixedUpdate()'?"}, 2},
        {"LiteUpdate", "", {"There is no lite update function in main file! Are you missing 'LiteUpdate()'?"}, 3},
        {"Update",
         "Update = 5",
         {"[LuaManager] The global 'Update' of the main file is a number, not a function",
          "There is no update function in main file! Are you missing 'Update()'?"},
         0},
        {"LateUpdate",
         "LateUpdate = {}",
         {"[LuaManager] The global 'LateUpdate' of the main file is a table, not a function",
          "There is no late update function in main file! Are you missing 'LateUpdate()'?"},
         1},
        {"OnApplicationFocus", "", {}, 7},
        {"OnApplicationPause", "OnApplicationPause = 'yes'",
         {"[LuaManager] The global 'OnApplicationPause' of the main file is a string, not a function"}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("case ") + c.name + " " + c.replacement);
        engine::Engine eng;
        ScriptFiles files;
        std::string main = "calls = {}; mains = 0\nfunction main() mains = mains + 1 end\n";
        for (const char* fn : kFrameFunctions) {
            if (c.name == std::string(fn)) {
                main += c.replacement + "\n";
                continue;
            }
            // Each function records its own name, plus the flag when one was passed: Update()
            // gives "Update" and OnApplicationFocus(true) gives "OnApplicationFocus:true". The
            // and/or form works because an empty string is true in Lua.
            main += std::string("function ") + fn + "(flag) calls[#calls + 1] = '" + fn +
                    "' .. (flag == nil and '' or ':' .. tostring(flag)) end\n";
        }
        files.files["Lua/main.txt"] = main;
        BxLuaScriptMng::SetScriptSource(files.Source());
        BxLuaScriptMng host;
        ASSERT_TRUE(RunToInitialized(eng, host));
        // Starts after the set-up, so that only errors from loading the main script and looking up
        // its functions are compared.
        engine::LogCapture cap;
        host.InitializeBxLuaScriptMng();
        EXPECT_EQ(cap.Errors(), c.errors);
        CallEverything(host);
        // The second round shows that a function not found at look-up stays uncalled and that
        // frame calls do not run main again.
        CallEverything(host);
        std::vector<std::string> expected;
        for (int round = 0; round < 2; ++round) {
            for (size_t i = 0; i < c.calledPrefix; ++i) {
                // Cuts the flag suffix before comparing, so "OnApplicationFocus:true" matches the
                // case "OnApplicationFocus". A name without a colon is kept whole, because find
                // returns npos. That case expects six calls a round, twelve in all.
                if (c.name == kFull[i].substr(0, kFull[i].find(':'))) continue;  // left out or not a function
                expected.push_back(kFull[i]);
            }
        }
        EXPECT_EQ(Calls(host), expected);
        EXPECT_EQ(host.LuaSvr()->GetAs<int>("mains"), 1) << "main is called once";
    }
}

TEST(BxLuaScriptMngTest, AMainThatIsNotAFunctionIsLoggedAndNotCalled) {
    engine::Engine eng;
    ScriptFiles files;
    // All four required functions are defined, so the wrong type of main is the only thing left to
    // log.
    files.files["Lua/main.txt"] =
        "main = 3\nfunction Update() end function LateUpdate() end function FixedUpdate() end function LiteUpdate() end";
    BxLuaScriptMng::SetScriptSource(files.Source());
    BxLuaScriptMng host;
    ASSERT_TRUE(RunToInitialized(eng, host));
    engine::LogCapture cap;
    host.InitializeBxLuaScriptMng();
    EXPECT_EQ(cap.Errors(),
              std::vector<std::string>{"[LuaManager] The global 'main' of the main file is a number, not a function"});
}

TEST(BxLuaScriptMngTest, BeforeTheSetUpCompletesNothingRuns) {
    engine::Engine eng;
    ScriptFiles files;
    files.fromDisk = true;
    BxLuaScriptMng::SetScriptSource(files.Source());
    BxLuaScriptMng* host = BxLuaScriptMng::Instance();
    engine::LogCapture cap;
    host->InitializeBxLuaScriptMng();
    // Only starts the set-up. No engine frame runs in this test, so the call after it still finds
    // the host unready and logs the same error a second time.
    host->InitializeLuaSvrAsync({});
    host->InitializeBxLuaScriptMng();
    EXPECT_EQ(cap.Errors(), (std::vector<std::string>{"Create lua server failed!", "Create lua server failed!"}));
    EXPECT_TRUE(files.asked.empty());
    host->Update();
    // The Lua state can already be read here, but calls is nil because the main script has not
    // run.
    EXPECT_TRUE(host->LuaSvr()->Get("calls").IsNil());
}

TEST(BxLuaScriptMngTest, InitializedComesAfterEveryRegistrationAndThePreload) {
    engine::Engine eng;
    BxLuaScriptMng* host = BxLuaScriptMng::Instance();
    EXPECT_EQ(BxLuaScriptMng::Instance(), host);
    int registered = 0;
    // Forty copies of one counting function, so the total shows that each list entry ran exactly
    // once.
    std::vector<lua::Registration> list(40, [&](lua::LuaState&) { ++registered; });
    host->AddBindings(list);
    std::vector<int> progress;
    host->InitializeLuaSvrAsync([&](int p) { progress.push_back(p); });
    EXPECT_FALSE(host->Initialized()) << "not in the frame the set-up started";
    EXPECT_EQ(registered, 0);
    int frames = 0;
    // The limit of 100 frames ends the loop if the set-up never completes; the ASSERT below then
    // fails instead of the test hanging.
    while (!host->Initialized() && frames < 100) {
        // Looked at before every step, so cjson must not appear in package.preload in any frame
        // where Initialized is still false.
        EXPECT_TRUE(host->LuaSvr()->GetFunction("package.preload.cjson").IsValid() == false);
        eng.Step(1.0f / 30);
        ++frames;
    }
    ASSERT_TRUE(host->Initialized());
    EXPECT_GT(frames, 1) << "spread over frames";
    EXPECT_EQ(registered, 40);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(lua::LuaState::Main(), host->LuaSvr());
    ASSERT_TRUE(host->LuaSvr()->DoString(R"(
        n = 0 for _ in pairs(package.preload) do n = n + 1 end
        local cjson = require 'cjson.safe'
        local core = require 'socket.core'
        ok = cjson.encode({1}) == '[1]' and type(core.gettime) == 'function'
    )"));
    // Counts the entries of package.preload, one for each module that Lua3rdDLL::DLLRegFuncs
    // lists.
    EXPECT_EQ(host->LuaSvr()->GetAs<int>("n"), 7);
    EXPECT_EQ(host->LuaSvr()->GetAs<bool>("ok"), true);
}

TEST(BxLuaScriptMngTest, TheLoaderMapsModuleNamesToScriptAssets) {
    ScriptFiles files;
    files.files["Lua/ui/shop/main.txt"] = "return 1";
    BxLuaScriptMng::SetScriptSource(files.Source());
    // Dots become slashes between the "Lua/" prefix and the ".txt" suffix, so "ui.shop.main" asks
    // for "Lua/ui/shop/main.txt".
    EXPECT_EQ(BxLuaScriptMng::LuaBXResourcesFileLoader("ui.shop.main"), "return 1");
    EXPECT_EQ(BxLuaScriptMng::LuaBXResourcesFileLoader("absent"), std::nullopt);
    EXPECT_EQ(BxLuaScriptMng::LuaBXResourcesFileLoader(""), std::nullopt);
    EXPECT_EQ(files.asked, (std::vector<std::string>{"Lua/ui/shop/main.txt", "Lua/absent.txt"}))
        << "an empty name touches no resource";
}

TEST(BxLuaScriptMngTest, TheMainScriptRunsFromItsFileAndRequiresItsModules) {
    engine::Engine eng;
    ScriptFiles files;
    files.fromDisk = true;
    BxLuaScriptMng::SetScriptSource(files.Source());
    BxLuaScriptMng* host = BxLuaScriptMng::Instance();
    ASSERT_TRUE(RunToInitialized(eng, *host));
    engine::LogCapture cap;
    host->InitializeBxLuaScriptMng();
    EXPECT_TRUE(cap.Errors().empty());
    // The main script is asked for first and then the module a.b that it requires, each once.
    EXPECT_EQ(files.asked, (std::vector<std::string>{"Lua/main.txt", "Lua/a/b.txt"}));
    EXPECT_EQ(host->LuaSvr()->GetAs<std::string>("helperName"), "a.b");
    ASSERT_TRUE(host->LuaSvr()->DoString("ok, err = pcall(require, 'not.there')"));
    EXPECT_EQ(host->LuaSvr()->GetAs<bool>("ok"), false);
    EXPECT_EQ(Calls(*host), std::vector<std::string>{"main"});
}

TEST(BxLuaScriptMngTest, AMissingMainScriptIsReportedAndNothingIsCalled) {
    engine::Engine eng;
    ScriptFiles files;
    BxLuaScriptMng::SetScriptSource(files.Source());
    BxLuaScriptMng* host = BxLuaScriptMng::Instance();
    ASSERT_TRUE(RunToInitialized(eng, *host));
    engine::LogCapture cap;
    host->InitializeBxLuaScriptMng();
    auto errors = cap.Errors();
    // The look-up still runs after the failed load and stops at Update, so there is one
    // missing-function error and not four.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("module 'main' not found"), std::string::npos);
    EXPECT_EQ(errors[1], "There is no update function in main file! Are you missing 'Update()'?");
}

TEST(BxLuaScriptMngTest, AnErrorInUpdateIsLoggedEveryFrameAndTheNextFrameCallsAgain) {
    engine::Engine eng;
    ScriptFiles files;
    files.files["Lua/main.txt"] = R"(
        frames = 0
        function Update() frames = frames + 1; local t = nil; return t.field end
        function LateUpdate() end function FixedUpdate() end function LiteUpdate() end
    )";
    BxLuaScriptMng::SetScriptSource(files.Source());
    BxLuaScriptMng* host = BxLuaScriptMng::Instance();
    ASSERT_TRUE(RunToInitialized(eng, *host));
    host->InitializeBxLuaScriptMng();
    engine::LogCapture cap;
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_NO_THROW(host->Update());
        eng.Step(1.0f / 30);
    }
    auto errors = cap.Errors();
    ASSERT_EQ(errors.size(), 3u);
    for (const auto& e : errors) {
        EXPECT_NE(e.find("attempt to index a nil value"), std::string::npos);
        // A traceback that names Update has to be taken while the failed call is still on the Lua
        // stack; once the protected call has returned, those frames are gone.
        EXPECT_NE(e.find("stack traceback"), std::string::npos);
        EXPECT_NE(e.find("in function 'Update'"), std::string::npos);
    }
    // The script adds to frames before it fails, so 3 proves that Update was entered on every
    // pass. It also shows that eng.Step added no call of its own.
    EXPECT_EQ(host->LuaSvr()->GetAs<int>("frames"), 3);
}

// A native function for the scripts that calls the host's LateUpdate from inside a
// script, then reports whether its own arguments were left as they were.
BxLuaScriptMng* g_nestedHost = nullptr;
int CallLateUpdateFromInside(lua_State* L) {
    const int args = lua_gettop(L);
    g_nestedHost->LateUpdate();
    // Relies on the script passing 1, 2, 3 and so on, so that the last argument equals the
    // argument count. With eight arguments, slot 8 must still hold 8 and the top must still be 8
    // after the nested call.
    lua_pushboolean(L, lua_gettop(L) == args && lua_tointeger(L, args) == args);
    return 1;
}

TEST(BxLuaScriptMngTest, FrameCallsWorkWhateverTheStackHolds) {
    engine::Engine eng;
    ScriptFiles files;
    // The test steers this script through two globals that start as nil: fail makes LateUpdate
    // raise an error after it has recorded its call, and nest makes Update call the native
    // function.
    files.files["Lua/main.txt"] = R"(
        calls = {}
        function Update()
            calls[#calls + 1] = 'Update'
            if nest then
                local intact = nested(1, 2, 3, 4, 5, 6, 7, 8)
                calls[#calls + 1] = tostring(intact)
            end
        end
        function LateUpdate()
            calls[#calls + 1] = 'LateUpdate'
            if fail then error('late failed') end
        end
        function FixedUpdate() end function LiteUpdate() end
        function OnApplicationPause(p) calls[#calls + 1] = 'Pause:' .. tostring(p) end
    )";
    BxLuaScriptMng::SetScriptSource(files.Source());
    BxLuaScriptMng host;
    ASSERT_TRUE(RunToInitialized(eng, host));
    host.InitializeBxLuaScriptMng();
    lua_State* L = host.LuaSvr()->L();
    g_nestedHost = &host;
    lua_register(L, "nested", &CallLateUpdateFromInside);
    // Returns the calls recorded so far and starts a new list. The script's functions look up the
    // global calls each time they run, so they write to the new table.
    const auto takeCalls = [&] {
        auto calls = Calls(host);
        host.LuaSvr()->DoString("calls = {}");
        return calls;
    };

    // Frames at the top level leave the stack as the first one left it.
    host.Update();
    // Measured after the first frame call, so it includes whatever the host itself keeps on the
    // stack; later checks compare with this height and not with zero.
    const int kept = lua_gettop(L);
    host.Update();
    host.OnApplicationPause(true);
    EXPECT_EQ(lua_gettop(L), kept);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Update", "Update", "Pause:true"}));

    // A value other code left on top stays there, untouched.
    lua_pushinteger(L, 42);
    host.Update();
    EXPECT_EQ(lua_gettop(L), kept + 1);
    EXPECT_EQ(lua_tointeger(L, -1), 42);
    lua_pop(L, 1);

    // Code that empties the stack: the next frame still calls, errors keep their
    // traceback.
    lua_settop(L, 0);
    host.LuaSvr()->DoString("fail = true");
    {
        engine::LogCapture cap;
        host.LateUpdate();
        ASSERT_EQ(cap.Errors().size(), 1u);
        EXPECT_NE(cap.Errors()[0].find("late failed"), std::string::npos);
        EXPECT_NE(cap.Errors()[0].find("stack traceback"), std::string::npos);
    }
    host.LuaSvr()->DoString("fail = false");
    // The stack was emptied above, so reaching this height again means the host has put its kept
    // values back.
    EXPECT_EQ(lua_gettop(L), kept);

    // A frame call from inside a script, from a native function holding as many
    // arguments as the kept values: its arguments stay as they were.
    host.LuaSvr()->DoString("nest = true");
    host.Update();
    // The first two entries come from the earlier steps: the Update made with 42 on the stack, and
    // the LateUpdate that recorded itself before raising its error. The last three are this
    // Update, the LateUpdate nested in it, and the native function's report that its arguments
    // were intact.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"Update", "LateUpdate", "Update", "LateUpdate", "true"}));
    EXPECT_EQ(lua_gettop(L), kept);
    // The host is a local of this test, so the global pointer must not outlive it.
    g_nestedHost = nullptr;
}

}  // namespace

namespace {

TEST(Lua3rdDLLTest, RegistersTheSevenModulesInOrderThroughPackagePreload) {
    std::vector<std::string> names;
    for (const auto& [name, fn] : Lua3rdDLL::DLLRegFuncs()) {
        names.push_back(name);
        EXPECT_NE(fn, nullptr) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"protobuf.c", "sproto.core", "lpeg", "cjson", "cjson.safe", "zlib",
                                               "socket.core"}));
    lua::LuaState s;
    // package.preload watched through a metatable: the order of the stores is seen.
    ASSERT_TRUE(s.DoString(R"(
        order = {}
        local real = package.preload
        package.preload = setmetatable({}, { __newindex = function(t, k, v) order[#order + 1] = k; real[k] = v end })
    )"));
    lua_pushinteger(s.L(), 1);  // open empties the stack
    Lua3rdDLL::open(s.L());
    EXPECT_EQ(lua_gettop(s.L()), 0);
    EXPECT_EQ(s.GetAs<std::vector<std::string>>("order"), names);
}

TEST(Lua3rdDLLTest, TheLinkedModulesNeedNoFileOnceTheHostIsInitialised) {
    engine::Engine eng;
    testlua::ScriptFiles files;  // no script at all
    BxLuaScriptMng::SetScriptSource(files.Source());
    BxLuaScriptMng* host = BxLuaScriptMng::Instance();
    // The set-up alone fills package.preload. InitializeBxLuaScriptMng is not called, since it
    // would ask for the main script and spoil the check that no file was asked for.
    ASSERT_TRUE(testlua::RunToInitialized(eng, *host));
    // Five modules do a small piece of real work; lpeg.match, for instance, returns 3, the
    // position just after "ab". The other two, sproto.core and protobuf.c, are registered but
    // raise an error when required. Their message is searched as plain text, because a dot in a
    // Lua pattern would match any character.
    ASSERT_TRUE(host->LuaSvr()->DoString(R"(
        local lpeg, cjson, safe, zlib, socket = require 'lpeg', require 'cjson', require 'cjson.safe', require 'zlib', require 'socket.core'
        assert(lpeg.match(lpeg.P('ab'), 'abc') == 3)
        assert(cjson.encode({ 1, 2 }) == '[1,2]')
        assert(safe.decode('{') == nil)
        assert(zlib.inflate()(zlib.deflate()('hello', 'finish')) == 'hello')
        assert(type(socket.gettime()) == 'number')
        for _, name in ipairs({ 'sproto.core', 'protobuf.c' }) do
            local ok, err = pcall(require, name)
            assert(not ok and err:find("module '" .. name .. "' is not available in this build", 1, true), err)
        end
    )"));
    EXPECT_TRUE(files.asked.empty()) << "no file was asked for";
}

}  // namespace
