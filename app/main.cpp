// bxclient: the headless game client. Boots the first scene of a content folder and runs
// frames until a frame or time limit, or until the application asks to quit; ends with
// a one-line summary.
//
//   bxclient [--content DIR] [--data DIR] [--update-url URL] [--frames N | --seconds S]
//            [--fixed-step] [--log-level info|warning|error] [--scene NAME] [--quiet-view] [--exit-at-map]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/ClientHost.h"

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: bxclient [--content DIR] [--data DIR] [--update-url URL] [--frames N | --seconds S]\n"
                 "                [--fixed-step] [--log-level info|warning|error] [--scene NAME] [--quiet-view] [--exit-at-map]\n");
}

bool Parse(int argc, char** argv, ClientOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--fixed-step") o.fixedStep = true;
        else if (a == "--quiet-view") o.view = false;
        else if (a == "--exit-at-map") o.stopAtMap = true;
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

}  // namespace

int main(int argc, char** argv) {
    ClientOptions o;
    if (!Parse(argc, argv, o)) {
        Usage();
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    ClientHost client(o);
    if (!client.Boot()) return 1;
    bool reached = client.Run();
    std::string state = ClientHost::StateName();
    client.Quit();
    double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (reached)
        std::printf("bxclient: %s after %d frames; map state at frame %d (%.2f s); %d file(s) downloaded; %.2f s in all\n",
                    state.c_str(), client.frames(), client.mapFrame(), client.mapSeconds(), client.view().downloads(), total);
    else
        std::printf("bxclient: %s after %d frames; map state not reached; %d file(s) downloaded; %.2f s in all\n",
                    state.c_str(), client.frames(), client.view().downloads(), total);
    std::fflush(stdout);
    return reached ? 0 : 1;
}
