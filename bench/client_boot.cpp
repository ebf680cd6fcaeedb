// Boot of the demo content, from process start to the first frame of the map state, with
// the fixed-step flag: the client executable against the local update server serving the
// built-in version (nothing to download). Reports wall time per boot and the frames used.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/bundle-builder/BundleBuilder.h"
#include "tools/dev-server/DevServer.h"

namespace fs = std::filesystem;

namespace {

void BM_BootToMapState(benchmark::State& state) {
    fs::path root = fs::temp_directory_path() / ("bx-boot-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::path demo = fs::path(BX_SOURCE_DIR) / "demo";
    fs::create_directories(root / "content");
    fs::copy(demo / "Configuration.json", root / "content/Configuration.json");
    fs::copy(demo / "Scenes", root / "content/Scenes", fs::copy_options::recursive);
    if (!BX::Tools::BuildBundles({(demo / "bundles/v1").string(), (root / "content/StreamingAssets/Bundles").string(), "", 0}) ||
        !BX::Tools::BuildBundles({(demo / "bundles/v1").string(), (root / "cdn").string(), "", 0})) {
        state.SkipWithError("bundles not built");
        return;
    }
    bxdev::Options o;
    o.folder = (root / "cdn").string();
    bxdev::DevServer server(o);
    if (!server.Start()) {
        state.SkipWithError("server not started");
        return;
    }
    std::string cmd = std::string(BX_BINARY_DIR) + "/app/bxclient --fixed-step --exit-at-map --quiet-view --log-level error" +
                      " --content '" + (root / "content").string() + "' --data '" + (root / "data").string() +
                      "' --update-url '" + server.updateUrl() + "'";
    int frames = 0;
    for (auto _ : state) {
        FILE* p = ::popen(cmd.c_str(), "r");
        char line[512] = {};
        std::string out;
        while (std::fgets(line, sizeof line, p)) out += line;
        int status = ::pclose(p);
        size_t at = out.find("map state at frame ");
        if (status != 0 || at == std::string::npos) {
            state.SkipWithError(("boot failed: " + out).c_str());
            break;
        }
        frames = std::stoi(out.substr(at + 19));
    }
    state.counters["frames"] = frames;
    fs::remove_all(root);
}
BENCHMARK(BM_BootToMapState)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
