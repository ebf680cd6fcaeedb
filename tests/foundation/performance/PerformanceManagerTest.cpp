/*
 * Checks the manager that dims the screen and lowers the frame rate after idle time, stamps frames
 * to tell when one runs long, passes on low-memory reports and loads its settings by resource
 * name. Most tests use a fixture with a fake platform that records brightness writes; the device
 * tests run the default platform against the scripted Android runtime and the engine's input. Time
 * moves only as the tests step the engine, and each step must come before the manager's update,
 * which reads the new time. The manager is a singleton, so tests destroy it before their engine
 * goes away.
 */
#include "foundation/performance/PerformanceManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/android/Runtime.h"
#include "platform/android/StandardClasses.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

using BX::PerformanceManager;
using BX::Performance::BXPowerSaveData;
using BX::Performance::BXResourceData;

namespace {

// Stands in for the device's touch and brightness. A write also becomes the next reading, as on a
// real screen, so a manager that read the brightness after dimming would save 0.1 and restore that
// instead of the original value.
class FakePlatform : public BX::Performance::IPowerSavePlatform {
public:
    bool held = false;
    std::optional<float> systemBrightness = 0.8f;  // nothing: it cannot be read
    std::vector<float> writes;
    bool IsPointerHeld() override { return held; }
    std::optional<float> GetSystemBrightness() override { return systemBrightness; }
    void SetScreenBrightness(float v) override {
        writes.push_back(v);
        systemBrightness = v;
    }
};

class PerformanceManagerTest : public ::testing::Test {
protected:
    engine::Engine eng;
    // Shared with the manager, so the recorded writes can still be read after the manager is
    // destroyed.
    std::shared_ptr<FakePlatform> platform = std::make_shared<FakePlatform>();

    void SetUp() override { engine::Resources::Clear(); }
    void TearDown() override {
        // Runs while eng is still alive, since members are destroyed after TearDown, and gives the
        // next test a new manager that reads its own settings.
        PerformanceManager::DestroyInstance();
        engine::Resources::Clear();
    }

    // Builds the manager with the given settings. Both resources must be registered before
    // Instance(), because the settings are loaded when the manager is created. The fake platform
    // goes in afterwards, before any frame or switch can use the real one.
    PerformanceManager* Make(BXPowerSaveData::Fields save = {}, BXResourceData::Fields res = {}) {
        engine::Resources::Register("BXPowerSaveData", std::make_shared<BXPowerSaveData>(save));
        engine::Resources::Register("BXResourceData", std::make_shared<BXResourceData>(res));
        PerformanceManager* pm = PerformanceManager::Instance();
        pm->SetPlatform(platform);
        eng.application().targetFrameRate = 30;
        return pm;
    }
    // One frame of the boot tick: the engine frame, then the manager's update first.
    void Frame(float dt) {
        eng.Step(dt);
        PerformanceManager::Instance()->BXUpdate();
    }
};

TEST_F(PerformanceManagerTest, IsBusyCountsRealTimeFromTheFrameStampStrictly) {
    PerformanceManager* pm = Make();
    Frame(0.5f);
    EXPECT_FLOAT_EQ(pm->CurrentFrameStartTime(), 0.5f);
    EXPECT_FALSE(pm->IsBusy(0.1f));
    // 0.125 is exact in binary, so the equality case below is a true tie and not a matter of
    // rounding.
    eng.manualClock()->Advance(0.125);  // time passing inside the frame
    EXPECT_FALSE(pm->IsBusy(0.125f));   // equal is not busy
    // 0.125 s have passed since the stamp at 0.5, which is more than 0.1.
    EXPECT_TRUE(pm->IsBusy(0.1f));
    Frame(0.5f);  // a new stamp
    EXPECT_FALSE(pm->IsBusy(0.1f));
}

TEST_F(PerformanceManagerTest, MissingSettingsFallBackToTheDefaultsWithALog) {
    engine::LogCapture cap;
    PerformanceManager* pm = PerformanceManager::Instance();
    // Creating the manager without registered resources logs one error per settings object, power
    // saving first, and still leaves usable values.
    EXPECT_EQ(cap.Errors(), (std::vector<std::string>{
                                "[PerformanceManager] Settings resource \"BXPowerSaveData\" not found; using the defaults.",
                                "[PerformanceManager] Settings resource \"BXResourceData\" not found; using the defaults."}));
    EXPECT_FALSE(pm->EnablePowerSaveMode());
    EXPECT_FLOAT_EQ(pm->PowerSaveData().TriggerTime(), 120.0f);
    EXPECT_FLOAT_EQ(pm->PowerSaveData().ScreenBrightness(), 0.1f);
    EXPECT_EQ(pm->PowerSaveData().FrameRate(), 10);
    const BXResourceData& r = pm->ResourceData();
    EXPECT_EQ(r.MainCacheCapacity(), 256);
    EXPECT_EQ(r.AssetExpireTime(), 60);
    EXPECT_EQ(r.AssetShrinkInterval(), 90);
    EXPECT_TRUE(r.AutoShrinkPool());
    EXPECT_EQ(r.PoolShrinkInterval(), 90);
    EXPECT_EQ(r.PoolExpireTime(), 60);
    EXPECT_EQ(r.ShrinkPercentage(), 50);
}

TEST_F(PerformanceManagerTest, ShippedSettingsAreLoadedByName) {
    engine::LogCapture cap;
    // Fields not named here keep their defaults, which is why the pool expire time below is still
    // 60.
    PerformanceManager* pm = Make({.m_Enable = true, .m_TriggerTime = 30, .m_FrameRate = 5},
                                  {.m_MainCacheCapacity = 512, .m_AutoShrinkPool = false, .m_ShrinkPercentage = 25});
    EXPECT_TRUE(cap.Errors().empty());
    EXPECT_TRUE(pm->EnablePowerSaveMode());
    EXPECT_FALSE(pm->IsInPowerSaveMode());  // not entered by Init
    EXPECT_FLOAT_EQ(pm->PowerSaveData().TriggerTime(), 30.0f);
    EXPECT_EQ(pm->ResourceData().MainCacheCapacity(), 512);
    EXPECT_FALSE(pm->ResourceData().AutoShrinkPool());
    EXPECT_EQ(pm->ResourceData().ShrinkPercentage(), 25);
    EXPECT_EQ(pm->ResourceData().PoolExpireTime(), 60);
}

TEST_F(PerformanceManagerTest, EntersAfterMoreThanTheTriggerTimeUntouchedAndLeavesOnATouch) {
    PerformanceManager* pm = Make({.m_Enable = true});
    for (int i = 0; i < 120; ++i) Frame(1.0f);  // real time 120: not more than 120
    EXPECT_FALSE(pm->IsInPowerSaveMode());
    // At 121 s the idle time, counted from 0 because nothing was touched, first exceeds 120.
    Frame(1.0f);
    EXPECT_TRUE(pm->IsInPowerSaveMode());
    EXPECT_EQ(eng.application().targetFrameRate, 10);
    EXPECT_EQ(platform->writes, std::vector<float>{0.1f});
    Frame(1.0f);  // stays, and is not entered again
    EXPECT_EQ(platform->writes.size(), 1u);

    platform->held = true;
    Frame(1.0f);
    EXPECT_FALSE(pm->IsInPowerSaveMode());
    EXPECT_EQ(eng.application().targetFrameRate, 30);
    // 0.8 was read before the dimming write, so leaving puts back the user's brightness.
    EXPECT_EQ(platform->writes, (std::vector<float>{0.1f, 0.8f}));
    // 120 + 1 + 1 + 1 frames of one second; the touch is stamped in the same frame that ends power
    // saving.
    EXPECT_FLOAT_EQ(pm->LastInputTime(), 123.0f);
}

TEST_F(PerformanceManagerTest, AHeldTouchRenewsTheIdleTimeEveryFrame) {
    PerformanceManager* pm = Make({.m_Enable = true, .m_TriggerTime = 2});
    platform->held = true;
    for (int i = 0; i < 5; ++i) {
        Frame(1.0f);
        // The stamp follows the current frame for as long as the touch is held, not just the frame
        // in which it began.
        EXPECT_FLOAT_EQ(pm->LastInputTime(), static_cast<float>(i + 1));
    }
    platform->held = false;
    Frame(1.0f);  // 6 - 5 = 1
    Frame(1.0f);  // 2: not more
    EXPECT_FALSE(pm->IsInPowerSaveMode());
    Frame(1.0f);  // 3
    EXPECT_TRUE(pm->IsInPowerSaveMode());
}

TEST_F(PerformanceManagerTest, SwitchedOffThereIsNoIdleWatchingButTouchesAreStillStamped) {
    PerformanceManager* pm = Make({.m_Enable = false, .m_TriggerTime = 1});
    // Five idle seconds against a trigger of one, so only the switch can be what holds the mode
    // back.
    for (int i = 0; i < 5; ++i) Frame(1.0f);
    EXPECT_FALSE(pm->IsInPowerSaveMode());
    platform->held = true;
    Frame(1.0f);
    EXPECT_FLOAT_EQ(pm->LastInputTime(), 6.0f);
    EXPECT_TRUE(platform->writes.empty());
}

TEST_F(PerformanceManagerTest, TheSwitchEntersAndLeavesAtOnce) {
    PerformanceManager* pm = Make();
    pm->SetEnablePowerSaveMode(false);  // same value: nothing
    EXPECT_TRUE(platform->writes.empty());
    // Enters within the call; no frame is stepped and no idle time is needed.
    pm->SetEnablePowerSaveMode(true);
    EXPECT_TRUE(pm->IsInPowerSaveMode());
    EXPECT_EQ(eng.application().targetFrameRate, 10);
    pm->SetEnablePowerSaveMode(true);
    // Setting the same value again must not enter twice: by now the reading is the dimmed 0.1, and
    // saving it would lose the original 0.8.
    EXPECT_EQ(platform->writes.size(), 1u);
    pm->SetEnablePowerSaveMode(false);
    EXPECT_FALSE(pm->IsInPowerSaveMode());
    EXPECT_EQ(eng.application().targetFrameRate, 30);
    EXPECT_EQ(platform->writes, (std::vector<float>{0.1f, 0.8f}));
}

TEST_F(PerformanceManagerTest, SwitchingOffBeforeEverEnteringRestoresThirtyAndFullBrightness) {
    PerformanceManager* pm = Make({.m_Enable = true});
    eng.application().targetFrameRate = 60;
    pm->SetEnablePowerSaveMode(false);
    // The 60 set above is not kept. The rate to restore is saved on entering the mode, and before
    // any entry it is 30.
    EXPECT_EQ(eng.application().targetFrameRate, 30);
    // No brightness has been read yet, so the fallback of 1 is written.
    EXPECT_EQ(platform->writes, std::vector<float>{1.0f});
}

// A brightness read that fails is not restored as 0 (a black screen): the last one read
// is, and full brightness before any was read.
TEST_F(PerformanceManagerTest, AnUnreadableBrightnessRestoresTheLastOneKnown) {
    PerformanceManager* pm = Make();
    engine::LogCapture cap;
    platform->systemBrightness.reset();
    pm->SetEnablePowerSaveMode(true);
    pm->SetEnablePowerSaveMode(false);
    // The first cycle dims to 0.1 and, with no reading known, restores 1.
    EXPECT_EQ(platform->writes, (std::vector<float>{0.1f, 1.0f}));
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{"[PerformanceManager] The system brightness cannot be read; 1 is "
                                                     "restored when power saving ends."});

    platform->systemBrightness = 0.6f;
    pm->SetEnablePowerSaveMode(true);
    pm->SetEnablePowerSaveMode(false);
    // The writes of the previous cycle gave the fake a reading again, so it has to be cleared once
    // more to make this read fail.
    platform->systemBrightness.reset();
    pm->SetEnablePowerSaveMode(true);
    pm->SetEnablePowerSaveMode(false);
    // The second cycle reads 0.6 and restores it; the third cannot read and restores that same 0.6
    // rather than 1.
    EXPECT_EQ(platform->writes, (std::vector<float>{0.1f, 1.0f, 0.1f, 0.6f, 0.1f, 0.6f}));

    platform->systemBrightness = 0.0f;  // a real reading of 0 is a brightness like any other
    pm->SetEnablePowerSaveMode(true);
    pm->SetEnablePowerSaveMode(false);
    EXPECT_EQ(platform->writes.back(), 0.0f);
}

TEST_F(PerformanceManagerTest, PauseAndQuitLeaveThePowerSaveState) {
    PerformanceManager* pm = Make();
    pm->SetEnablePowerSaveMode(true);
    eng.Pause(false);  // resuming changes nothing
    EXPECT_TRUE(pm->IsInPowerSaveMode());
    eng.Pause(true);
    // Pausing restores the screen because the app is leaving the foreground, but the setting
    // itself stays on.
    EXPECT_FALSE(pm->IsInPowerSaveMode());
    EXPECT_EQ(platform->writes.back(), 0.8f);
    EXPECT_TRUE(pm->EnablePowerSaveMode());  // still watching

    // The switch ignores a value it already holds, so it must go off and on again to re-enter the
    // mode at once.
    pm->SetEnablePowerSaveMode(false);
    pm->SetEnablePowerSaveMode(true);
    ASSERT_TRUE(pm->IsInPowerSaveMode());
    // A manager destroyed in force restores the screen; one made again keeps one relay.
    platform->writes.clear();
    PerformanceManager::DestroyInstance();
    EXPECT_EQ(platform->writes, std::vector<float>{0.8f});
    // The new manager loads fresh settings with power saving off, so the switch on the next line
    // is a real change and enters the mode.
    pm = Make();
    pm->SetEnablePowerSaveMode(true);
    platform->writes.clear();
    eng.Quit();
    // Exactly one write on quitting: the destroyed manager no longer reacts to the engine's
    // signal.
    EXPECT_EQ(platform->writes, std::vector<float>{0.8f});
    EXPECT_FALSE(pm->IsInPowerSaveMode());
    EXPECT_EQ(eng.application().targetFrameRate, 30);
    EXPECT_EQ(platform->writes.back(), 0.8f);
}

TEST_F(PerformanceManagerTest, LowMemoryRunsEachSubscriberOncePerReportInOrder) {
    PerformanceManager* pm = Make();
    std::vector<std::string> calls;
    struct Sub {
        std::vector<std::string>* calls;
        std::string name;
        void On() { calls->push_back(name); }
    } a{&calls, "a"}, b{&calls, "b"};
    eng.LowMemory();  // no subscriber: nothing
    // The action holds the method and a pointer to the object, so the subscriber must stay alive
    // while reports can arrive.
    pm->AddOnLowMemory(BX::Action<>::Bind<&Sub::On>(&a));
    pm->AddOnLowMemory(BX::Action<>::Bind<&Sub::On>(&b));
    eng.LowMemory();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    // A newly built action removes the earlier one, so actions compare by method and object and
    // the caller need not keep the original.
    pm->RemoveOnLowMemory(BX::Action<>::Bind<&Sub::On>(&a));
    eng.LowMemory();
    // The list was not cleared, so the first report's "a", "b" is followed by a lone "b" from the
    // second.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "b"}));
}

TEST_F(PerformanceManagerTest, DeviceQualityIsEvaluatedOnceAndCached) {
    PerformanceManager* pm = Make();
    const BX::DeviceQuality q = pm->DeviceRealQuality();
    EXPECT_NE(q, BX::DeviceQuality::UnKnown);
    // Later calls must agree with the first, since callers may base lasting choices on the answer.
    EXPECT_EQ(pm->DeviceRealQuality(), q);
}

}  // namespace


namespace {

// The default platform: brightness through the Android platform calls.
TEST(PerformanceManagerDeviceTest, BrightnessGoesThroughThePlatformCallsAsLevels) {
    engine::Engine eng;
    engine::LogCapture quiet;
    android::Runtime& rt = android::Runtime::Get();
    rt.SetStatic(android::kDeviceClass, "setting.screen_brightness", int32_t{204});  // 0.8
    PerformanceManager* pm = PerformanceManager::Instance();
    eng.application().targetFrameRate = 30;
    // Keeps calls made while the manager was created out of the counts below.
    rt.ClearCalls();
    pm->SetEnablePowerSaveMode(true);
    auto puts = rt.CallsOf("putInt");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].args.at(1), android::Value("screen_brightness"));
    EXPECT_EQ(puts[0].args.at(2), android::Value(int32_t{26}));  // 0.1 x 255 = 25.5, to the even 26
    EXPECT_EQ(eng.application().targetFrameRate, 10);
    pm->SetEnablePowerSaveMode(false);
    puts = rt.CallsOf("putInt");
    ASSERT_EQ(puts.size(), 2u);
    // The stored level survives the trip through a float: 204 / 255 = 0.8, and 0.8 x 255 = 204.
    EXPECT_EQ(puts[1].args.at(2), android::Value(int32_t{204}));
    EXPECT_EQ(eng.application().targetFrameRate, 30);
    // No fixture cleans up here, so the manager is destroyed by hand while its engine still
    // exists.
    PerformanceManager::DestroyInstance();
}

// The default platform: a touch is the engine's primary pointer, held while the first
// touch is on the screen.
TEST(PerformanceManagerDeviceTest, ATouchOnTheEngineScreenEndsPowerSaving) {
    engine::Engine eng;
    engine::LogCapture quiet;
    // Resources and input are global, and without a fixture what an earlier test left in them
    // would leak into this one.
    engine::Resources::Clear();
    engine::Input::Reset();
    engine::Resources::Register("BXPowerSaveData", std::make_shared<BXPowerSaveData>(BXPowerSaveData::Fields{
                                                       .m_Enable = true, .m_TriggerTime = 2}));
    PerformanceManager* pm = PerformanceManager::Instance();
    eng.application().targetFrameRate = 30;
    auto frame = [&] {
        // The step moves the clock and the input on to the new frame; the update after it then
        // judges that frame's touch and time.
        eng.Step(1.0f);
        pm->BXUpdate();
    };
    for (int i = 0; i < 3; ++i) frame();  // 3 s untouched
    ASSERT_TRUE(pm->IsInPowerSaveMode());
    ASSERT_EQ(eng.application().targetFrameRate, 10);

    engine::Input::BeginTouch(0, {200, 300});
    frame();
    EXPECT_FALSE(pm->IsInPowerSaveMode());
    EXPECT_EQ(eng.application().targetFrameRate, 30);
    // Three idle frames and this one put the clock at 4 s.
    EXPECT_FLOAT_EQ(pm->LastInputTime(), 4.0f);
    frame();  // held: the idle time is renewed
    EXPECT_FLOAT_EQ(pm->LastInputTime(), 5.0f);
    engine::Input::EndTouch(0);
    frame();  // lifted in this frame: not a touch any more
    // The clock is at 6 s here, but the stamp stays at the last frame in which the finger was
    // down.
    EXPECT_FLOAT_EQ(pm->LastInputTime(), 5.0f);
    frame();
    EXPECT_FALSE(pm->IsInPowerSaveMode()) << "2 s since the touch: not more";
    // 8 - 5 = 3 s since the last stamp, more than the trigger of 2.
    frame();
    EXPECT_TRUE(pm->IsInPowerSaveMode());
    PerformanceManager::DestroyInstance();
    engine::Resources::Clear();
}

TEST(PerformanceManagerDeviceTest, AFailedSystemReadRestoresFullBrightness) {
    engine::Engine eng;
    engine::LogCapture quiet;
    android::Runtime& rt = android::Runtime::Get();
    // Null in place of a number makes the setting unreadable, which must differ from a reading of
    // 0.
    rt.SetStatic(android::kDeviceClass, "setting.screen_brightness", nullptr);  // the read fails
    PerformanceManager* pm = PerformanceManager::Instance();
    rt.ClearCalls();
    pm->SetEnablePowerSaveMode(true);
    pm->SetEnablePowerSaveMode(false);
    const auto puts = rt.CallsOf("putInt");
    ASSERT_EQ(puts.size(), 2u);
    // The first write is the dimmed level; the second is the fallback brightness, 1 x 255 = 255.
    EXPECT_EQ(puts[1].args.at(2), android::Value(int32_t{255})) << "not 0, a dark screen";
    PerformanceManager::DestroyInstance();
}

}  // namespace

TEST(PerformanceManagerEngineTest, ALaterEngineKeepsItsListenersWhenTheManagerGoes) {
    engine::Resources::Clear();
    // Held in an optional so that the second engine is built in the same storage as the first;
    // comparing addresses therefore cannot tell the two apart.
    std::optional<engine::Engine> eng;
    eng.emplace();
    PerformanceManager::Instance();  // subscribes to the first engine's low-memory signal
    eng.reset();
    eng.emplace();  // the same address, a new run
    int heard = 0;
    eng->AddLowMemoryListener([&] { ++heard; });
    // The manager's subscription ended with the first engine, so its cleanup must not remove a
    // listener from the second just because the address matches.
    PerformanceManager::DestroyInstance();
    eng->LowMemory();
    EXPECT_EQ(heard, 1) << "the listener of the new engine is not the manager's";
}
