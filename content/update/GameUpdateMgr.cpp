/*
 * Shows the hot update, and the game loading after it, on one text line, one slider and one tip
 * panel. Input comes two ways: the updater calls the handler methods directly, and three events on
 * the event bus drive the same text and slider once Awake has registered for them. Answers go back
 * through the updater's Continue flag, set at once when downloads begin and by the retry button
 * after an error. Each widget pointer may stay null, so the code tests it before use. Both
 * OnDestroy and the destructor detach the screen from the updater.
 */
#include "content/update/GameUpdateMgr.h"

#include <algorithm>
#include <cmath>

#include "content/update/BXGameUpdater.h"
#include "content/update/BXLocalize.h"
#include "foundation/events/EventConstants.h"
#include "foundation/events/EventManager.h"
#include "foundation/events/GameEventArgs.h"
#include "foundation/extensions/BXSceneObjectExtension.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ObjectTree.h"

#include <nlohmann/json.hpp>

namespace varnelo {

using BX::Conf::BXLocalize;
using Constants::EventConstants;

namespace {

// A missing root or child gives null, which BindByName stores as it is; a panel without some
// widget still works, it just doesn't show that part.
template <class T>
T* ChildComponent(engine::SceneObject* root, const char* path) {
    if (!root) return nullptr;
    engine::Transform* t = root->transform().Find(path);
    return t ? t->sceneObject()->GetComponent<T>() : nullptr;
}

engine::SceneObject* ChildObject(engine::SceneObject* root, const char* path) {
    if (!root) return nullptr;
    engine::Transform* t = root->transform().Find(path);
    return t ? t->sceneObject() : nullptr;
}

BX::BXGameUpdater* Updater() { return BX::BXGameUpdater::Instance(); }

}  // namespace

GameUpdateMgr* GameUpdateMgr::CreatePanel(engine::SceneObject* uiRoot) {
    // The root is taken in order: the caller's, then a scene object named UIRoot, then a new one.
    if (!uiRoot) uiRoot = engine::Engine::Current().Find("UIRoot");
    if (!uiRoot) uiRoot = engine::SceneObject::Create("UIRoot");
    using engine::SceneObject;
    SceneObject* panel = SceneObject::Create("UpdatePanel", uiRoot);
    SceneObject::Create("StateText", panel)->AddComponent<engine::Text>();
    // The range matches the values written later: a 0..1 share times 100 during downloads, a whole
    // percentage while the game loads.
    SceneObject::Create("ProgressBar", panel)->AddComponent<engine::Slider>()->SetRange(0, 100);
    SceneObject* tip = SceneObject::Create("TipPanel", panel);
    SceneObject::Create("TipContent", tip)->AddComponent<engine::Text>();
    SceneObject* tipButton = SceneObject::Create("TipButton", tip);
    tipButton->AddComponent<engine::Button>();
    SceneObject::Create("TipButtonText", tipButton)->AddComponent<engine::Text>();
    SceneObject* debug = SceneObject::Create("DebugPanel", panel);
    SceneObject::Create("ABServerInput", debug)->AddComponent<engine::InputField>();
    for (const char* name : {"OkButton", "CancelButton", "AlwaysCancelButton"})
        SceneObject::Create(name, debug)->AddComponent<engine::Button>();
    // The component comes after the widgets because BindByName searches the children, so they must
    // exist before the screen wakes.
    return panel->AddComponent<GameUpdateMgr>();
}

GameUpdateMgr::~GameUpdateMgr() {
    // HasInstance is asked first so that teardown doesn't reach for an updater that isn't there.
    // The comparison with this leaves the registration of a newer screen alone.
    if (BX::BXGameUpdater::HasInstance() && Updater()->UpdateHandler == this) Updater()->UpdateHandler = nullptr;
}

// A field that is already set wins, then its path in bindPaths, then the default path. A bindPaths
// entry that matches no child leaves the field null; the default is not tried after it.
void GameUpdateMgr::BindByName() {
    engine::SceneObject* self = sceneObject();
    // Returns a string by value; the c_str() taken from it below lives until the end of the full
    // expression, long enough for the lookup.
    auto path = [this](const char* field, const char* fallback) {
        auto it = bindPaths.find(field);
        return it != bindPaths.end() ? it->second : std::string(fallback);
    };
    auto text = [&](engine::Text*& f, const char* field, const char* fallback) {
        if (!f) f = ChildComponent<engine::Text>(self, path(field, fallback).c_str());
    };
    auto button = [&](engine::Button*& f, const char* field, const char* fallback) {
        if (!f) f = ChildComponent<engine::Button>(self, path(field, fallback).c_str());
    };
    auto object = [&](engine::SceneObject*& f, const char* field, const char* fallback) {
        if (!f) f = ChildObject(self, path(field, fallback).c_str());
    };
    text(stateText, "stateText", "StateText");
    if (!progressBar) progressBar = ChildComponent<engine::Slider>(self, path("progressBar", "ProgressBar").c_str());
    object(TipPanel, "TipPanel", "TipPanel");
    // Nested paths start at this object, not at the TipPanel field. Binding TipPanel to another
    // child therefore doesn't move its content and button, which need entries of their own.
    text(TipContent, "TipContent", "TipPanel/TipContent");
    button(TipButton, "TipButton", "TipPanel/TipButton");
    text(TipButtonText, "TipButtonText", "TipPanel/TipButton/TipButtonText");
    object(debugPanel, "debugPanel", "DebugPanel");
    if (!abServerInput)
        abServerInput = ChildComponent<engine::InputField>(self, path("abServerInput", "DebugPanel/ABServerInput").c_str());
    button(okButton, "okButton", "DebugPanel/OkButton");
    button(cancelButton, "cancelButton", "DebugPanel/CancelButton");
    button(alwaysCancelButton, "alwaysCancelButton", "DebugPanel/AlwaysCancelButton");
}

void GameUpdateMgr::RegisterComponentType() {
    engine::ComponentTypes::Register("GameUpdateMgr", [](engine::SceneObject& o, const nlohmann::json& d) {
        auto* c = o.AddComponent<GameUpdateMgr>();
        static const char* const fields[] = {"stateText",  "progressBar", "TipPanel",     "TipContent",
                                             "TipButtonText", "TipButton", "debugPanel", "abServerInput",
                                             "okButton",   "cancelButton", "alwaysCancelButton"};
        // A field that is missing or not a string gets no entry, so BindByName uses its default
        // path.
        for (const char* f : fields)
            if (auto it = d.find(f); it != d.end() && it->is_string()) c->bindPaths[f] = it->get<std::string>();
        return c;
    });
}

void GameUpdateMgr::Awake() {
    // Must run first: the steps below work on the fields it fills.
    BindByName();
    for (engine::Button* b : {okButton, cancelButton, alwaysCancelButton})
        if (b) b->onClick.RemoveAllListeners();
    if (abServerInput) abServerInput->SetText("");
    BXSceneObjectExtension::BXSetActive(debugPanel, false);
    BXSceneObjectExtension::BXSetActive(TipPanel, false);
    auto* bus = EventManager::Instance();
    bus->AddListener(EventConstants::SetUpGameStateChanged,
                     EventManager::Handler::Bind<&GameUpdateMgr::OnGameSetUpStateChanged>(this));
    bus->AddListener(EventConstants::SetUpGameProgressChanged,
                     EventManager::Handler::Bind<&GameUpdateMgr::OnGameSetUpProgressChanged>(this));
    bus->AddListener(EventConstants::SetUpGameCompleted,
                     EventManager::Handler::Bind<&GameUpdateMgr::OnGameSetUpCompleted>(this));
    // Tells OnDestroy that there are listeners to remove.
    listening_ = true;
}

void GameUpdateMgr::OnDestroy() {
    // Without a completed Awake, or with the bus already gone, there is nothing to unregister. The
    // destructor still detaches the updater in that case.
    if (!listening_ || !EventManager::HasInstance()) return;
    auto* bus = EventManager::Instance();
    // Each removal names the same event, method and object as its AddListener in Awake; keep the
    // two lists in step, or the bus keeps a handler bound to a destroyed screen.
    bus->RemoveListener(EventConstants::SetUpGameStateChanged,
                        EventManager::Handler::Bind<&GameUpdateMgr::OnGameSetUpStateChanged>(this));
    bus->RemoveListener(EventConstants::SetUpGameProgressChanged,
                        EventManager::Handler::Bind<&GameUpdateMgr::OnGameSetUpProgressChanged>(this));
    bus->RemoveListener(EventConstants::SetUpGameCompleted,
                        EventManager::Handler::Bind<&GameUpdateMgr::OnGameSetUpCompleted>(this));
    listening_ = false;
    // The updater must not call a screen that is gone.
    if (BX::BXGameUpdater::HasInstance() && Updater()->UpdateHandler == this) Updater()->UpdateHandler = nullptr;
}

void GameUpdateMgr::SetState(const std::string& text) {
    if (stateText) stateText->SetText(text);
}

void GameUpdateMgr::OnBeginUpdate() { SetState(BXLocalize::Get("UPDATE_BEGIN")); }
void GameUpdateMgr::OnCheckUpdate() { SetState(BXLocalize::Get("UPDATE_CHECK")); }
void GameUpdateMgr::OnBreakUpdate(int) {}
void GameUpdateMgr::OnApplicationUpdate(const std::string&, const std::string&) {}

// Continue is left alone here, unlike in the retry prompts, so the click leads to the address and
// out of the application, not back into the update. The url is captured by value because the click
// comes long after this call has returned.
void GameUpdateMgr::OnApplicationForceUpdate(const std::string& url, const std::string& message) {
    tipOffersRetry_ = false;
    ShowTipPanel(message, BXLocalize::Get("UPDATE"), [url] {
        // Only http and https addresses are opened (the opener refuses the rest).
        engine::Application::OpenURL(url);
        engine::Application::Quit();
    });
}

void GameUpdateMgr::OnBeginDownloadBundles(int totalFile, float totalMegabytes) {
    // Answers the prompt at once, so downloads start without asking the player.
    Updater()->Continue = true;
    SetState(BXLocalize::Get("DOWNLOAD_BEGIN"));
    // Kept because the progress calls bring only an index and shares; the text needs the file
    // count and downloadedMegabytes the total size.
    totalFile_ = totalFile;
    totalMegabytes_ = totalMegabytes;
    totalProgress_ = 0;
    if (progressBar) progressBar->SetValue(0);
}

int GameUpdateMgr::Percent(float progress) {
    float scaled = progress * 100.0f;
    // Converting NaN or infinity to int is undefined behaviour, so both read as 0. Finite values
    // aren't clamped: 0.125 gives 12.5 and then 12, 0.375 gives 37.5 and then 38, and 1.2 gives
    // 120.
    if (!std::isfinite(scaled)) return 0;
    return static_cast<int>(std::nearbyint(scaled));  // round-half-even in the default mode
}

void GameUpdateMgr::OnDownloadBundlesProgressChanged(int currentIndex, float progress, float totalProgress) {
    // The index counts from 0 and the text from 1: index 2 of 10 files at 0.5 passes 3, 10 and 50.
    // This percentage is the current file's, while the bar below shows the whole download.
    SetState(BXLocalize::Get("DOWNLOAD_PROGRESS", {currentIndex + 1, totalFile_, Percent(progress)}));
    // A total that isn't finite keeps the last good share, so the bar holds its place instead of
    // jumping.
    if (std::isfinite(totalProgress)) totalProgress_ = std::clamp(totalProgress, 0.0f, 1.0f);
    if (progressBar) progressBar->SetValue(totalProgress_ * 100.0f);
}

std::string GameUpdateMgr::DownloadErrorText(int error) {
    // The numbers are BundleDownloader::ErrorCode values and must follow that enum. CDNError (5)
    // has no case and gives the empty text.
    switch (error) {
        case 1: return BXLocalize::Get("ERROR_BUNDLE_CRCMISMATCH");
        case 2: return BXLocalize::Get("ERROR_BUNDLE_CREATEFILE");
        case 3: return BXLocalize::Get("ERROR_BUNDLE_WRITEFILE");
        case 4: return BXLocalize::Get("ERROR_BUNDLE_NETWORK");
        default: return {};
    }
}

std::string GameUpdateMgr::UpdateErrorText(int error) {
    static const char* const keys[] = {"ERROR_UPDATE_APPDATA",
                                       "ERROR_UPDATE_NETWORK",
                                       "ERROR_UPDATE_SERVERHOTFIXCONFIG",
                                       "ERROR_UPDATE_SERVERBUNDLEMANIFEST",
                                       "ERROR_UPDATE_SERVERMISSINGHOTFIX",
                                       "ERROR_UPDATE_DOWNLOADBUNDLE",
                                       "ERROR_UPDATE_MOVEBUNDLE"};
    // Guards the table: code 1 reads keys[0] and code 7 reads keys[6]. A new code needs both a new
    // key at the end and a higher limit here.
    if (error < 1 || error > 7) return {};
    return BXLocalize::Get(keys[error - 1]);
}

void GameUpdateMgr::OnDownloadBundlesError(int error) {
    tipOffersRetry_ = true;
    // Continue isn't touched until the button is clicked, so the downloader stays paused while the
    // tip is up.
    ShowTipPanel(DownloadErrorText(error), BXLocalize::Get("RETRY"), [this] { OnClickRetryButton(); });
}

void GameUpdateMgr::OnFinishDownloadBundles() {
    SetState(BXLocalize::Get("DOWNLOAD_END"));
    // Makes downloadedMegabytes report the full size even if the last progress call came in below
    // 1.
    totalProgress_ = 1;
    if (progressBar) progressBar->SetValue(100);
}

void GameUpdateMgr::OnUpdateError(int error) {
    tipOffersRetry_ = true;
    ShowTipPanel(UpdateErrorText(error), BXLocalize::Get("RETRY"), [this] { OnClickRetryButton(); });
}

void GameUpdateMgr::OnReceiveServerCommand(const std::string&) {}

void GameUpdateMgr::OnFinishUpdate() {
    SetState(BXLocalize::Get("UPDATE_FINISH"));
    // Hands over to whoever listens for the finished update. The panel stays visible for the
    // loading phase until SetUpGameCompleted arrives.
    EventManager::Instance()->SendEvent(EventConstants::FinishUpdateGame, nullptr);
}

std::optional<std::string> GameUpdateMgr::GetPackChannel() { return std::nullopt; }

void GameUpdateMgr::OnClickRetryButton() {
    // Serves download errors and update errors alike, since both wait on this one flag.
    Updater()->Continue = true;
    BXSceneObjectExtension::BXSetActive(TipPanel, false);
}

void GameUpdateMgr::ShowTipPanel(const std::string& content, const std::string& buttonText,
                                 std::function<void()> callback) {
    if (TipContent) TipContent->SetText(content);
    if (TipButtonText) TipButtonText->SetText(buttonText);
    if (TipButton) {
        // The button is reused for every prompt, so the old callback has to go first. Otherwise a
        // click on the forced update's button would also run an earlier retry.
        TipButton->onClick.RemoveAllListeners();
        TipButton->onClick.AddListener(std::move(callback));
    }
    BXSceneObjectExtension::BXSetActive(TipPanel, true);
}

void GameUpdateMgr::ShowDebugPanel() {
    // The comparison is exact: "True" or an empty text shows the debug panel instead.
    if (alwaysCancelPreference == "true") {
        debugBundleURL_.clear();
        BXSceneObjectExtension::BXSetActive(debugPanel, false);
        // Cleared before BeginUpdate so that the update starts without a debug address.
        Updater()->DebugURL.clear();
        Updater()->BeginUpdate();
    } else {
        BXSceneObjectExtension::BXSetActive(debugPanel, true);
    }
}

void GameUpdateMgr::OnGameSetUpStateChanged(BX::EventArgs* args) {
    // Null or arguments of another type fail the cast and are ignored.
    if (auto* a = dynamic_cast<Event::GameLoadStateArgs*>(args)) SetState(a->StateText);
}

void GameUpdateMgr::OnGameSetUpProgressChanged(BX::EventArgs* args) {
    // Progress is a whole percentage here, so it goes to the slider unscaled; 130 is shown as 100
    // and -5 as 0.
    if (auto* a = dynamic_cast<Event::GameLoadProgressArgs*>(args); a && progressBar)
        progressBar->SetValue(static_cast<float>(std::clamp(a->Progress, 0, 100)));
}

// Hides the object without destroying it, so the listeners stay registered until OnDestroy.
void GameUpdateMgr::OnGameSetUpCompleted(BX::EventArgs*) { BXSceneObjectExtension::BXSetActive(sceneObject(), false); }

}  // namespace varnelo
