// bxclient: the headless game client. Boots the first scene of a content folder and runs
// frames until a frame or time limit, until the application asks to quit, or until an
// update prompt nobody can answer; ends with a one-line summary.
//
//   bxclient [--content DIR] [--data DIR] [--update-url URL] [--frames N | --seconds S]
//            [--fixed-step] [--log-level info|warning|error] [--scene NAME] [--quiet-view] [--exit-at-map]
//            [--retry N] [--retry-after S] [--trace] [--frame-gate] [--input FILE]
//
// --input replays a script of taps, drags and long presses from the map state on
// (app/InputReplay.h; the demo's is demo/input/run.txt).
//
// Exit status: 0 when the map state was reached and the run did not end on an update
// prompt, 1 otherwise, 2 for bad arguments.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/ClientHost.h"
#include "app/demo/FtueDemo.h"
#include "app/demo/MapInputDemo.h"
#include "app/demo/ShopGirlSkeletonDemo.h"
#include "app/demo/ShopListDemo.h"
#include "app/demo/ShopSoundDemo.h"
#include "app/demo/ShopWalkDemo.h"
#include "app/demo/MapScreenshotDemo.h"

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: bxclient [--content DIR] [--data DIR] [--update-url URL] [--frames N | --seconds S]\n"
                 "                [--fixed-step] [--log-level info|warning|error] [--scene NAME] [--quiet-view] [--exit-at-map]\n"
                 "                [--retry N] [--retry-after S] [--trace] [--frame-gate] [--input FILE]\n"
                 "At a terminal, r presses the update prompt's button and q quits.\n");
}

bool Parse(int argc, char** argv, ClientOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--fixed-step") o.fixedStep = true;
        else if (a == "--quiet-view") o.view = false;
        else if (a == "--exit-at-map") o.stopAtMap = true;
        else if (a == "--trace") o.trace = true;
        else if (a == "--frame-gate") o.frameGate = true;
        else if (a == "--content" && (v = value())) o.content = v;
        else if (a == "--data" && (v = value())) o.data = v;
        else if (a == "--update-url" && (v = value())) o.updateUrl = v;
        else if (a == "--scene" && (v = value())) o.scene = v;
        else if (a == "--input" && (v = value())) o.input = v;
        else if (a == "--frames" && (v = value())) o.frames = std::atoi(v);
        else if (a == "--seconds" && (v = value())) o.seconds = std::atof(v);
        else if (a == "--retry" && (v = value())) o.retries = std::max(0, std::atoi(v));
        else if (a == "--retry-after" && (v = value())) o.retryAfter = std::max(0.0, std::atof(v));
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

}  // namespace

int main(int argc, char** argv) {
    ClientOptions o;
    o.keys = true;
    if (!Parse(argc, argv, o)) {
        Usage();
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    ClientHost client(o);
    AttachShopWalkDemo(client);
    AttachShopSoundDemo(client);
    AttachShopGirlSkeletonDemo(client);
    AttachShopListDemo(client);
    AttachFtueDemo(client);
    AttachMapScreenshotDemo(client);
    AttachMapInputDemo(client);
    if (!client.Boot()) return 1;
    bool reached = client.Run();
    std::string state = ClientHost::StateName();
    std::string figures = client.SummaryLine();
    ClientPrompt prompt = client.prompt();
    client.Quit();
    double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // An update that ended on its screen says why, whatever the view shows.
    if (prompt.showing())
        std::printf("bxclient: stopped on the update screen: %s [%s]\n", prompt.text().c_str(), prompt.button().c_str());
    if (reached)
        std::printf("bxclient: %s after %d frames; map state at frame %d (%.2f s); %s; %.2f s in all\n", state.c_str(),
                    client.frames(), client.mapFrame(), client.mapSeconds(), figures.c_str(), total);
    else
        std::printf("bxclient: %s after %d frames; map state not reached; %s; %.2f s in all\n", state.c_str(),
                    client.frames(), figures.c_str(), total);
    std::fflush(stdout);
    return reached && !prompt.showing() ? 0 : 1;
}
