/*
 * Carries out the four start-up states. Splash and Loading only start a routine on GameMain, which
 * later changes the state; Update waits for the updater's finish event and changes state itself;
 * Map then forwards frames and engine events to the Lua host and the chat client. Update and Map
 * depend on scene objects that may not be there on entry, so both search again each frame until
 * they succeed and log the lack once per entry.
 */
#include "content/update/BXGameUpdater.h"
#include "content/update/IUpdateHandler.h"
#include "foundation/config/GameConfig.h"
#include "foundation/events/EventConstants.h"
#include "foundation/events/EventManager.h"
#include "foundation/events/TEventArgs.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "shell/boot/GameFSM.h"
#include "shell/boot/GameMain.h"
#include "shell/boot/detail/BootLinks.h"
#include "shell/lua/BxLuaScriptMng.h"
#include "shell/lua/LuaFacade.h"

namespace varnelo::GameFSM {

using Constants::EventConstants;

// Null while the state belongs to no machine, so callers check the result before starting routines
// on it.
GameMain* BaseState::Context() const { return Owner() ? Owner()->Context() : nullptr; }

// --- Splash ---

void SplashState::OnEnter(BX::EventArgs*) {
    if (GameMain* main = Context()) main->StartCoroutine(main->Initialize());
}

// --- Update ---

void UpdateState::OnEnter(BX::EventArgs*) {
    m_UpdateCompleted = false;
    m_Hooked = false;
    m_Reported = false;
    TryHookUp();
}

// Takes the first component on the panel that implements the update handler and is not being
// destroyed. Nothing is stored or subscribed until one is found, so a failed try can simply be
// repeated on the next frame.
bool UpdateState::TryHookUp() {
    engine::SceneObject* panel = engine::Engine::Current().Find(kPanelPath);
    BX::Util::IUpdateHandler* screen = nullptr;
    engine::Component* screenComponent = nullptr;
    if (panel)
        for (const auto& c : panel->components())
            if (auto* h = dynamic_cast<BX::Util::IUpdateHandler*>(c.get()); h && !c->destroying()) {
                screen = h;
                screenComponent = c.get();
                break;
            }
    if (!screen) {
        if (!m_Reported)
            engine::Log::Error(panel ? std::string("UpdateState: \"") + kPanelPath + "\" has no update screen; waiting"
                                     : std::string("UpdateState: no \"") + kPanelPath + "\" in the scene; waiting");
        m_Reported = true;
        return false;
    }
    m_UpdatePanel = engine::Handle<engine::SceneObject>(panel);
    // The handle can tell when the screen is destroyed, which the raw handler pointer beside it
    // cannot; OnUpdate needs both.
    m_UpdateScreen = engine::Handle<engine::Component>(screenComponent);
    m_UpdateMgr = screen;
    BX::BXGameUpdater* updater = BX::BXGameUpdater::Instance();
    updater->UpdateHandler = screen;
    updater->IsOnlineGame = true;
    updater->ResourceID = "11";
    updater->UpdateURL = BX::Conf::GameConfig::UpdateURL().value_or("");
    // The listener and m_Hooked are set before BeginUpdate, so a finish event sent from inside
    // that call is still caught and OnExit still knows to unsubscribe.
    EventManager::Instance()->AddListener(EventConstants::FinishUpdateGame,
                                          EventManager::Handler::Bind<&UpdateState::OnUpdateCompleted>(this));
    m_Hooked = true;
    updater->BeginUpdate();
    return true;
}

// Only sets a flag. OnUpdate makes the change of state, so OnExit does not remove this listener
// and clear the handler while the event is still being sent.
void UpdateState::OnUpdateCompleted(BX::EventArgs*) { m_UpdateCompleted = true; }

void UpdateState::OnUpdate(fixed::FP) {
    if (!m_Hooked) {
        TryHookUp();
        return;
    }
    // A screen destroyed under the updater would leave it calling a dead handler.
    if (!m_UpdateScreen && BX::BXGameUpdater::Instance()->UpdateHandler == m_UpdateMgr) {
        BX::BXGameUpdater::Instance()->UpdateHandler = nullptr;
        m_UpdateMgr = nullptr;
    }
    if (m_UpdateCompleted && Owner()) Owner()->ChangeState<LoadingState>();
}

// Undoes the hook-up in TryHookUp. The handler is cleared even if the state never hooked up, while
// the listener is removed only if it was added, using the same method and object it was bound
// with.
void UpdateState::OnExit() {
    if (m_Hooked)
        EventManager::Instance()->RemoveListener(EventConstants::FinishUpdateGame,
                                                 EventManager::Handler::Bind<&UpdateState::OnUpdateCompleted>(this));
    m_UpdatePanel = {};
    BX::BXGameUpdater::Instance()->UpdateHandler = nullptr;
    m_UpdateScreen = {};
    m_UpdateMgr = nullptr;
    m_Hooked = false;
}

// --- Loading ---

void LoadingState::OnEnter(BX::EventArgs*) {
    if (GameMain* main = Context()) main->StartCoroutine(main->CoroutineLoadData());
}

void LoadingState::TakeArgs() {
    m_ProgressArgs = Event::TEventArgs<Event::GameLoadProgressArgs>::Get();
    m_StateArgs = Event::TEventArgs<Event::GameLoadStateArgs>::Get();
}

void LoadingState::RecycleArgs() {
    Event::TEventArgs<Event::GameLoadProgressArgs>::Recycle(m_ProgressArgs);
    Event::TEventArgs<Event::GameLoadStateArgs>::Recycle(m_StateArgs);
}

// Takes the records if either is missing, so it also works before TakeArgs or after the records
// have been given back. The same two records are reused for each message and listeners get
// borrowed pointers, so they must copy what they want to keep.
void LoadingState::UpdateUIMessage(int progress, const std::string& message) {
    if (!m_ProgressArgs || !m_StateArgs) TakeArgs();
    m_StateArgs->StateText = message;
    m_ProgressArgs->Progress = progress;
    EventManager::Instance()->SendEvent(EventConstants::SetUpGameStateChanged, m_StateArgs.get());
    EventManager::Instance()->SendEvent(EventConstants::SetUpGameProgressChanged, m_ProgressArgs.get());
}

// --- Map ---

void MapState::OnEnter(BX::EventArgs*) {
    // m_Inited is not reset on entry, so the Lua facade is set up once for the life of this state
    // object, while the camera search starts afresh each time.
    if (!m_Inited) {
        m_Inited = true;
        Lua::LuaFacade::Init();
    }
    m_CamerasFound = false;
    m_Reported = false;
    TryFindCameras();
}

// Looks both cameras up again if either handle is empty or dead. Once both are found,
// m_CamerasFound stops further searches until the state is next entered.
bool MapState::TryFindCameras() {
    if (!m_UICamera || !m_UITopCamera) {
        engine::SceneObject* cameras = engine::Engine::Current().Find("Cameras");
        // Gives null at whichever step fails: no "Cameras" object, no such child, or a child
        // without a camera.
        auto camera = [cameras](const char* child) -> engine::Camera* {
            engine::Transform* t = cameras ? cameras->transform().Find(child) : nullptr;
            return t ? t->sceneObject()->GetComponent<engine::Camera>() : nullptr;
        };
        m_UICamera = engine::Handle<engine::Camera>(camera("UICamera"));
        m_UITopCamera = engine::Handle<engine::Camera>(camera("UITopCanvasCamera"));
    }
    if (!m_UICamera || !m_UITopCamera) {
        if (!m_Reported)
            engine::Log::Error("MapState: \"Cameras\" with cameras \"UICamera\" and \"UITopCanvasCamera\" not found; waiting");
        m_Reported = true;
        return false;
    }
    m_UICamera->sceneObject()->SetActive(true);
    m_UITopCamera->sceneObject()->SetActive(true);
    m_CamerasFound = true;
    return true;
}

// The host and chat run even while the cameras are still missing.
void MapState::OnUpdate(fixed::FP) {
    if (!m_CamerasFound) TryFindCameras();
    BxLuaScriptMng* host = BxLuaScriptMng::Instance();
    host->Update();
    // Runs on frames 15, 30, 45 and so on, about twice a second at the target rate of 30 frames
    // set in GameMain.
    if (engine::Time::frameCount() % 15 == 0) host->LiteUpdate();
    detail::TickChat();
}

void MapState::OnLateUpdate(fixed::FP) { BxLuaScriptMng::Instance()->LateUpdate(); }

void MapState::OnFixedUpdate(fixed::FP) { BxLuaScriptMng::Instance()->FixedUpdate(); }

void MapState::OnEvent(int eventID, BX::EventArgs* args) {
    // A null or differently typed argument gives a null flag and so counts as false.
    auto* flag = dynamic_cast<Event::BoolValueArgs*>(args);
    bool value = flag && flag->value;
    BxLuaScriptMng* host = BxLuaScriptMng::Instance();
    if (eventID == EventConstants::OnEnginePause) {
        if (host->Initialized()) host->OnApplicationPause(value);
        // Chat is told of a pause even when the Lua host is not ready; a focus change goes to the
        // host alone.
        detail::ChatPaused(value);
    } else if (eventID == EventConstants::OnEngineFocus) {
        if (host->Initialized()) host->OnApplicationFocus(value);
    }
}

}  // namespace varnelo::GameFSM
