/*
 * Counts what BxGlobal passes from the engine's frames to the main script, using the list of calls
 * the script keeps. The driver may exist before the script host is ready, and frames run in that
 * time leave nothing in the list. Once InitializeBxLuaScriptMng has run, frames, pause, focus and
 * the escape key source all reach the script.
 */
#include "shell/lua/BxGlobal.h"

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "tests/shell/lua/LuaHostFixture.h"

namespace {

// Compares whole entries, so "Update" does not count "LateUpdate", and a call with a flag needs
// its suffix, as in "OnApplicationPause:true".
int Count(const std::vector<std::string>& calls, const std::string& name) {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

TEST(BxGlobalTest, DrivesTheMainScriptOnlyOnceTheHostIsInitialised) {
    engine::Engine eng;
    testlua::ScriptFiles files;
    files.fromDisk = true;
    BxLuaScriptMng::SetScriptSource(files.Source());
    bool escape = false;
    BxGlobal::SetEscapeKeySource([&] { return escape; });
    BxGlobal* driver = BxGlobal::Instance();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->sceneObject()->name(), "BxGlobal");
    EXPECT_TRUE(driver->sceneObject()->dontDestroyOnLoad());
    eng.RunFrames(3);

    BxLuaScriptMng* host = BxLuaScriptMng::Instance();
    ASSERT_TRUE(testlua::RunToInitialized(eng, *host));
    host->InitializeBxLuaScriptMng();
    EXPECT_EQ(testlua::Calls(*host), std::vector<std::string>{"main"}) << "nothing before initialisation";

    eng.RunFrames(30, 1.0f / 30);  // one second
    escape = true;
    eng.Step(1.0f / 30);
    eng.Pause(true);
    eng.Focus(false);
    auto calls = testlua::Calls(*host);
    EXPECT_EQ(Count(calls, "Update"), 31);
    EXPECT_EQ(Count(calls, "LateUpdate"), 31);
    EXPECT_GE(Count(calls, "FixedUpdate"), 30);
    int lite = Count(calls, "LiteUpdate");
    EXPECT_GE(lite, 9);
    EXPECT_LE(lite, 12) << "about ten a second, by time rather than by frame";
    EXPECT_EQ(Count(calls, "AndroidEscape"), 1);
    EXPECT_EQ(Count(calls, "OnApplicationPause:true"), 1);
    EXPECT_EQ(Count(calls, "OnApplicationFocus:false"), 1);
    // The source captures the local escape by reference, so it is cleared before that local goes
    // away.
    BxGlobal::SetEscapeKeySource({});
}

TEST(BxGlobalTest, ASecondDriverDestroysItselfAndTheFirstKeepsDriving) {
    engine::Engine eng;
    testlua::ScriptFiles files;
    files.fromDisk = true;
    BxLuaScriptMng::SetScriptSource(files.Source());
    BxLuaScriptMng* host = BxLuaScriptMng::Instance();
    ASSERT_TRUE(testlua::RunToInitialized(eng, *host));
    host->InitializeBxLuaScriptMng();

    BxGlobal* first = BxGlobal::Instance();
    engine::Handle<BxGlobal> second(engine::SceneObject::Create("Other")->AddComponent<BxGlobal>());
    EXPECT_EQ(BxGlobal::Instance(), first);
    eng.Step(1.0f / 30);
    EXPECT_TRUE(second == nullptr);
    eng.RunFrames(4);
    // One Step plus four frames make 5; a second driver still at work would raise the count.
    EXPECT_EQ(Count(testlua::Calls(*host), "Update"), 5);
}

}  // namespace
