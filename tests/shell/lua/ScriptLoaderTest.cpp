// The host's script loader over the resource manager (its default source): scrambled
// twins first, plain text otherwise, nothing for an empty name; and the host's teardown.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/Log.h"
#include "shell/lua/BxLuaScriptMng.h"
#include "shell/lua/LuaFacade.h"
#include "tests/shell/lua/AssetFixture.h"
#include "tests/shell/lua/LuaHostFixture.h"

namespace {

// Compares whole strings: the recorded asset keys are in lower case and start at assets/, unlike
// the Lua/ paths that the loader builds.
bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST(ScriptLoaderTest, RequireReadsTheScrambledTwinFirstAndElseThePlainText) {
    engine::Engine eng;
    testlua::FixtureResourceLoader& assets = testlua::UseAssetFixtures();
    BxLuaScriptMng* host = BxLuaScriptMng::Instance();  // no script source set: the resource manager
    // The set-up spans several frames and must have completed before InitializeBxLuaScriptMng is
    // called below.
    ASSERT_TRUE(testlua::RunToInitialized(eng, *host));
    engine::LogCapture cap;
    host->InitializeBxLuaScriptMng();
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(cap.Errors().empty()) << cap.Errors().front();

    lua::LuaState& L = *host->LuaSvr();
    // The scripts leave their findings in Lua globals, which the test reads back: the file each
    // module came from, and whether the failing requires were caught.
    EXPECT_EQ(L.GetAs<std::string>("source"), "main_e.bytes") << "the main script came from its twin";
    EXPECT_EQ(L.GetAs<std::vector<std::string>>("loaded"), (std::vector<std::string>{"a/b_e.bytes", "plain/only.txt"}));
    EXPECT_EQ(L.GetAs<bool>("missingOk"), false) << "an absent module fails in the script";
    EXPECT_NE(L.GetAs<std::string>("missingErr").value_or("").find("module 'not.there' not found"), std::string::npos);
    EXPECT_EQ(L.GetAs<bool>("emptyOk"), false);
    // The main script has run once by now, and Update is not called until the host's own Update.
    EXPECT_EQ(testlua::Calls(*host), std::vector<std::string>{"main"});
    host->Update();
    EXPECT_EQ(testlua::Calls(*host), (std::vector<std::string>{"main", "Update"}));

    const auto& loads = assets.loads;
    EXPECT_TRUE(Has(loads, "assets/bxresources/lua/main_e.bytes"));
    EXPECT_TRUE(Has(loads, "assets/bxresources/lua/a/b_e.bytes"));
    EXPECT_TRUE(Has(loads, "assets/bxresources/lua/plain/only.txt"));
    EXPECT_FALSE(Has(loads, "assets/bxresources/lua/main.txt")) << "the plain twin is not even read";
    EXPECT_FALSE(Has(loads, "assets/bxresources/lua/a/b.txt"));
    // An empty module name put through the usual mapping would give a file called just .txt in the
    // lua folder, so no recorded key may contain that.
    for (const auto& key : loads) EXPECT_EQ(key.find("lua/.txt"), std::string::npos) << "an empty name loads nothing";
}

TEST(ScriptLoaderTest, TheLoaderMapsDotsToFoldersAndAnEmptyNameTouchesNothing) {
    engine::Engine eng;
    testlua::FixtureResourceLoader& assets = testlua::UseAssetFixtures();
    // The loader is static and works here without a host being set up. The name a.b becomes
    // Lua/a/b, and the scrambled twin's text is returned already descrambled.
    EXPECT_EQ(BxLuaScriptMng::LuaBXResourcesFileLoader("a.b"),
              "-- Lua/a/b_e.bytes: preferred over Lua/a/b.txt.\nreturn { from = 'a/b_e.bytes' }\n")
        << "descrambled";
    EXPECT_EQ(BxLuaScriptMng::LuaBXResourcesFileLoader("plain.only"),
              "-- No twin: the plain text is read.\nreturn { from = 'plain/only.txt' }\n");
    EXPECT_EQ(BxLuaScriptMng::LuaBXResourcesFileLoader("absent.module"), std::nullopt);
    // The count is taken after the earlier loads, so the comparison isolates the empty name, which
    // must not cause even a failed attempt.
    size_t before = assets.loads.size();
    EXPECT_EQ(BxLuaScriptMng::LuaBXResourcesFileLoader(""), std::nullopt);
    EXPECT_EQ(assets.loads.size(), before);

    // An explicit source replaces the resource manager; an empty one restores it.
    BxLuaScriptMng::SetScriptSource([](const std::string& path) -> std::optional<std::string> { return "-- " + path; });
    // The custom source is asked for the plain .txt path, although a twin of this module exists
    // among the assets: choosing the twin is the work of the resource manager's source, not of the
    // loader.
    EXPECT_EQ(BxLuaScriptMng::LuaBXResourcesFileLoader("a.b"), "-- Lua/a/b.txt");
    // The source is static, so the custom one would otherwise stay in place for later tests.
    BxLuaScriptMng::SetScriptSource({});
    EXPECT_EQ(BxLuaScriptMng::LuaBXResourcesFileLoader("plain.only"),
              BxLuaScriptMng::ResourceManagerSource()("Lua/plain/only.txt"));
}

// No engine is created in this test, so the default source has no resources to read and must
// answer nullopt.
TEST(ScriptLoaderTest, WithoutAnEngineTheDefaultSourceHasNothing) {
    EXPECT_EQ(BxLuaScriptMng::LuaBXResourcesFileLoader("a.b"), std::nullopt);
}

TEST(BxLuaScriptMngTeardownTest, DestroyInstanceClosesTheStateAndLeavesHandlesInert) {
    engine::Engine eng;
    testlua::UseAssetFixtures();
    BxLuaScriptMng* host = BxLuaScriptMng::Instance();
    ASSERT_TRUE(testlua::RunToInitialized(eng, *host));
    host->InitializeBxLuaScriptMng();
    ASSERT_TRUE(host->LuaSvr()->DoString("LuaBridgeUtil = { OnApplicationQuit = function() quits = 1 end }"));
    varnelo::Lua::LuaFacade::Init();
    varnelo::Lua::LuaFacade::CallMethod("OnApplicationQuit");
    // This handle is kept on purpose beyond the life of its state, to show below that it turns
    // invalid and that Invoke then returns false.
    lua::LuaFunction kept = host->LuaSvr()->GetFunction("Update");
    ASSERT_TRUE(kept.IsValid());

    BxLuaScriptMng::DestroyInstance();
    EXPECT_EQ(lua::LuaState::Main(), nullptr);
    EXPECT_FALSE(kept.IsValid());
    EXPECT_FALSE(kept.Invoke());
    // The test never calls Clear itself: destroying the host is what unbinds the facade and
    // empties its cache.
    EXPECT_FALSE(varnelo::Lua::LuaFacade::IsBound());
    EXPECT_EQ(varnelo::Lua::LuaFacade::CachedNames(), 0u);
    EXPECT_TRUE(varnelo::Lua::LuaFacade::CallMethod("OnApplicationQuit").IsNil());

    // Asking for the instance again makes a new host with no Lua state, which needs the complete
    // set-up before it can run scripts.
    BxLuaScriptMng* again = BxLuaScriptMng::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->Initialized());
    EXPECT_EQ(again->LuaSvr(), nullptr);
    ASSERT_TRUE(testlua::RunToInitialized(eng, *again));
    again->InitializeBxLuaScriptMng();
    // The list holds one entry because it belongs to a new state; nothing is carried over from the
    // first host.
    EXPECT_EQ(testlua::Calls(*again), std::vector<std::string>{"main"});
    BxLuaScriptMng::DestroyInstance();
}

TEST(BxLuaScriptMngTeardownTest, DestroyingTheHostDuringItsSetUpStopsTheSetUp) {
    engine::Engine eng;
    testlua::UseAssetFixtures();
    BxLuaScriptMng* host = BxLuaScriptMng::Instance();
    int registered = 0;
    // Forty registrations that only count themselves give the set-up enough work to be interrupted
    // while it is under way.
    host->AddBindings(std::vector<lua::Registration>(40, [&](lua::LuaState&) { ++registered; }));
    host->InitializeLuaSvrAsync({});
    eng.Step(1.0f / 30);
    // At least one registration must have run, or the test would be destroying a set-up that had
    // not started registering.
    ASSERT_GT(registered, 0);
    int sofar = registered;
    BxLuaScriptMng::DestroyInstance();
    // These frames give the routine the chance to go on with its registrations; an unchanged count
    // shows that it noticed the host was gone.
    eng.RunFrames(5);  // the set-up routine still runs on its hidden object
    EXPECT_EQ(registered, sofar);
}

}  // namespace
