/*
 * Drives the set-up of a Lua state step by step and checks what each step did. Config builds a
 * set-up whose callbacks write to a Recorder, so registrations, progress and completion can be
 * counted from outside. Some tests call Step by hand until it returns true, others let engine
 * frames do it through a coroutine. The rest cover failing callbacks, cancelling, and a state that
 * closes before its set-up is finished.
 */
#include "platform/lua/LuaSetup.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace {

// The callbacks made by Config hold a reference to this object, so it must outlive every step of
// the set-up.
struct Recorder {
    std::vector<int> progress;
    int completed = 0;
    int registered = 0;
};

lua::SetupConfig Config(Recorder& r, int registrations, int options, int perStep) {
    lua::SetupConfig c;
    for (int i = 0; i < registrations; ++i)
        c.registrations.push_back([&r, i](lua::LuaState& s) {
            ++r.registered;
            s.Set("reg" + std::to_string(i), i);
        });
    c.progress = [&r](int p) { r.progress.push_back(p); };
    c.completed = [&r] { ++r.completed; };
    c.options = options;
    c.perStep = perStep;
    return c;
}

TEST(LuaSetupTest, RegistersInSlicesAndCompletesInALaterStep) {
    lua::LuaState s;
    Recorder r;
    lua::LuaSetup setup(s, Config(r, 40, lua::kSetupNativeModules, 16));
    EXPECT_EQ(r.registered, 0) << "nothing runs when the set-up is made";
    // Forty registrations at 16 a step give 16, 32 and then the remaining 8. The fourth step
    // registers nothing and only finishes the set-up.
    const int expectRegistered[] = {16, 32, 40, 40};
    for (int step = 0; step < 4; ++step) {
        bool done = setup.Step();
        EXPECT_EQ(r.registered, expectRegistered[step]) << step;
        EXPECT_EQ(done, step == 3) << step;
        EXPECT_EQ(r.completed, step == 3 ? 1 : 0) << step;
    }
    // The percentage is the share registered: 16 of 40 is 40, 32 of 40 is 80. The second 100 comes
    // from the finishing step.
    EXPECT_EQ(r.progress, (std::vector<int>{40, 80, 100, 100}));
    // Stepping a finished set-up is harmless: it reports done again and does not repeat the
    // completed callback.
    EXPECT_TRUE(setup.Step());
    EXPECT_EQ(r.completed, 1);
    EXPECT_EQ(s.GetAs<int>("reg39"), 39);
    EXPECT_TRUE(s.GetFunction("package.preload.cjson"));
}

TEST(LuaSetupTest, NativeModulesComeOnlyWithTheirOption) {
    // The braces turn the enumerators into int, because a braced list in a range-for needs one
    // common type and the combined flags are already an int.
    for (int options : {int{lua::kSetupNone}, int{lua::kSetupExtensionLibraries}, int{lua::kSetupNativeModules},
                        lua::kSetupExtensionLibraries | lua::kSetupNativeModules}) {
        SCOPED_TRACE(options);
        lua::LuaState s;
        Recorder r;
        lua::LuaSetup setup(s, Config(r, 0, options, 16));
        EXPECT_TRUE(setup.Step()) << "an empty list completes at the first step";
        EXPECT_EQ(s.GetFunction("package.preload.lpeg").IsValid(), (options & lua::kSetupNativeModules) != 0);
    }
}

TEST(LuaSetupTest, TheHostMayOpenTheNativeModulesItself) {
    lua::LuaState s;
    Recorder r;
    auto config = Config(r, 1, lua::kSetupNativeModules, 16);
    bool opened = false;
    config.openNativeModules = [&](lua_State* L) {
        opened = true;
        lua_pushinteger(L, 1);  // left on the stack: the set-up empties it
    };
    lua::LuaSetup setup(s, std::move(config));
    while (!setup.Step()) {
    }
    EXPECT_TRUE(opened);
    EXPECT_EQ(lua_gettop(s.L()), 0);
    // The host's function replaces the built-in opening, so the option alone no longer brings
    // lpeg.
    EXPECT_FALSE(s.GetFunction("package.preload.lpeg"));
}

TEST(LuaSetupTest, AFailingRegistrationIsLoggedAndTheRestGoOn) {
    lua::LuaState s;
    Recorder r;
    auto config = Config(r, 2, 0, 1);
    // The throwing entry goes between the two recording ones. A count of 2 then shows that the
    // entry after the failure ran as well.
    config.registrations.insert(config.registrations.begin() + 1,
                                [](lua::LuaState&) { throw std::runtime_error("bad class"); });
    engine::LogCapture cap;
    lua::LuaSetup setup(s, std::move(config));
    while (!setup.Step()) {
    }
    EXPECT_EQ(r.registered, 2);
    EXPECT_TRUE(cap.ContainsFragment("bad class"));
}

TEST(LuaSetupTest, AThrowingProgressCallbackIsLoggedAndTheSetUpStillCompletes) {
    lua::LuaState s;
    Recorder r;
    auto config = Config(r, 3, lua::kSetupNativeModules, 1);
    // Throws at every report, so both the registering steps and the finishing one have to survive
    // it.
    config.progress = [](int) { throw std::runtime_error("progress bar gone"); };
    engine::LogCapture cap;
    lua::LuaSetup setup(s, std::move(config));
    bool done = false;
    // The bound keeps the test from hanging should the set-up never report done.
    for (int step = 0; step < 10 && !done; ++step) EXPECT_NO_THROW(done = setup.Step()) << step;
    EXPECT_TRUE(done);
    EXPECT_EQ(r.registered, 3);
    EXPECT_EQ(r.completed, 1);
    EXPECT_TRUE(s.GetFunction("package.preload.cjson"));
    EXPECT_TRUE(cap.ContainsFragment("progress bar gone"));
}

struct Host : engine::Component {};

TEST(LuaSetupTest, RunsOverTheEnginesFrames) {
    engine::Engine eng;
    lua::LuaState s;
    Recorder r;
    // Shared, because the coroutine keeps the set-up as well and the test still asks it
    // afterwards.
    auto setup = std::make_shared<lua::LuaSetup>(s, Config(r, 3, lua::kSetupNativeModules, 1));
    auto* host = engine::SceneObject::Create("LuaHost")->AddComponent<Host>();
    host->StartCoroutine(lua::RunOverFrames(setup));
    EXPECT_EQ(r.registered, 0) << "not in the frame the set-up started";
    eng.Step(0.033f);
    EXPECT_EQ(r.registered, 1);
    // One registration per frame: two more frames register the rest and the third completes.
    eng.RunFrames(3);
    EXPECT_EQ(r.completed, 1);
    EXPECT_TRUE(setup->Done());
}

TEST(LuaSetupTest, StartSetupRunsOnAHiddenObjectThatSurvivesSceneLoads) {
    engine::Engine eng;
    lua::LuaState s;
    Recorder r;
    auto setup = lua::StartSetup(s, Config(r, 2, 0, 1));
    EXPECT_EQ(r.registered, 0);
    EXPECT_TRUE(eng.RunUntil([&] { return setup->Done(); }, 10));
    EXPECT_EQ(r.completed, 1);
    // Two registrations, one per frame, give 50 and 100, and completion reports 100 again.
    EXPECT_EQ(r.progress, (std::vector<int>{50, 100, 100}));
}

TEST(LuaSetupTest, WithoutAnEngineTheSetUpIsSteppedByHand) {
    lua::LuaState s;
    Recorder r;
    engine::LogCapture cap;
    // With no engine there are no frames to run on. That is logged as one error, and the returned
    // set-up is still usable by hand.
    auto setup = lua::StartSetup(s, Config(r, 1, 0, 1));
    EXPECT_EQ(cap.Errors().size(), 1u);
    while (!setup->Step()) {
    }
    EXPECT_EQ(r.completed, 1);
}

TEST(LuaSetupTest, ASetUpWhoseStateClosedEndsWithoutTouchingIt) {
    engine::Engine eng;
    Recorder r;
    // Held by pointer so that the state can be closed in mid-set-up while the engine and the
    // routine go on.
    auto state = std::make_unique<lua::LuaState>();
    auto setup = lua::StartSetup(*state, Config(r, 4, lua::kSetupNativeModules, 1));
    eng.Step(0.033f);
    EXPECT_EQ(r.registered, 1);
    state.reset();  // the routine still holds the set-up
    // Enough frames for the three open registrations and the completion, had the set-up gone on.
    // The counts must stay where they were.
    eng.RunFrames(6);
    EXPECT_EQ(r.registered, 1);
    EXPECT_EQ(r.completed, 0);
    // Done means only that no work is left. Cancelled tells this end apart from a completed one.
    EXPECT_TRUE(setup->Done());
    EXPECT_TRUE(setup->Cancelled());
}

TEST(LuaSetupTest, ACancelledSetUpRunsNothingMore) {
    lua::LuaState s;
    Recorder r;
    lua::LuaSetup setup(s, Config(r, 4, lua::kSetupNativeModules, 1));
    EXPECT_FALSE(setup.Step());
    setup.Cancel();
    EXPECT_TRUE(setup.Step());
    EXPECT_EQ(r.registered, 1);
    EXPECT_EQ(r.completed, 0);
    // One of four registrations ran before the cancel, so progress stays at 25 and does not jump
    // to 100.
    EXPECT_EQ(setup.Progress(), 25);
    EXPECT_FALSE(s.GetFunction("package.preload.cjson"));
}

}  // namespace
