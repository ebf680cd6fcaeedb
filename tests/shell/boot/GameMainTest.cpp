/*
 * Steps the boot object frame by frame through its Splash, Update, Loading and Map states and
 * checks what each one shows, logs or hands to the Lua scripts. The fixture supplies the
 * configuration text, an in-memory script source and a builder for "MainScene"; Boot then creates
 * the first scene, and RunToMap steps frames while sending the event that the update state waits
 * for. FakeScreen writes the loading events into a log held by the fixture, and the main script
 * appends its calls to a Lua table that LuaCalls copies out. Switches such as withPanel must be
 * set before Boot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "content/update/BXGameUpdater.h"
#include "content/update/IUpdateHandler.h"
#include "foundation/events/EventConstants.h"
#include "foundation/events/EventManager.h"
#include "foundation/events/GameEventArgs.h"
#include "foundation/events/TEventArgs.h"
#include "foundation/performance/BXPowerSaveData.h"
#include "foundation/performance/PerformanceManager.h"
#include "net/connection/SkynetClientManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Housekeeping.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/script/ScriptFunction.h"
#include "shell/boot/GameFSM.h"
#include "shell/boot/GameMain.h"
#include "shell/lua/BxLuaScriptMng.h"
#include "tests/net/LoopbackServer.h"

using namespace varnelo;
using varnelo::Constants::EventConstants;

namespace {

// What the update screen was shown; kept by the test, as the screen goes with its scene.
struct ScreenLog {
    // The percent stays -1 from the state event until its progress event arrives, so a text that
    // never got a percentage fails the comparison with the expected pairs.
    std::vector<std::pair<std::string, int>> pairs;  // (text, percent)
    std::vector<std::string> order;                  // "13", "14", "15" as they arrive
    // Both are engine times in seconds, with -1 meaning that the event has not come.
    float lastPairTime = -1, completedTime = -1;
};

// The update panel's screen: records what the loading sequence shows on it.
struct FakeScreen : engine::Component, BX::Util::IUpdateHandler {
    // Keeps a reference, not a copy, so the log has to outlive every event this component handles.
    explicit FakeScreen(ScreenLog* log) : shown(*log) {}
    ScreenLog& shown;

    // Registers three handlers bound to this object. OnDestroy removes the same three event and
    // method pairs; a handler left behind would point into a destroyed component once the first
    // scene is replaced.
    void Awake() override {
        auto* em = EventManager::Instance();
        em->AddListener(EventConstants::SetUpGameStateChanged, EventManager::Handler::Bind<&FakeScreen::OnState>(this));
        em->AddListener(EventConstants::SetUpGameProgressChanged, EventManager::Handler::Bind<&FakeScreen::OnProgress>(this));
        em->AddListener(EventConstants::SetUpGameCompleted, EventManager::Handler::Bind<&FakeScreen::OnCompleted>(this));
    }
    void OnDestroy() override {
        auto* em = EventManager::Instance();
        em->RemoveListener(EventConstants::SetUpGameStateChanged, EventManager::Handler::Bind<&FakeScreen::OnState>(this));
        em->RemoveListener(EventConstants::SetUpGameProgressChanged, EventManager::Handler::Bind<&FakeScreen::OnProgress>(this));
        em->RemoveListener(EventConstants::SetUpGameCompleted, EventManager::Handler::Bind<&FakeScreen::OnCompleted>(this));
    }
    // Opens a new pair that the next progress event completes. The cast relies on the sender using
    // GameLoadStateArgs for this event, as nothing checks the type here.
    void OnState(BX::EventArgs* a) {
        shown.order.push_back("13");
        shown.pairs.emplace_back(static_cast<Event::GameLoadStateArgs*>(a)->StateText, -1);
    }
    void OnProgress(BX::EventArgs* a) {
        shown.order.push_back("14");
        // The percentage belongs to the latest text. With no text yet, the event is still noted in
        // the order and in the time, but no pair is made.
        if (!shown.pairs.empty()) shown.pairs.back().second = static_cast<Event::GameLoadProgressArgs*>(a)->Progress;
        shown.lastPairTime = engine::Time::time();
    }
    void OnCompleted(BX::EventArgs*) {
        shown.order.push_back("15");
        shown.completedTime = engine::Time::time();
    }

    // The interface has to be implemented for the component to serve as an update handler. The
    // tests look only at which handler is installed, so the bodies do nothing.
    void OnBeginUpdate() override {}
    void OnCheckUpdate() override {}
    void OnBreakUpdate(int) override {}
    void OnApplicationUpdate(const std::string&, const std::string&) override {}
    void OnApplicationForceUpdate(const std::string&, const std::string&) override {}
    void OnBeginDownloadBundles(int, float) override {}
    void OnDownloadBundlesProgressChanged(int, float, float) override {}
    void OnDownloadBundlesError(int) override {}
    void OnFinishDownloadBundles() override {}
    void OnUpdateError(int) override {}
    void OnReceiveServerCommand(const std::string&) override {}
    void OnFinishUpdate() override {}
    std::optional<std::string> GetPackChannel() override { return std::nullopt; }
};

// Records every frame function as "name@frame" (and pause/focus flags) in `calls`.
constexpr const char* kMain = R"(
calls = {}
local function note(s) calls[#calls + 1] = s end
local frame = 0
function main() note("main") end
function Update() frame = frame + 1; note("Update") end
function LateUpdate() end
function FixedUpdate() end
function LiteUpdate() note("LiteUpdate") end
function OnApplicationPause(p) note("pause:" .. tostring(p)) end
function OnApplicationFocus(f) note("focus:" .. tostring(f)) end
LuaBridgeUtil = { OnApplicationQuit = function() note("quit") end }
)";

class BootTest : public ::testing::Test {
protected:
    engine::Engine eng;
    // The scripts by path. The source set in SetUp looks them up at the moment of the request, so
    // a path missing from this map is reported as nullopt rather than as an empty script.
    std::map<std::string, std::string> scripts{{"Lua/main.txt", kMain}};
    // Read when "MainScene" is built, not when the boot object is created.
    bool withCameras = true;
    bool withPanel = true;

    void SetUp() override {
        engine::Resources::RegisterText("Configuration", R"({"HotUpdate":"http://127.0.0.1:9/update"})");
        BxLuaScriptMng::SetScriptSource([this](const std::string& path) -> std::optional<std::string> {
            auto it = scripts.find(path);
            if (it == scripts.end()) return std::nullopt;
            return it->second;
        });
        // The builder runs when the scene is loaded. With withCameras off it still makes the empty
        // "Cameras" parent, so the scene exists but the two cameras under it do not.
        eng.RegisterScene("MainScene", [this](engine::Engine&) {
            auto* cams = engine::SceneObject::Create("Cameras");
            if (!withCameras) return;
            for (const char* name : {"UICamera", "UITopCanvasCamera"}) {
                auto* c = engine::SceneObject::Create(name, cams);
                c->AddComponent<engine::Camera>();
                // Created inactive, so that finding them active later proves the map state
                // switched them on.
                c->SetActive(false);
            }
        });
    }

    // The first scene: the update panel with its screen, and the boot object.
    GameMain* Boot() {
        // The object names matter: the update state looks for "UIRoot/UpdatePanel". The panel is
        // made before the boot object, so it is there when the states start running.
        if (withPanel) {
            auto* root = engine::SceneObject::Create("UIRoot");
            screen = engine::SceneObject::Create("UpdatePanel", root)->AddComponent<FakeScreen>(&shown);
        }
        return engine::SceneObject::Create("Boot")->AddComponent<GameMain>();
    }

    std::string StateName() const {
        GameMain* main = GameMain::Instance();
        // Guards against a missing boot object as well as a missing state manager. Both cases, and
        // any state not in the list below, such as ThrowingState, give "none".
        auto* s = main && main->StateMgr() ? main->StateMgr()->CurrentState() : nullptr;
        if (dynamic_cast<GameFSM::SplashState*>(s)) return "Splash";
        if (dynamic_cast<GameFSM::UpdateState*>(s)) return "Update";
        if (dynamic_cast<GameFSM::LoadingState*>(s)) return "Loading";
        if (dynamic_cast<GameFSM::MapState*>(s)) return "Map";
        return "none";
    }

    // Steps frames, noting each state change, until the map state or the limit.
    std::vector<std::string> RunToMap(int maxFrames = 600) {
        // Starts with the state at the time of the call, so a run right after Boot begins with
        // "Splash". Only changes are appended, however many frames a state lasts.
        std::vector<std::string> trace{StateName()};
        for (int i = 0; i < maxFrames && trace.back() != "Map"; ++i) {
            // The finish event is sent by hand, in place of an update run, and is repeated each
            // frame until the state has marked itself completed. The state change then follows in
            // a later step.
            if (trace.back() == "Update" && !GameMain::Instance()->StateMgr()->GetState<GameFSM::UpdateState>()->updateCompleted())
                EventManager::Instance()->SendEvent(EventConstants::FinishUpdateGame, nullptr);
            eng.Step(1.0f / 30);
            // The state is sampled once per step, so a state entered and left within a single step
            // would not appear in the trace.
            if (StateName() != trace.back()) trace.push_back(StateName());
        }
        return trace;
    }

    std::vector<std::string> LuaCalls() {
        auto* L = BxLuaScriptMng::Instance()->LuaSvr();
        // Returns a copy, so a caller can compare it with a later one. Without a Lua state, or
        // without a "calls" table in it, the result is an empty list.
        return L ? L->GetAs<std::vector<std::string>>("calls").value_or(std::vector<std::string>{})
                 : std::vector<std::string>{};
    }

    FakeScreen* screen = nullptr;  // gone once "MainScene" replaces the first scene
    ScreenLog shown;
};

// No frame is stepped before the first checks, so the settings and the splash state must be in
// place as soon as the component has been added.
TEST_F(BootTest, CreationSetsTheEngineUpAndEntersSplash) {
    GameMain* main = Boot();
    EXPECT_EQ(GameMain::Instance(), main);
    EXPECT_EQ(StateName(), "Splash");
    const auto& app = eng.application();
    EXPECT_TRUE(app.runInBackground);
    EXPECT_EQ(app.targetFrameRate, 30);
    EXPECT_EQ(app.vSyncCount, 0);
    EXPECT_EQ(app.skinWeights, 4);
    EXPECT_EQ(app.sleepTimeout, -1);
    EXPECT_TRUE(main->sceneObject()->dontDestroyOnLoad());

    engine::Destroy(main->sceneObject());
    // The destroy gets a frame to take effect before the instance pointer is checked.
    eng.Step(1.0f / 30);
    EXPECT_EQ(GameMain::Instance(), nullptr);  // not left pointing at a dead component
}

TEST_F(BootTest, DestroyedDuringTheUpdateStateItLeavesNothingPointingIntoItsStates) {
    GameMain* main = Boot();
    eng.RunFrames(2);
    ASSERT_EQ(StateName(), "Update");
    engine::Destroy(main->sceneObject());
    eng.Step(1.0f / 30);
    // The updater and the event manager are reached through Instance() and do not go with the boot
    // object, so the state must unhook itself from both when its owner is destroyed halfway.
    EXPECT_EQ(BX::BXGameUpdater::Instance()->UpdateHandler, nullptr);
    EXPECT_EQ(EventManager::Instance()->ListenerCount(EventConstants::FinishUpdateGame), 0u);
    EventManager::Instance()->SendEvent(EventConstants::FinishUpdateGame, nullptr);  // reaches no freed state
}

TEST_F(BootTest, UpdateStateHooksTheUpdaterAndLeavesOnlyAfterTheEvent) {
    Boot();
    eng.Step(1.0f / 30);  // the splash routine waits one frame
    eng.Step(1.0f / 30);
    ASSERT_EQ(StateName(), "Update");
    BX::BXGameUpdater* updater = BX::BXGameUpdater::Instance();
    // FakeScreen has two bases, so its address as an IUpdateHandler can differ from its address as
    // a component. The cast makes the comparison use the right one.
    EXPECT_EQ(updater->UpdateHandler, static_cast<BX::Util::IUpdateHandler*>(screen));
    EXPECT_TRUE(updater->IsOnlineGame);
    EXPECT_EQ(updater->ResourceID, "11");
    // This is the "HotUpdate" value from the configuration text registered in SetUp.
    EXPECT_EQ(updater->UpdateURL, "http://127.0.0.1:9/update");

    // A listener after the state's own sees the state unchanged inside the dispatch.
    std::string during;
    EventManager::Instance()->AddListener(EventConstants::FinishUpdateGame,
                                          EventManager::Handler(nullptr, [&](BX::EventArgs*) { during = StateName(); }));
    EventManager::Instance()->SendEvent(EventConstants::FinishUpdateGame, nullptr);
    // The event only marks the update as done: the state is the same during the dispatch and after
    // it, and changes in the next step. Changing it at once would remove the state's listener
    // while the event is still being sent.
    EXPECT_EQ(during, "Update");
    EXPECT_EQ(StateName(), "Update");
    eng.Step(1.0f / 30);
    EXPECT_EQ(StateName(), "Loading");
    EXPECT_EQ(updater->UpdateHandler, nullptr);
    EXPECT_EQ(EventManager::Instance()->ListenerCount(EventConstants::FinishUpdateGame), 1u);  // ours only
}

TEST_F(BootTest, LoadingShowsItsFivePairsThenCompletesAndTheMapRunsTheScripts) {
    Boot();
    EXPECT_EQ(RunToMap(), (std::vector<std::string>{"Splash", "Update", "Loading", "Map"}));
    const std::vector<std::pair<std::string, int>> expected{
        {"正在加载基础资源·...", 5}, {"正在解析脚本文件·...", 30}, {"正在加载战斗资源·...", 60},
        {"正在渲染游戏图像·...", 80}, {"正在进入游戏场景·...", 80}};
    // Texts and percentages are compared together and in order. The last two stages both show 80,
    // so the percentage alone would not tell them apart.
    EXPECT_EQ(shown.pairs, expected);
    EXPECT_EQ(shown.order, (std::vector<std::string>{"13", "14", "13", "14", "13", "14", "13", "14", "13", "14", "15"}));
    // At least 0.2 s of engine time must lie between the last percentage and the completed event;
    // the small allowance covers rounding in the float times.
    EXPECT_GE(shown.completedTime - shown.lastPairTime, 0.2f - 1e-4f);
    EXPECT_EQ(engine::shaderWarmupCount(), 1);
    EXPECT_EQ(eng.activeSceneName(), "MainScene");
    EXPECT_NE(GameMain::Instance(), nullptr);  // survived the scene load
    // Five state events leave a single idle record, which fits each one being returned before the
    // next is taken.
    EXPECT_EQ(Event::TEventArgs<Event::GameLoadStateArgs>::IdleCount(), 1u);  // back in its pool

    auto* map = GameMain::Instance()->StateMgr()->GetState<GameFSM::MapState>();
    ASSERT_NE(map->uiCamera(), nullptr);
    EXPECT_TRUE(map->uiCamera()->sceneObject()->activeSelf());
    EXPECT_TRUE(map->uiTopCamera()->sceneObject()->activeSelf());
    ASSERT_FALSE(LuaCalls().empty());
    // "main" has to come before any "Update", since the frame functions rely on what the main
    // script sets up.
    EXPECT_EQ(LuaCalls().front(), "main");
}

TEST_F(BootTest, LiteUpdateRunsOnEngineFrameCountsThatAreMultiplesOfFifteen) {
    Boot();
    ASSERT_EQ(RunToMap().back(), "Map");
    std::vector<int> liteFrames;
    for (int i = 0; i < 50; ++i) {
        // The size before the step marks where this frame's calls begin, so that only the new
        // entries are looked at.
        size_t before = LuaCalls().size();
        // Read before the step, because this is the number the frame about to run is judged by.
        int frame = engine::Time::frameCount();
        eng.Step(1.0f / 30);
        auto calls = LuaCalls();
        std::vector<std::string> now(calls.begin() + before, calls.end());
        ASSERT_FALSE(now.empty());
        EXPECT_EQ(now.front(), "Update");
        // "LiteUpdate" is accepted only directly after "Update" in the same frame.
        if (now.size() > 1 && now[1] == "LiteUpdate") {
            liteFrames.push_back(frame);
        }
    }
    // Any 50 consecutive frame numbers hold at least three multiples of 15: frames 1 to 50 hold
    // 15, 30 and 45.
    ASSERT_GE(liteFrames.size(), 3u);
    for (int f : liteFrames) EXPECT_EQ(f % 15, 0) << f;
}

// The boot tick drives the performance manager with the engine's input: an untouched
// device saves power, and a finger on the screen ends it in the running game.
TEST_F(BootTest, ATouchOnTheScreenEndsPowerSavingInTheRunningGame) {
    // Input is reached through static calls and is not part of the fixture, so it is cleared
    // first; a touch still held would keep the device from counting as untouched.
    engine::Input::Reset();
    // Registered before Boot so that the performance manager finds these settings, with a short
    // trigger time, when it starts.
    engine::Resources::Register("BXPowerSaveData", std::make_shared<BX::Performance::BXPowerSaveData>(
                                                       BX::Performance::BXPowerSaveData::Fields{.m_Enable = true,
                                                                                                .m_TriggerTime = 3}));
    Boot();
    ASSERT_EQ(RunToMap().back(), "Map");
    // The wait ends after at most 200 steps whether or not the mode was entered, so the next line
    // checks the condition again.
    eng.RunUntil([] { return BX::PerformanceManager::Instance()->IsInPowerSaveMode(); }, 200);
    ASSERT_TRUE(BX::PerformanceManager::Instance()->IsInPowerSaveMode());
    EXPECT_EQ(eng.application().targetFrameRate, 10);

    engine::Input::BeginTouch(0, {320, 240});
    // One step is enough: the same tick that sees the finger ends the mode and puts the frame rate
    // back from 10 to 30.
    eng.Step(1.0f / 30);
    EXPECT_FALSE(BX::PerformanceManager::Instance()->IsInPowerSaveMode());
    EXPECT_EQ(eng.application().targetFrameRate, 30);
    engine::Input::EndTouch(0);
    // The touch must also have restarted the idle time. If the time from before the touch still
    // counted, power saving would come back during these frames.
    eng.RunFrames(80);  // well under 3 s
    EXPECT_FALSE(BX::PerformanceManager::Instance()->IsInPowerSaveMode());
}

TEST_F(BootTest, PauseAndFocusReachTheScriptsOnlyInTheMapState) {
    Boot();
    // The same two signals are sent again in the map state. The counts of exactly one below would
    // be two if the early ones had been kept and delivered later.
    eng.Pause(true);  // splash: nothing
    eng.Focus(false);
    ASSERT_EQ(RunToMap().back(), "Map");
    eng.Pause(true);
    eng.Focus(false);
    eng.Step(1.0f / 30);
    auto calls = LuaCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "pause:true"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "focus:false"), 1);
    // Pause and focus draw on the same pool of records, and after all four signals only one idle
    // record exists, so each was returned before the next was needed.
    EXPECT_EQ(Event::TEventArgs<Event::BoolValueArgs>::IdleCount(), 1u);

    eng.Quit();
    // Read without another step, so the quit call must reach the script inside Quit itself.
    calls = LuaCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "quit"), 1);
}

TEST_F(BootTest, AMissingPanelOrCamerasIsLoggedAndTheStateWaits) {
    withPanel = false;
    withCameras = false;
    engine::LogCapture log;
    Boot();
    // Without the panel the state logs its message and stays in Update instead of failing, however
    // many frames pass.
    eng.RunFrames(5);
    EXPECT_EQ(StateName(), "Update");
    EXPECT_TRUE(log.ContainsFragment("no \"UIRoot/UpdatePanel\" in the scene; waiting"));

    // The panel appears: the state hooks up and goes on.
    auto* root = engine::SceneObject::Create("UIRoot");
    // Built by hand just as Boot would have done it, and the next step alone must be enough for
    // the waiting state to find it.
    screen = engine::SceneObject::Create("UpdatePanel", root)->AddComponent<FakeScreen>(&shown);
    eng.Step(1.0f / 30);
    EXPECT_EQ(BX::BXGameUpdater::Instance()->UpdateHandler, static_cast<BX::Util::IUpdateHandler*>(screen));
    // withCameras is still off here. The map state is entered all the same, and it is inside that
    // state that the wait for the cameras takes place.
    ASSERT_EQ(RunToMap().back(), "Map");
    EXPECT_TRUE(log.ContainsFragment("\"UICamera\" and \"UITopCanvasCamera\" not found; waiting"));
    eng.RunFrames(3);  // still running, no crash
}

TEST_F(BootTest, QuitBeforeTheMapCallsNothingInTheScripts) {
    Boot();
    // Nobody sends the finish event, so three frames cannot take the boot object past the update
    // state.
    eng.RunFrames(3);
    engine::LogCapture log;
    eng.Quit();
    EXPECT_TRUE(LuaCalls().empty());
    EXPECT_TRUE(log.Errors().empty());
}

// A flag handler that throws still gives its record back to the pool.
struct ThrowingState : FSM::FSMState<GameMain> {
    void OnEvent(int, BX::EventArgs*) override { throw std::runtime_error("state failed"); }
};

TEST_F(BootTest, AFlagRecordGoesBackToItsPoolWhenTheStateThrows) {
    GameMain* main = Boot();
    // The state is added by the test because the normal boot sequence does not contain it; the
    // manager can then change to it by type.
    main->StateMgr()->AddState<ThrowingState>();
    eng.Step(1.0f / 30);
    main->StateMgr()->ChangeState<ThrowingState>();
    engine::LogCapture log;
    size_t idle = Event::TEventArgs<Event::BoolValueArgs>::IdleCount();
    eng.Pause(true);
    // The exception is logged and does not leave Pause, so the test goes on to check the pool.
    EXPECT_TRUE(log.ContainsFragment("state failed"));
    // The record must be idle again after the throw. From an empty pool, one is made and returned,
    // so 0 becomes 1; from a pool that has one, it is taken and put back, so 1 stays 1.
    EXPECT_EQ(Event::TEventArgs<Event::BoolValueArgs>::IdleCount(), std::max<size_t>(idle, 1));
}

TEST_F(BootTest, LowMemoryStepsAreSpacedAndTwoSignalsRunSideBySide) {
    Boot();
    eng.Step(1.0f / 30);
    // The memory steps have to work before any Lua state exists, which is the case this early in
    // the boot.
    ASSERT_EQ(BxLuaScriptMng::Instance()->LuaSvr(), nullptr);  // no Lua state yet
    // The counters are global to the engine, so the test compares against their values at this
    // point and not against zero.
    int unloads = engine::unloadUnusedAssetsCount();
    int collections = engine::garbageCollectionCount();
    eng.LowMemory();
    eng.RunFrames(10, 0.1f);  // 1 s: the 3 s gaps hold the rest back
    EXPECT_EQ(engine::unloadUnusedAssetsCount(), unloads);
    eng.LowMemory();
    // The first signal is now 7 s old and the second 6 s. Only the first has unloaded, so the
    // unload comes later than 6 s after a signal and no later than 7 s.
    eng.RunFrames(60, 0.1f);  // 6 s more: the first reached its unload, the second not yet
    EXPECT_EQ(engine::unloadUnusedAssetsCount(), unloads + 1);
    // Another 20 s lets the second signal finish its own steps. A second signal that replaced or
    // joined the first would leave the count at one unload.
    eng.RunFrames(200, 0.1f);
    EXPECT_EQ(engine::unloadUnusedAssetsCount(), unloads + 2);
    EXPECT_EQ(engine::garbageCollectionCount(), collections + 2);
}

}  // namespace

// A game-server message that arrived before a frame reaches the scripts' receive function
// in that frame's pump, before the main script's "Update" of the same frame.
TEST_F(BootTest, GameServerMessagesReachTheScriptsBeforeTheFramesUpdate) {
    Boot();
    ASSERT_EQ(RunToMap().back(), "Map");
    bxtest::EchoServer echo;
    // Counts the "Update" calls made so far; called inside the receive function, it tells whether
    // this frame's call has already happened.
    auto updates = [this] {
        auto calls = LuaCalls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), "Update"));
    };
    // The starting values cannot come from the callbacks: -99 means not yet connected, and a
    // negative frame means nothing received.
    int connected = -99, updatesAtReceive = -1, frameAtReceive = -1;
    auto onConnect = std::make_shared<BX::NativeScriptFunction>([&](std::span<const BX::ScriptValue>, BX::ScriptValue*) {
        connected = 0;  // called on success only
        return true;
    });
    auto onReceive = std::make_shared<BX::NativeScriptFunction>([&](std::span<const BX::ScriptValue>, BX::ScriptValue*) {
        // Only the first delivery is recorded, so later ones cannot overwrite the frame being
        // checked.
        if (frameAtReceive < 0) {
            updatesAtReceive = updates();
            frameAtReceive = engine::Time::frameCount();
        }
        return true;
    });
    auto* net = BX::Network::SkynetClientManager::Instance();
    net->CreateObject();
    net->Connect("127.0.0.1", echo.Port(), onReceive, onConnect, BX::Network::MODE::TCP);
    // One deadline covers both loops, so the time spent on connecting is taken from the time left
    // for the echo.
    bxtest::Deadline deadline(5000);
    while (connected == -99 && !deadline.Passed()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the kernel's connect, not game time
        eng.Step(1.0f / 30);
    }
    ASSERT_EQ(connected, 0);

    const uint8_t ping[] = {4, 0, 'p', 'i', 'n', 'g'};
    net->Send(std::span<const uint8_t>(ping), sizeof ping);
    std::map<int, int> updatesBeforeFrame;
    while (frameAtReceive < 0 && !deadline.Passed()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the echo's round trip
        // The frame in which the echo arrives is not known beforehand, so the count before every
        // step is stored under its frame number.
        updatesBeforeFrame[engine::Time::frameCount()] = updates();
        eng.Step(1.0f / 30);
    }
    ASSERT_GE(frameAtReceive, 0) << "no echo";
    // If 12 updates had run before frame 40 and the message came in frame 40, the receive function
    // must have seen 12; 13 would mean that the script's "Update" ran first.
    EXPECT_EQ(updatesAtReceive, updatesBeforeFrame[frameAtReceive]);  // this frame's Update not yet run
    // The callbacks refer to local variables of this test, so the connection is closed while those
    // still exist.
    net->Disconnect();
}
