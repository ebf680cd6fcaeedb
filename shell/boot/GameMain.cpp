/*
 * Drives start-up and the frame loop from one component. Awake builds the state machine and enters
 * SplashState; the states then start the routines below on this component, and those routines move
 * the machine on: Initialize to UpdateState, CoroutineLoadData to MapState. The step from update
 * to loading is taken by UpdateState itself. Engine callbacks reach the states through m_StateMgr,
 * which exists from Awake to OnDestroy, so the code checks it before use.
 */
#include "shell/boot/GameMain.h"

#include "content/bundles/BundleManager.h"
#include "content/resources/ResourceManager.h"
#include "foundation/config/GameConfig.h"
#include "foundation/events/EventConstants.h"
#include "foundation/events/EventManager.h"
#include "foundation/events/TEventArgs.h"
#include "foundation/framedriver/YieldHelper.h"
#include "foundation/performance/PerformanceManager.h"
#include "foundation/scheduling/BXCoroutineMgr.h"
#include "foundation/timers/TimerManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Housekeeping.h"
#include "platform/engine/Log.h"
#include "platform/lua/LuaState.h"
#include "shell/boot/GameFSM.h"
#include "shell/boot/detail/BootLinks.h"
#include "shell/lua/BxLuaScriptMng.h"
#include "shell/lua/LuaFacade.h"

namespace varnelo {

using BX::Yield::YieldHelper;
using Event::BoolValueArgs;
using Event::TEventArgs;

GameMain::~GameMain() = default;

void GameMain::Awake() {
    s_Instance = engine::Handle<GameMain>(this);
    // Keeps this component, and the routines running on it, alive across the load of MainScene in
    // CoroutineLoadData.
    sceneObject()->MarkDontDestroyOnLoad();
    InitEngineSettings();
    m_StateMgr = std::make_unique<StateMachine>(this);
    m_StateMgr->AddState<GameFSM::SplashState>();
    m_StateMgr->AddState<GameFSM::UpdateState>();
    m_StateMgr->AddState<GameFSM::LoadingState>();
    m_StateMgr->AddState<GameFSM::MapState>();
    // Start comes after the four AddState calls because entering a state looks it up by type, and
    // SplashState at once starts a routine that will ask for UpdateState.
    m_StateMgr->Start<GameFSM::SplashState>();
}

void GameMain::InitEngineSettings() {
    engine::Engine& eng = engine::Engine::Current();
    auto& app = eng.application();
    app.runInBackground = true;
    app.targetFrameRate = 30;
    // The listener holds a handle, not a raw pointer, so a signal that arrives after this
    // component is gone finds null and does nothing. OnDestroy removes it by the stored id, where
    // 0 means none.
    m_LowMemoryListener = eng.AddLowMemoryListener([h = engine::Handle<GameMain>(this)] {
        if (GameMain* self = h.Get()) self->OnDeviceLowMemory();
    });
    app.vSyncCount = 0;
    app.skinWeights = 4;
    app.sleepTimeout = -1;
}

void GameMain::Start() { BX::PerformanceManager::Instance(); }

void GameMain::BXPluginsUpdate() {
    BX::PerformanceManager::Instance()->BXUpdate();
    BX::Yield::BXCoroutineMgr::Instance()->OnUpdate();
    BX::TimerManager::Instance()->BXUpdate();
}

void GameMain::Update() {
    BXPluginsUpdate();
    detail::PumpGameServer();
    if (m_StateMgr) m_StateMgr->Update(fixed::FP(engine::Time::deltaTime()));
}

void GameMain::LateUpdate() {
    if (m_StateMgr) m_StateMgr->LateUpdate(fixed::FP(engine::Time::deltaTime()));
}

void GameMain::FixedUpdate() {
    if (m_StateMgr) m_StateMgr->FixedUpdate(fixed::FP(engine::Time::fixedDeltaTime()));
}

// The states get a borrowed pointer: the record goes back to its pool when this method returns, so
// a state must copy the value and not keep the pointer. For example, a pause sends OnEnginePause
// with value true.
void GameMain::InputFlag(int eventID, bool value) {
    if (!m_StateMgr) return;
    std::unique_ptr<BoolValueArgs> args = TEventArgs<BoolValueArgs>::Get();
    args->value = value;
    // Declared after args, so its destructor runs first and recycles the record while args still
    // exists, on every way out of the method.
    struct Recycle {
        std::unique_ptr<BoolValueArgs>& args;
        ~Recycle() { TEventArgs<BoolValueArgs>::Recycle(args); }
    } recycle{args};
    m_StateMgr->InputEvent(eventID, args.get());
}

void GameMain::OnApplicationPause(bool pause) { InputFlag(Constants::EventConstants::OnEnginePause, pause); }

void GameMain::OnApplicationFocus(bool focus) { InputFlag(Constants::EventConstants::OnEngineFocus, focus); }

void GameMain::OnApplicationQuit() {
    // A quit before MapState has set up the Lua facade may find nothing bound, and then no call is
    // made.
    if (Lua::LuaFacade::IsBound()) Lua::LuaFacade::CallMethod("OnApplicationQuit");
}

void GameMain::OnDestroy() {
    if (m_LowMemoryListener)
        if (engine::Engine* eng = engine::Engine::TryCurrent()) eng->RemoveLowMemoryListener(m_LowMemoryListener);
    m_LowMemoryListener = 0;
    // Leave the current state first: the update state's event listener and the updater's
    // handler must not outlive the states they point into.
    if (m_StateMgr) m_StateMgr->Stop();
    m_StateMgr.reset();
    // Clears the shared handle only if it still refers to this object, so a newer GameMain that
    // has registered itself stays reachable.
    if (s_Instance.Get() == this) s_Instance = {};
}

// The yield comes first so that the state change does not happen inside SplashState::OnEnter,
// which starts this routine. The configuration must be loaded before the change, because
// UpdateState reads the update URL from it on entry.
engine::Routine GameMain::Initialize() {
    co_yield nullptr;
    BX::Conf::GameConfig::Load();
    if (m_StateMgr) m_StateMgr->ChangeState<GameFSM::UpdateState>();
}

// The loading sequence, started by LoadingState::OnEnter. The null yields between steps give up a
// frame, so that each new text and percentage can be shown before the next piece of work holds the
// main thread.
engine::Routine GameMain::CoroutineLoadData() {
    auto* loading = m_StateMgr ? m_StateMgr->GetState<GameFSM::LoadingState>() : nullptr;
    if (!loading) co_return;
    co_yield nullptr;
    loading->TakeArgs();
    co_yield nullptr;
    loading->UpdateUIMessage(5, "正在加载基础资源·...");
    co_yield nullptr;
    // Starts the Lua server without waiting, so it comes up while the bundles are fetched. The
    // polling loop further down joins the two before InitializeBxLuaScriptMng, which must not run
    // earlier.
    BxLuaScriptMng::Instance()->InitializeLuaSvrAsync(nullptr);
    co_yield BX::BundleManager::Instance()->GetAllAssetBundles();
    co_yield nullptr;
    loading->UpdateUIMessage(30, "正在解析脚本文件·...");
    co_yield nullptr;
    while (!BxLuaScriptMng::Instance()->Initialized()) co_yield nullptr;
    BxLuaScriptMng::Instance()->InitializeBxLuaScriptMng();
    co_yield nullptr;
    loading->UpdateUIMessage(60, "正在加载战斗资源·...");
    co_yield nullptr;
    co_yield CoroutineLoadGameData();
    co_yield nullptr;
    loading->UpdateUIMessage(80, "正在渲染游戏图像·...");
    co_yield nullptr;
    engine::WarmupAllShaders();
    co_yield nullptr;
    loading->UpdateUIMessage(80, "正在进入游戏场景·...");
    co_yield nullptr;
    // The last progress message has been sent, so the pooled records can go back before the scene
    // changes.
    loading->RecycleArgs();
    co_yield nullptr;
    co_yield YieldHelper::GetWaitForSeconds(0.2f);
    // Sent without arguments: listeners must accept a null pointer here.
    EventManager::Instance()->SendEvent(Constants::EventConstants::SetUpGameCompleted, nullptr);
    // When no load operation is returned the wait is skipped and the machine still goes on to
    // MapState.
    if (auto op = engine::Engine::Current().LoadSceneAsync("MainScene")) co_yield op;
    co_yield nullptr;
    co_yield nullptr;
    if (m_StateMgr) m_StateMgr->ChangeState<GameFSM::MapState>();
}

engine::Routine GameMain::CoroutineLoadGameData() { co_yield nullptr; }

void GameMain::OnDeviceLowMemory() { StartCoroutine(ClearDeviceMemory()); }

// Frees memory in stages with 3-second pauses, at least 12 seconds in all, so the cost does not
// fall on one frame. Pools and the resource cache let go of their objects first, which lets the
// later unloading of unused assets find more to free.
engine::Routine GameMain::ClearDeviceMemory() {
    co_yield YieldHelper::WaitForEndOfFrame();
    co_yield detail::ShrinkPools(50);
    co_yield YieldHelper::GetWaitForSeconds(3);
    if (auto* resources = BX::ResourceManager::Existing()) resources->ShrinkCache();
    co_yield YieldHelper::GetWaitForSeconds(3);
    co_yield engine::UnloadUnusedAssets();
    co_yield YieldHelper::GetWaitForSeconds(3);
    // The Lua state may not exist yet when the signal comes early in start-up.
    if (lua::LuaState::MainExists()) lua::LuaState::Main()->FullCollect();
    co_yield YieldHelper::GetWaitForSeconds(3);
    engine::CollectGarbage();
}

}  // namespace varnelo
