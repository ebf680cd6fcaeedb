// bxclient: the headless game client. Boots the first scene of a content folder and runs
// frames until a frame or time limit, or until the application asks to quit.
//
//   bxclient [--content DIR] [--data DIR] [--update-url URL] [--frames N | --seconds S]
//            [--fixed-step] [--log-level info|warning|error] [--scene NAME] [--quiet-view]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/ClientView.h"
#include "content/resources/ResourceManager.h"
#include "content/update/BXGameUpdater.h"
#include "foundation/performance/BXPowerSaveData.h"
#include "foundation/performance/BXResourceData.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectTree.h"
#include "platform/engine/Resources.h"
#include "platform/engine/WebRequest.h"
#include "shell/boot/BootComponents.h"
#include "shell/boot/GameFSM.h"
#include "shell/boot/GameMain.h"
#include "shell/lua/BxLuaScriptMng.h"

namespace {

struct Options {
    std::string content = "demo";
    std::string data;
    std::string updateUrl;
    std::string scene = "Start";
    int frames = 0;
    double seconds = 0;
    bool fixedStep = false;
    bool view = true;
    int logLevel = 0;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: bxclient [--content DIR] [--data DIR] [--update-url URL] [--frames N | --seconds S]\n"
                 "                [--fixed-step] [--log-level info|warning|error] [--scene NAME] [--quiet-view]\n");
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--fixed-step") o.fixedStep = true;
        else if (a == "--quiet-view") o.view = false;
        else if (a == "--content" && (v = value())) o.content = v;
        else if (a == "--data" && (v = value())) o.data = v;
        else if (a == "--update-url" && (v = value())) o.updateUrl = v;
        else if (a == "--scene" && (v = value())) o.scene = v;
        else if (a == "--frames" && (v = value())) o.frames = std::atoi(v);
        else if (a == "--seconds" && (v = value())) o.seconds = std::atof(v);
        else if (a == "--log-level" && (v = value())) {
            std::string l = v;
            if (l == "info") o.logLevel = 0;
            else if (l == "warning") o.logLevel = 1;
            else if (l == "error") o.logLevel = 2;
            else return false;
        } else {
            return false;
        }
    }
    return true;
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// "Configuration.json" of the content folder, with "HotUpdate" replaced when asked.
bool RegisterConfiguration(const Options& o) {
    auto path = std::filesystem::path(o.content) / "Configuration.json";
    std::string text = ReadFile(path);
    if (text.empty()) {
        engine::Log::Error("bxclient: no " + path.string());
        return false;
    }
    if (!o.updateUrl.empty()) {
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

const char* StateName() {
    varnelo::GameMain* main = varnelo::GameMain::Instance();
    auto* s = main && main->StateMgr() ? main->StateMgr()->CurrentState() : nullptr;
    if (dynamic_cast<varnelo::GameFSM::SplashState*>(s)) return "SplashState";
    if (dynamic_cast<varnelo::GameFSM::UpdateState*>(s)) return "UpdateState";
    if (dynamic_cast<varnelo::GameFSM::LoadingState*>(s)) return "LoadingState";
    if (dynamic_cast<varnelo::GameFSM::MapState*>(s)) return "MapState";
    return "none";
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        Usage();
        return 2;
    }
    if (o.data.empty()) o.data = (std::filesystem::temp_directory_path() / "bxclient-data").string();
    std::error_code ec;
    std::filesystem::create_directories(o.data, ec);

    using Clock = std::chrono::steady_clock;
    const auto wallStart = Clock::now();
    engine::Engine eng(o.fixedStep ? nullptr : std::make_unique<engine::SteadyClock>());
    engine::Log::SetConsoleLevel(o.logLevel);
    auto& app = eng.application();
    app.persistentDataPath = o.data;
    app.streamingAssetsPath = (std::filesystem::absolute(o.content) / "StreamingAssets").string();
    app.temporaryCachePath = (std::filesystem::path(o.data) / "cache").string();
    if (!RegisterConfiguration(o)) return 1;
    // The application's built-in settings records, at their defaults.
    engine::Resources::Register("BXPowerSaveData", std::make_shared<BX::Performance::BXPowerSaveData>());
    engine::Resources::Register("BXResourceData", std::make_shared<BX::Performance::BXResourceData>());

    // Scripts come from the bundles, through the resource manager (scrambled twins first).
    BxLuaScriptMng::SetScriptSource([](const std::string& path) -> std::optional<std::string> {
        auto* resources = BX::ResourceManager::Instance();
        auto bytes = resources ? resources->LoadEncryptBytes(path) : std::nullopt;
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    });
    varnelo::RegisterBootComponentTypes();
    engine::UseSceneFolder(eng, (std::filesystem::path(o.content) / "Scenes").string());
    if (!eng.LoadScene(o.scene)) return 1;

    ClientView view(o.view);
    const double frameTime = 1.0 / 30;
    int frame = 0, mapFrame = -1;
    double mapSeconds = 0;
    auto last = Clock::now();
    for (;;) {
        double elapsed = std::chrono::duration<double>(Clock::now() - wallStart).count();
        if (o.frames > 0 && frame >= o.frames) break;
        if (o.seconds > 0 && (o.fixedStep ? frame * frameTime : elapsed) >= o.seconds) break;
        if (app.quitRequested || !varnelo::GameMain::Instance()) break;

        if (o.fixedStep) {
            // Network transfers run on wall time: give them a moment while any is busy.
            if (engine::WebRequest::RunningCount() > 0) engine::WebRequest::WaitForActivity(static_cast<int>(frameTime * 1000));
            eng.Step(static_cast<float>(frameTime));
        } else {
            auto due = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frameTime));
            auto now = Clock::now();
            if (due > now) {
                int ms = static_cast<int>(std::chrono::duration<double, std::milli>(due - now).count());
                if (engine::WebRequest::RunningCount() > 0) engine::WebRequest::WaitForActivity(ms);
                std::this_thread::sleep_until(due);
            }
            now = Clock::now();
            eng.Step(static_cast<float>(std::chrono::duration<double>(now - last).count()));
            last = now;
        }
        ++frame;
        view.Frame(StateName());
        if (mapFrame < 0 && std::string(StateName()) == "MapState") {
            mapFrame = frame;
            mapSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
        }
    }

    const std::string state = StateName();
    const int downloads = view.downloads();
    eng.Quit();
    double total = std::chrono::duration<double>(Clock::now() - wallStart).count();
    if (mapFrame >= 0)
        std::printf("bxclient: %s after %d frames; map state reached at frame %d (%.2f s); %d file(s) downloaded; %.2f s in all\n",
                    state.c_str(), frame, mapFrame, mapSeconds, downloads, total);
    else
        std::printf("bxclient: %s after %d frames; map state not reached; %d file(s) downloaded; %.2f s in all\n",
                    state.c_str(), frame, downloads, total);
    std::fflush(stdout);
    return mapFrame >= 0 ? 0 : 1;
}
