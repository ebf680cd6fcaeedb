// Hot-update downloads from the local CDN (the tools/dev-server executable, its own
// process): one 100 MiB file and 300 bundles of 10 KiB, fetched by BundleDownloader with
// the engine stepped at 30 frames per second of wall time (one libcurl poll per frame, as
// in the game), and the same downloader with frames as fast as the network allows;
// against curl fetching the same files on the same run. Counters: MiB/s, frames, the
// peak growth of the resident set while downloading (the body goes through the one
// 256 KiB buffer into the file), and operator-new calls per file.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench/AllocationCounter.h"
#include "content/bundles/BundleManifest.h"
#include "content/files/HashUtil.h"
#include "content/update/BundleDownloader.h"
#include "foundation/framedriver/CoroutineManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/WebRequest.h"

namespace {

namespace fs = std::filesystem;
using BX::Bundle::BundleData;
using BX::Bundle::BundleDataRef;
using BX::Bundle::BundleDownloader;
using BX::Bundle::BundleLocation;
using BX::Bundle::BundleManifest;

constexpr int64_t kBigSize = 100 * 1024 * 1024;
constexpr int kSmallCount = 300;
constexpr int kSmallSize = 10 * 1024;

long RssKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Server {
    pid_t pid = -1;
    std::string base;
};

Server StartDevServer(const std::string& folder) {
    Server s;
    std::string exe = std::string(BX_BINARY_DIR) + "/tools/dev-server/dev-server";
    int out[2];
    if (pipe(out) != 0) return s;
    s.pid = fork();
    if (s.pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        execl(exe.c_str(), exe.c_str(), "--port", "0", "--cdn-hosts", "1", "--quiet", folder.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[128] = {};
    int port = 0;
    if (fgets(line, sizeof line, f) && sscanf(line, "port=%d", &port) == 1) s.base = "http://127.0.0.1:" + std::to_string(port);
    fclose(f);
    return s;
}

struct World {
    fs::path root = fs::temp_directory_path() / ("bx-bench-update-" + std::to_string(getpid()));
    engine::Engine engine;
    Server big, small;
    std::vector<BundleDataRef> bigList, smallList;
    bool ok = false;

    World() {
        engine::Log::SetConsoleLevel(2);
        fs::create_directories(root / "persist" / "Downloads" / "Bundles");
        engine.application().persistentDataPath = (root / "persist").string();

        // 100 MiB of pseudo-random bytes, written 1 MiB at a time, as a raw record.
        fs::create_directories(root / "cdn-big");
        {
            std::ofstream out(root / "cdn-big" / "big.dat", std::ios::binary);
            std::vector<uint64_t> chunk(1 << 17);
            uint64_t x = 0x9E3779B97F4A7C15ull;
            for (int64_t written = 0; written < kBigSize; written += 1 << 20) {
                for (auto& v : chunk) {
                    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
                    v = x;
                }
                out.write(reinterpret_cast<const char*>(chunk.data()), 1 << 20);
            }
        }
        std::string md5 = BX::Util::HashUtil::GetFileHash((root / "cdn-big" / "big.dat").string(), 0);
        BundleManifest bigManifest;
        bigManifest.BundleVersion = "1";
        bigManifest.SetBundleData(std::make_shared<BundleData>("big.dat", "big.dat", md5, md5, kBigSize,
                                                               BundleLocation::Server, std::vector<std::string>{}));
        BundleManifest::WriteToFile(bigManifest, (root / "cdn-big" / "BundleManifest.dat").string());
        bigList = bigManifest.GetAllBundleData();

        // 300 bundles of 10 KiB each (one asset of incompressible bytes).
        fs::path src = root / "src-small";
        std::string json = R"({"version":"1","bundles":[)";
        uint64_t x = 12345;
        for (int i = 0; i < kSmallCount; ++i) {
            fs::create_directories(src / ("B" + std::to_string(i)));
            std::string bytes(kSmallSize, '\0');
            for (char& c : bytes) {
                x = x * 6364136223846793005ull + 1442695040888963407ull;
                c = static_cast<char>(x >> 56);
            }
            std::ofstream(src / ("B" + std::to_string(i)) / "data.bin", std::ios::binary) << bytes;
            json += (i ? "," : "") + std::string(R"({"name":"s)") + std::to_string(i) + R"(.bundle","files":["B)" +
                    std::to_string(i) + R"("]})";
        }
        json += R"(],"raw":[]})";
        std::ofstream(src / "bundles.json") << json;
        std::string build = std::string(BX_BINARY_DIR) + "/tools/bundle-builder/bundle-builder '" + src.string() + "' '" +
                            (root / "cdn-small").string() + "' --location persistent > /dev/null";
        if (std::system(build.c_str()) != 0) return;
        auto smallManifest = BundleManifest::CreateFromFile((root / "cdn-small" / "BundleManifest.dat").string());
        if (!smallManifest) return;
        smallList = smallManifest->GetAllBundleData();

        big = StartDevServer((root / "cdn-big").string());
        small = StartDevServer((root / "cdn-small").string());
        ok = !big.base.empty() && !small.base.empty();
    }
    ~World() {
        for (pid_t p : {big.pid, small.pid})
            if (p > 0) {
                kill(p, SIGTERM);
                waitpid(p, nullptr, 0);
            }
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path staging() const { return root / "persist" / "Downloads" / "Bundles"; }
    void ClearStaging() {
        for (auto& e : fs::directory_iterator(staging())) fs::remove(e.path());
    }
};

World& TheWorld() {
    static World w;
    return w;
}

// One whole Download of the list; returns false when it did not end well.
bool RunDownload(benchmark::State& state, const std::string& base, std::vector<BundleDataRef>& list, bool paced,
                 int64_t totalBytes) {
    World& w = TheWorld();
    w.ClearStaging();
    for (auto& r : list) r->Location = BundleLocation::Server;
    auto* d = BundleDownloader::Instance();
    d->SetURLs({base}, "cdn/bundles");
    long rss0 = RssKiB(), rssPeak = rss0;
    long long allocs0 = bench::Allocations();
    int frames = 0;
    auto t0 = std::chrono::steady_clock::now();
    auto next = t0;
    BX::CoroutineManager::Instance()->StartRoutine(d->Download(list));
    while (d->Phase() != BundleDownloader::DownloadPhase::Done) {
        if (d->Phase() == BundleDownloader::DownloadPhase::Pause) return false;
        w.engine.Step(1.0f / 30.0f);
        ++frames;
        if (paced) {
            next += std::chrono::microseconds(33333);
            std::this_thread::sleep_until(next);
        } else {
            engine::WebRequest::WaitForActivity(1);
        }
        if ((frames & 7) == 0) rssPeak = std::max(rssPeak, RssKiB());
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(seconds);
    state.counters["MiB/s"] = static_cast<double>(totalBytes) / (1 << 20) / seconds;
    state.counters["frames"] = frames;
    state.counters["rss_growth_KiB"] = static_cast<double>(std::max(rssPeak, RssKiB()) - rss0);
    state.counters["news/file"] = static_cast<double>(bench::Allocations() - allocs0) / static_cast<double>(list.size());
    return true;
}

void Downloader(benchmark::State& state, bool bigSet, bool paced) {
    World& w = TheWorld();
    if (!w.ok) {
        state.SkipWithError("no local CDN (is tools/dev-server built?)");
        return;
    }
    auto& list = bigSet ? w.bigList : w.smallList;
    int64_t total = 0;
    for (auto& r : list) total += r->FileSize;
    for (auto _ : state)
        if (!RunDownload(state, bigSet ? w.big.base : w.small.base, list, paced, total)) {
            state.SkipWithError("download paused on an error");
            return;
        }
    state.SetBytesProcessed(state.iterations() * total);
}

void Curl(benchmark::State& state, bool bigSet) {
    World& w = TheWorld();
    if (!w.ok) {
        state.SkipWithError("no local CDN");
        return;
    }
    auto& list = bigSet ? w.bigList : w.smallList;
    const std::string& base = bigSet ? w.big.base : w.small.base;
    fs::path config = w.root / (bigSet ? "curl-big.cfg" : "curl-small.cfg");
    {
        std::ofstream cfg(config);
        for (auto& r : list)
            cfg << "url = \"" << base << "/cdn/bundles/" << r->NameForDownload << "\"\noutput = \""
                << (w.staging() / r->Name).string() << "\"\n";
    }
    int64_t total = 0;
    for (auto& r : list) total += r->FileSize;
    std::string cmd = "curl -s -f -K '" + config.string() + "'";
    for (auto _ : state) {
        w.ClearStaging();
        auto t0 = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError("curl failed");
            return;
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        state.counters["MiB/s"] = static_cast<double>(total) / (1 << 20) / seconds;
    }
    state.SetBytesProcessed(state.iterations() * total);
}

void BM_Download100MiB_30fps(benchmark::State& s) { Downloader(s, true, true); }
void BM_Download100MiB_Unpaced(benchmark::State& s) { Downloader(s, true, false); }
void BM_Curl100MiB(benchmark::State& s) { Curl(s, true); }
void BM_Download300x10KiB_30fps(benchmark::State& s) { Downloader(s, false, true); }
void BM_Download300x10KiB_Unpaced(benchmark::State& s) { Downloader(s, false, false); }
void BM_Curl300x10KiB(benchmark::State& s) { Curl(s, false); }

BENCHMARK(BM_Download100MiB_30fps)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download100MiB_Unpaced)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Curl100MiB)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download300x10KiB_30fps)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download300x10KiB_Unpaced)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Curl300x10KiB)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
