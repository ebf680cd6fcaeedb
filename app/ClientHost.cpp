/*
 * Boots an engine on a content folder, steps it frame by frame and reports on the run. Boot must
 * succeed before Run or Frame, since both work through the engine it makes. Each frame feeds the
 * scripted input, steps the engine, then shows the state in the view; Run adds the limits, the
 * frame gate, the keys and the update prompt around that. The first frame that ends in the map
 * state fixes the frame number and times from which the input script counts. Quit runs at the
 * latest from the destructor.
 */
#include "app/ClientHost.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/ScriptClassList.h"
#include "content/bundles/BundleManager.h"
#include "content/update/BXGameUpdater.h"
#include "content/update/BundleDownloader.h"
#include "foundation/performance/BXPowerSaveData.h"
#include "foundation/performance/BXResourceData.h"
#include "map/MapComponentTypes.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectTree.h"
#include "platform/engine/Resources.h"
#include "platform/engine/WebRequest.h"
#include "platform/render/Rendering.h"
#include "presentation/PresentationComponentTypes.h"
#include "shell/boot/BootComponents.h"
#include "shell/boot/GameFSM.h"
#include "shell/boot/GameMain.h"
#include "shell/lua/BxLuaScriptMng.h"

namespace {

constexpr double kFrameTime = 1.0 / 30;

// Seconds on a steady clock, which does not jump when the system time is changed. Its zero point
// is arbitrary, so only differences between two readings mean anything.
double WallNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A missing file and an empty one both give an empty string; callers that must tell them apart
// have to check the file themselves.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// "Configuration.json" of the content folder, with "HotUpdate" replaced when asked.
bool RegisterConfiguration(const ClientOptions& o) {
    auto path = std::filesystem::path(o.content) / "Configuration.json";
    std::string text = ReadFile(path);
    if (text.empty()) {
        engine::Log::Error("bxclient: no " + path.string());
        return false;
    }
    // Without an update URL the text is registered exactly as read and is not parsed here. With
    // one it is parsed and written out again, so the file's own layout is lost.
    if (!o.updateUrl.empty()) {
        // The false turns parse exceptions off: broken JSON gives a discarded value, which fails
        // the is_object check below like an array would.
        nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        if (!doc.is_object()) {
            engine::Log::Error("bxclient: " + path.string() + " is not a JSON object");
            return false;
        }
        doc["HotUpdate"] = o.updateUrl;
        text = doc.dump();
    }
    engine::Resources::RegisterText("Configuration", text);
    return true;
}

}  // namespace

// The options are moved into o_ first, and view_ and prompt_ read from o_, not from the emptied
// parameter. This relies on o_ being declared before them in the class.
ClientHost::ClientHost(ClientOptions options)
    : o_(std::move(options)), view_(o_.view), prompt_(o_.retries, o_.retryAfter) {
    // The update's own figures come first; others add theirs after.
    AddSummarySource([](ClientSummary& s) {
        s.Note("bundles", "bundles " + BX::BundleManager::Instance()->BundleVersion());
        // HasInstance is asked before Instance, so a run without a downloader or an updater
        // reports 0 for it.
        s.Count("file(s) downloaded",
                BX::Bundle::BundleDownloader::HasInstance() ? BX::Bundle::BundleDownloader::Instance()->FilesDownloaded() : 0);
        s.Count("file(s) installed", BX::BXGameUpdater::HasInstance() ? BX::BXGameUpdater::Instance()->InstalledFileCount() : 0);
    });
}

ClientHost::~ClientHost() {
    // No engine means Boot did not get that far; an engine already quitting has been through Quit,
    // which must not run twice.
    if (engine_ && !engine_->quitting()) Quit();
}

bool ClientHost::Boot() {
    if (o_.data.empty()) o_.data = (std::filesystem::temp_directory_path() / "bxclient-data").string();
    std::error_code ec;
    // The error_code overload does not throw, and a folder that already exists is no error.
    std::filesystem::create_directories(o_.data, ec);

    start_ = last_ = WallNow();
    // The frame gate takes its bytes from standard input, so no key reader is made beside it. One
    // is not made later either, when the gate lifts.
    if (o_.keys && !o_.frameGate) keys_ = std::make_unique<TerminalKeys>();
    engine_ = std::make_unique<engine::Engine>(o_.fixedStep ? nullptr : std::make_unique<engine::SteadyClock>());
    engine::Log::SetConsoleLevel(o_.logLevel);
    auto& app = engine_->application();
    app.persistentDataPath = o_.data;
    // Made absolute, so a relative content path no longer depends on the working directory.
    app.streamingAssetsPath = (std::filesystem::absolute(o_.content) / "StreamingAssets").string();
    app.temporaryCachePath = (std::filesystem::path(o_.data) / "cache").string();
    if (!RegisterConfiguration(o_)) return false;
    // The application's built-in settings records, at their defaults.
    engine::Resources::Register("BXPowerSaveData", std::make_shared<BX::Performance::BXPowerSaveData>());
    engine::Resources::Register("BXResourceData", std::make_shared<BX::Performance::BXResourceData>());
    // What scenes and templates may hold (the shell's, the presentation's with the UI
    // layer's and its widgets', the map's), then every class the scripts may reach.
    varnelo::RegisterBootComponentTypes();
    BX::Presentation::RegisterPresentationTypes();
    BX::Map::RegisterMapTypes();
    if (BxLuaScriptMng* host = BxLuaScriptMng::Instance()) BX::App::InstallScriptClasses(*host);
    // Cameras draw every frame.
    engine::render::Rendering::AttachToEngine();
    if (!LoadInput()) return false;
    // The layer idle pooled objects move to.
    engine::LayerMask::SetLayerName(8, "Hide");
    // The folder has to be known before LoadScene, and the types and resources above before a
    // scene that uses them is built.
    engine::UseSceneFolder(*engine_, (std::filesystem::path(o_.content) / "Scenes").string());
    return engine_->LoadScene(o_.scene);
}

bool ClientHost::LoadInput() {
    if (o_.input.empty()) return true;
    std::error_code ec;
    // A missing file sets ec and ends the boot like an oversized one. Exactly 1 MiB (1048576
    // bytes) is still accepted.
    const auto size = std::filesystem::file_size(o_.input, ec);
    // A script is a few lines; a huge file is a mistake, not input.
    if (ec || size > (1u << 20)) {
        engine::Log::Error("bxclient: cannot use the input script " + o_.input + (ec ? "" : " (over 1 MiB)"));
        return false;
    }
    // Lines that do not read are logged and dropped by the parser, so a faulty script does not
    // fail the boot. With no gesture left, done() is true at once.
    input_ = std::make_unique<InputReplay>(ParseInputScript(ReadFile(o_.input), o_.input));
    return true;
}

// Fed between frames, so the next frame sees it.
void ClientHost::FeedInput() {
    if (!input_ || mapFrame_ < 0 || input_->done()) return;
    // Both clocks count from the first map frame: with mapFrame_ 200 and frames_ 210 the replay
    // sees frame 10, and a gesture marked 10f begins.
    input_->Feed(frames_ - mapFrame_, engine::Time::unscaledTime() - mapGameTime_,
                 [this](const std::string& gesture) { view_.Print("input", gesture); });
}

void ClientHost::Frame() {
    FeedInput();
    if (o_.fixedStep) {
        // Transfers run on wall time: while one is busy, it gets up to a frame's time.
        if (engine::WebRequest::RunningCount() > 0) engine::WebRequest::TransferBetweenFrames(static_cast<int>(kFrameTime * 1000));
        engine_->Step(static_cast<float>(kFrameTime));
    } else {
        // Pacing counts from the start of the last step. With last_ at 10.000 the next frame is
        // due at 10.033; if it is 10.020 now, about 13 ms are left for transfers and sleep. A
        // frame already late skips both.
        double due = last_ + kFrameTime;
        double now = WallNow();
        if (due > now) {
            // The time until the next frame goes to the transfers, then to sleep.
            if (engine::WebRequest::RunningCount() > 0)
                engine::WebRequest::TransferBetweenFrames(static_cast<int>((due - now) * 1000));
            now = WallNow();
            if (due > now) std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
        }
        now = WallNow();
        // The engine gets the time that really passed, so a late frame makes a longer step instead
        // of slowing the game down.
        engine_->Step(static_cast<float>(now - last_));
        last_ = now;
    }
    ++frames_;
    view_.Frame(StateName());
    // mapFrame_ is still -1 only until this branch has run, which makes the hooks run once. They
    // come after the view's frame, so a watcher added by a hook is first called in the next frame.
    if (mapFrame_ < 0 && StateName() == "MapState") {
        mapFrame_ = frames_;
        mapSeconds_ = WallNow() - start_;
        mapGameTime_ = engine::Time::unscaledTime();
        for (auto& hook : mapStateHooks_) hook(*this);
    }
}

// On the fixed step the run's clock follows the frames, not the wall: 90 frames are 3 s however
// fast they ran.
double ClientHost::Elapsed() const { return o_.fixedStep ? frames_ * kFrameTime : WallNow() - start_; }

void ClientHost::Trace() const {
    const char* stage = "idle";
    char detail[96] = "";
    if (BX::BXGameUpdater::HasInstance()) {
        auto* updater = BX::BXGameUpdater::Instance();
        stage = BX::BXGameUpdater::StageName(updater->CurrentStage());
        if (updater->CurrentStage() == BX::BXGameUpdater::Stage::Download && BX::Bundle::BundleDownloader::HasInstance()) {
            auto* d = BX::Bundle::BundleDownloader::Instance();
            if (d->Checking()) stage = "check";
            // The index starts at 0, hence the + 1. The min keeps an index that has passed the
            // last file within the total: index 2 of 2 files prints 2/2, not 3/2.
            std::snprintf(detail, sizeof detail, " file=%d/%d", std::min(d->CurrentFileIndex() + 1, d->TotalFileCount()),
                          d->TotalFileCount());
        }
        // Appends behind the file count if there is one; detail starts as an empty string, so
        // strlen is valid either way.
        std::snprintf(detail + std::strlen(detail), sizeof detail - std::strlen(detail), " installed=%d",
                      updater->InstalledFileCount());
    }
    std::printf("[frame] %d %s update=%s%s\n", frames_, StateName().c_str(), stage, detail);
    std::fflush(stdout);
}

bool ClientHost::Run() {
    for (;;) {
        // The limits are checked before a frame, so a limit of 3 runs exactly three frames. A
        // limit of 0 is off.
        if (o_.frames > 0 && frames_ >= o_.frames) break;
        if (o_.seconds > 0 && Elapsed() >= o_.seconds) break;
        if (engine_->application().quitRequested || !varnelo::GameMain::Instance()) break;
        if (o_.stopAtMap && mapFrame_ >= 0) break;
        if (o_.trace) Trace();
        if (o_.frameGate) {
            char byte;
            if (::read(STDIN_FILENO, &byte, 1) != 1) o_.frameGate = false;  // end of input: run freely
        }
        Frame();
        int key = keys_ ? keys_->Read() : -1;
        // Asked after the frame, so the prompt is judged on what that frame left on the screen.
        if (!prompt_.Frame(view_, Elapsed(), key, keys_ && keys_->interactive())) break;
    }
    return mapFrame_ >= 0;
}

std::string ClientHost::SummaryLine() {
    // The sources run again on each call. Note replaces the text under a key it already has, so a
    // second call refreshes those figures instead of repeating them.
    for (auto& source : summarySources_) source(summary_);
    return summary_.Line();
}

void ClientHost::Quit() {
    keys_.reset();  // the terminal as it was, before anything else is printed
    engine_->Quit();
    BxLuaScriptMng::DestroyInstance();  // after the last script call, before the engine goes
}

std::string ClientHost::StateName() {
    varnelo::GameMain* main = varnelo::GameMain::Instance();
    // A missing boot component, state manager or state all end as null here; dynamic_cast of null
    // gives null, so they fall through to "none".
    auto* s = main && main->StateMgr() ? main->StateMgr()->CurrentState() : nullptr;
    if (dynamic_cast<varnelo::GameFSM::SplashState*>(s)) return "SplashState";
    if (dynamic_cast<varnelo::GameFSM::UpdateState*>(s)) return "UpdateState";
    if (dynamic_cast<varnelo::GameFSM::LoadingState*>(s)) return "LoadingState";
    if (dynamic_cast<varnelo::GameFSM::MapState*>(s)) return "MapState";
    return "none";
}
