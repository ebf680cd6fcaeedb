/*
 * Checks a static facade through which C++ calls named functions of the Lua global LuaBridgeUtil.
 * The tests define that table in a fresh Lua state, bind the facade with Init, call through it,
 * and read Lua globals back to learn which functions ran and with what arguments. The binding and
 * the name cache are static, so they would outlive a test if the fixture did not clear them. Order
 * matters: before Init a call answers nil and caches nothing, while after it the first lookup of a
 * name, found or not, stays in force even if the table changes or Init runs again.
 */
#include "shell/lua/LuaFacade.h"

#include <gtest/gtest.h>

#include "platform/engine/Log.h"

namespace {

using varnelo::Lua::LuaFacade;
using BX::ScriptValue;

class LuaFacadeTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the facade is cleared while the Lua
    // state still exists.
    void TearDown() override { LuaFacade::Clear(); }
    // A failed ASSERT returns from this helper only; the calling test records the failure and
    // carries on.
    void Run(const char* code) { ASSERT_TRUE(state->DoString(code)) << code; }
    std::unique_ptr<lua::LuaState> state = std::make_unique<lua::LuaState>();
};

TEST_F(LuaFacadeTest, InitWithoutAStateIsReportedAndLeavesTheFacadeUnbound) {
    // Init takes no state as an argument and has to find the current one itself; destroying the
    // fixture's leaves it none to find.
    state.reset();
    engine::LogCapture cap;
    LuaFacade::Init();
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{"[LuaManager] Lua Environment is Not initialized!"});
    EXPECT_FALSE(LuaFacade::IsBound());
    EXPECT_TRUE(LuaFacade::CallMethod("OnApplicationQuit").IsNil());
}

TEST_F(LuaFacadeTest, AMissBeforeBindingIsNotCached) {
    Run("quits = 0; LuaBridgeUtil = { OnApplicationQuit = function() quits = quits + 1 end }");
    EXPECT_TRUE(LuaFacade::CallMethod("OnApplicationQuit").IsNil());
    EXPECT_EQ(LuaFacade::GetLuaFunction("OnApplicationQuit"), nullptr);
    EXPECT_EQ(state->GetAs<int>("quits"), 0);
    EXPECT_EQ(LuaFacade::CachedNames(), 0u) << "nothing is cached before binding";
    LuaFacade::Init();
    // The same name was asked for twice before binding; had either miss been cached, quits would
    // stay 0 here.
    LuaFacade::CallMethod("OnApplicationQuit");
    EXPECT_EQ(state->GetAs<int>("quits"), 1);
}

TEST_F(LuaFacadeTest, AfterBindingEveryNameIsLookedUpOnce) {
    Run(R"(
        log = {}
        LuaBridgeUtil = { OnMapClick = function(x, y) log[#log + 1] = 'old ' .. x .. ',' .. y end }
    )");
    LuaFacade::Init();
    const ScriptValue click[] = {1.5, 2};
    // This miss is stored, so the OnMapDrag function added below is never found.
    EXPECT_TRUE(LuaFacade::CallMethod("OnMapDrag").IsNil());
    LuaFacade::CallMethod("OnMapClick", click);
    // Both changes reach the Lua table but not the facade, which keeps the first OnMapClick
    // function and the stored miss. The log therefore gains a second 'old 1.5,2' and neither
    // 'drag' nor 'new'.
    Run(R"(
        LuaBridgeUtil.OnMapDrag = function() log[#log + 1] = 'drag' end
        LuaBridgeUtil.OnMapClick = function() log[#log + 1] = 'new' end
    )");
    LuaFacade::CallMethod("OnMapDrag");
    LuaFacade::CallMethod("OnMapClick", click);
    LuaFacade::Init();  // binding again keeps the cache
    LuaFacade::CallMethod("OnMapDrag");
    EXPECT_EQ(state->GetAs<std::vector<std::string>>("log"),
              (std::vector<std::string>{"old 1.5,2", "old 1.5,2"}));
    EXPECT_EQ(LuaFacade::CachedNames(), 2u) << "the miss and the hit";
}

TEST_F(LuaFacadeTest, ManyNamesStayCachedAndTheirHandlesStayPut) {
    // The loop steps by 2, so f1, f3 and so on up to f299 exist: 150 functions, with every even
    // name missing.
    Run(R"(
        count = 0
        LuaBridgeUtil = {}
        for i = 1, 300, 2 do LuaBridgeUtil['f' .. i] = function() count = count + 1 end end
    )");
    LuaFacade::Init();
    const lua::LuaFunction* first = LuaFacade::GetLuaFunction("f1");
    ASSERT_NE(first, nullptr);
    // 150 hits and 150 misses are cached alike. f1 was already cached by the lookup above and is
    // not counted again, which gives 300 names but a count of 150.
    for (int i = 1; i <= 300; ++i) LuaFacade::CallMethod("f" + std::to_string(i));
    EXPECT_EQ(LuaFacade::CachedNames(), 300u);
    EXPECT_EQ(state->GetAs<int>("count"), 150);
    EXPECT_EQ(LuaFacade::GetLuaFunction("f1"), first) << "the cache grew without moving its handles";
    EXPECT_EQ(LuaFacade::GetLuaFunction("f2"), nullptr);
    EXPECT_EQ(LuaFacade::GetLuaFunction(""), nullptr);
    EXPECT_EQ(LuaFacade::CachedNames(), 301u) << "the empty name is a cached miss too";
    // The names are 1 to 4, 7 to 9, 23 and 42 bytes long, and several are prefixes of others, so a
    // comparison that ignored the length or the tail would mix them up.
    for (const char* name : {"a", "ab", "abc", "abcd", "abcdefg", "abcdefgh", "abcdefghi", "OnFurnitureArrangeClick",
                             "a name longer than thirty-two bytes in all"}) {
        // The function is added before the name's first lookup, so it is found although the facade
        // was bound earlier. It returns its own name, so a wrong cache entry would show in the
        // result.
        Run((std::string("LuaBridgeUtil['") + name + "'] = function() return '" + name + "' end").c_str());
        EXPECT_EQ(*LuaFacade::CallMethod(name).AsString(), name);
        EXPECT_EQ(LuaFacade::GetLuaFunction(std::string(name) + "!"), nullptr) << "one byte more is another name";
    }
}

TEST_F(LuaFacadeTest, CallScriptMethodReceivesTheArrayAsItsArguments) {
    Run(R"(
        got = {}
        LuaBridgeUtil = { CallScriptMethod = function(...) got[#got + 1] = select('#', ...) .. ':' .. table.concat({...}, '|') end }
    )");
    LuaFacade::Init();
    const ScriptValue one[] = {"LandscapeHandler"};
    // The bridge function logs select('#', ...) before the joined values, so an empty second
    // argument still counts as one: the log reads 2 and ends in a bar.
    const ScriptValue two[] = {"OnFtuePanelShowed", ""};
    LuaFacade::CallMethod("CallScriptMethod", one);
    LuaFacade::CallMethod("CallScriptMethod", two);
    EXPECT_EQ(state->GetAs<std::vector<std::string>>("got"),
              (std::vector<std::string>{"1:LandscapeHandler", "2:OnFtuePanelShowed|"}));
}

TEST_F(LuaFacadeTest, ABridgeThatIsMissingOrNotATableAnswersNothing) {
    for (const char* bridge : {"nil", "5", "'text'", "function() return 1 end"}) {
        SCOPED_TRACE(bridge);
        LuaFacade::Clear();
        // The bridge's source text goes into Lua as a string, and load then evaluates it, so one
        // script line yields nil, a number, a string or a function.
        state->Set("bridge", std::string(bridge));
        Run("LuaBridgeUtil = load('return ' .. bridge)()");
        engine::LogCapture cap;
        LuaFacade::Init();
        EXPECT_FALSE(LuaFacade::IsBound());
        EXPECT_TRUE(LuaFacade::CallMethod("GetNickName").IsNil());
        // Unlike a missing Lua state, an unusable bridge is not reported as an error.
        EXPECT_TRUE(cap.Errors().empty());
    }
}

TEST_F(LuaFacadeTest, ResultsComeBackAndErrorsStayInside) {
    Run(R"(
        LuaBridgeUtil = {
            CallScriptMethod = function(name, target)
                if name == 'HitTargetWorld' then return { x = 1, y = 2, z = 3 } end
                if name == 'GetNickName' then return 'Mei' end
                error('no handler for ' .. name)
            end,
            NotAFunction = 5,
        }
    )");
    LuaFacade::Init();
    const ScriptValue hit[] = {"HitTargetWorld", "HitWorld_Door"};
    const ScriptValue nick[] = {"GetNickName", ""};
    const ScriptValue unknown[] = {"Whatever", ""};
    EXPECT_EQ(LuaFacade::CallMethodAs<engine::Vector3>("CallScriptMethod", hit), engine::Vector3(1, 2, 3));
    EXPECT_EQ(*LuaFacade::CallMethod("CallScriptMethod", nick).AsString(), "Mei");
    // A field that exists but holds a number is treated like a missing function.
    EXPECT_TRUE(LuaFacade::CallMethod("NotAFunction").IsNil());

    engine::LogCapture cap;
    // The Lua error does not reach the caller: it becomes a nil result and a single log entry
    // holding the message and the traceback.
    EXPECT_TRUE(LuaFacade::CallMethod("CallScriptMethod", unknown).IsNil());
    ASSERT_EQ(cap.Errors().size(), 1u);
    EXPECT_NE(cap.Errors()[0].find("no handler for Whatever"), std::string::npos);
    EXPECT_NE(cap.Errors()[0].find("stack traceback"), std::string::npos);

    // Drops the entry of the failed call, so the exact comparison below sees the conversion error
    // alone.
    cap.Clear();
    // The Lua call itself succeeds and returns 'Mei'; it is the conversion to a vector that fails,
    // giving nullopt and an error that names the method.
    EXPECT_EQ(LuaFacade::CallMethodAs<engine::Vector3>("CallScriptMethod", nick), std::nullopt);
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{
                                "[LuaManager] Failed to call method CallScriptMethod, error: the result is not a Vector3"});
}

TEST_F(LuaFacadeTest, ACachedNameIsNeverLookedUpAgainAndAMissTouchesNoLua) {
    // Lua consults __index only for keys absent from the table, and nothing is ever stored in it,
    // so each real lookup is logged. A raw read would bypass the hook and leave the log empty.
    Run(R"(
        lookups = {}
        LuaBridgeUtil = setmetatable({}, { __index = function(t, k)
            lookups[#lookups + 1] = k
            if k == 'OnMapClick' then return function() end end
        end })
    )");
    LuaFacade::Init();
    for (int i = 0; i < 3; ++i) {
        LuaFacade::CallMethod("OnMapPointDrag");
        LuaFacade::CallMethod("OnMapClick");
    }
    EXPECT_EQ(state->GetAs<std::vector<std::string>>("lookups"),
              (std::vector<std::string>{"OnMapPointDrag", "OnMapClick"}))
        << "looked up through ordinary indexing, once per name";
    lua_State* L = state->L();
    // Collecting first and then stopping the collector means the memory figures can no longer
    // fall, so an allocation cannot be hidden by a collection.
    state->FullCollect();
    lua_gc(L, LUA_GCSTOP, 0);
    int top = lua_gettop(L);
    // Lua reports its memory in two parts, whole kilobytes and the remaining bytes, so both must
    // match for the total to be unchanged.
    int kb = lua_gc(L, LUA_GCCOUNT, 0), bytes = lua_gc(L, LUA_GCCOUNTB, 0);
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(LuaFacade::CallMethod("OnMapPointDrag").IsNil());
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(lua_gc(L, LUA_GCCOUNT, 0), kb);
    EXPECT_EQ(lua_gc(L, LUA_GCCOUNTB, 0), bytes) << "a cached miss allocates nothing in Lua";
    lua_gc(L, LUA_GCRESTART, 0);
}

}  // namespace
