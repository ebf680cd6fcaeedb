// Hot-update downloads from the local CDN (the tools/dev-server executable, its own
// process): one 100 MiB file and 90 bundles of 10 KiB, fetched by BundleDownloader with
// the engine stepped at 30 frames per second of wall time (the time between frames goes
// to the transfer, as in the client's host loop), and the same downloader with frames as
// fast as the network allows; against curl fetching the same files in the same run,
// printed as ratios (x_curl: the whole download, checks and the protocol's waits
// included; arrival_x_curl: the large file's bytes). See RunDownload for the counters.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bench/AllocationCounter.h"
#include "bench/Stopwatch.h"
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
constexpr int kSmallCount = 90;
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

// A CDN link of this many bytes a second for the "link" case (the dev-server's slow fault).
constexpr int64_t kLinkBytesPerSecond = 64 << 20;

Server StartDevServer(const std::string& folder, const std::string& fault = "") {
    Server s;
    std::string exe = std::string(BX_BINARY_DIR) + "/tools/dev-server/dev-server";
    int out[2];
    if (pipe(out) != 0) return s;
    s.pid = fork();
    if (s.pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        if (fault.empty())
            execl(exe.c_str(), exe.c_str(), "--port", "0", "--cdn-hosts", "1", "--quiet", folder.c_str(),
                  static_cast<char*>(nullptr));
        else
            execl(exe.c_str(), exe.c_str(), "--port", "0", "--cdn-hosts", "1", "--quiet", "--fault", fault.c_str(),
                  folder.c_str(), static_cast<char*>(nullptr));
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
    Server big, link, small;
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

        // 90 bundles of 10 KiB each (one asset of incompressible bytes).
        fs::path src = root / "src-small";
        std::string json = R"({"version":"1","bundles":[)";
        uint64_t x = 12345;
        for (int i = 0; i < kSmallCount; ++i) {
            std::string folder = "B";  // appended: "B" + to_string trips a false -Wrestrict of GCC 12 at -O3
            folder += std::to_string(i);
            fs::create_directories(src / folder);
            std::string bytes(kSmallSize, '\0');
            for (char& c : bytes) {
                x = x * 6364136223846793005ull + 1442695040888963407ull;
                c = static_cast<char>(x >> 56);
            }
            std::ofstream(src / folder / "data.bin", std::ios::binary) << bytes;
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
        link = StartDevServer((root / "cdn-big").string(), "big.dat=slow,bps=" + std::to_string(kLinkBytesPerSecond));
        small = StartDevServer((root / "cdn-small").string());
        ok = !big.base.empty() && !link.base.empty() && !small.base.empty();
    }
    ~World() {
        for (pid_t p : {big.pid, link.pid, small.pid})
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

// What is fetched: the large file from the local CDN at full speed, the same over a link
// of kLinkBytesPerSecond, or the small files.
enum class Case { Big, BigLink, Small };

std::vector<BundleDataRef>& ListOf(Case c) { return c == Case::Small ? TheWorld().smallList : TheWorld().bigList; }
const std::string& BaseOf(Case c) {
    World& w = TheWorld();
    return c == Case::Big ? w.big.base : c == Case::BigLink ? w.link.base : w.small.base;
}

// curl fetching the same files, one process for the whole list: the median of three
// runs, measured once per process and shared by every ratio.
double CurlSeconds(Case which) {
    static double cached[3] = {0, 0, 0};
    double& c = cached[static_cast<int>(which)];
    if (c > 0) return c;
    World& w = TheWorld();
    auto& list = ListOf(which);
    const std::string& base = BaseOf(which);
    fs::path config = w.root / ("curl-" + std::to_string(static_cast<int>(which)) + ".cfg");
    {
        std::ofstream cfg(config);
        for (auto& r : list)
            cfg << "url = \"" << base << "/cdn/bundles/" << r->NameForDownload << "\"\noutput = \""
                << (w.staging() / r->Name).string() << "\"\n";
    }
    std::string cmd = "curl -s -f -K '" + config.string() + "'";
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        w.ClearStaging();
        bool ok = false;
        runs.push_back(bench::Nanoseconds([&] { ok = std::system(cmd.c_str()) == 0; }) * 1e-9);
        if (!ok) return 0;
    }
    std::sort(runs.begin(), runs.end());
    return c = runs[1];
}

// One whole Download of the list, as the game runs it; returns false when it did not end
// well. Counters: MiB/s of the whole download (every file fetched, checked and counted,
// the two 0.1 s waits per file included), the same as a ratio to curl (x_curl), the
// time until the last byte of the first file was seen by a frame as a ratio to curl
// (arrival_x_curl; the one large file's transfer), frames, milliseconds per file, the
// peak growth of the resident set and operator-new calls per file.
bool RunDownload(benchmark::State& state, const std::string& base, std::vector<BundleDataRef>& list, bool paced,
                 int64_t totalBytes, double curlSeconds) {
    World& w = TheWorld();
    w.ClearStaging();
    for (auto& r : list) r->Location = BundleLocation::Server;
    auto* d = BundleDownloader::Instance();
    d->SetURLs({base}, "cdn/bundles");
    long rss0 = RssKiB(), rssPeak = rss0;
    long long allocs0 = bench::Allocations();
    int frames = 0;
    auto t0 = std::chrono::steady_clock::now();
    double arrival = 0;
    BX::CoroutineManager::Instance()->StartRoutine(d->Download(list));
    while (d->Phase() != BundleDownloader::DownloadPhase::Done) {
        if (d->Phase() == BundleDownloader::DownloadPhase::Pause) return false;
        auto frameStart = std::chrono::steady_clock::now();
        w.engine.Step(1.0f / 30.0f);
        ++frames;
        if (arrival == 0 && (d->Checking() || d->CurrentFileIndex() > 0 || d->Phase() == BundleDownloader::DownloadPhase::Done))
            arrival = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (paced) {
            // As the client's host loop: a frame every 1/30 s (a late frame delays the
            // next, no catching up), the time until it going to the transfers.
            auto due = frameStart + std::chrono::microseconds(33333);
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
            if (left.count() > 0) engine::WebRequest::TransferBetweenFrames(static_cast<int>(left.count()));
            std::this_thread::sleep_until(due);
        } else {
            engine::WebRequest::TransferBetweenFrames(1);
        }
        if ((frames & 7) == 0) rssPeak = std::max(rssPeak, RssKiB());
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(seconds);
    state.counters["MiB/s"] = static_cast<double>(totalBytes) / (1 << 20) / seconds;
    state.counters["x_curl"] = curlSeconds / seconds;
    if (list.size() == 1) state.counters["arrival_x_curl"] = curlSeconds / arrival;
    state.counters["frames"] = frames;
    state.counters["ms/file"] = 1000.0 * seconds / static_cast<double>(list.size());
    state.counters["rss_growth_KiB"] = static_cast<double>(std::max(rssPeak, RssKiB()) - rss0);
    state.counters["news/file"] = static_cast<double>(bench::Allocations() - allocs0) / static_cast<double>(list.size());
    return true;
}

void Downloader(benchmark::State& state, Case which, bool paced) {
    World& w = TheWorld();
    if (!w.ok) {
        state.SkipWithError("no local CDN (is tools/dev-server built?)");
        return;
    }
    double curl = CurlSeconds(which);
    if (curl <= 0) {
        state.SkipWithError("curl failed");
        return;
    }
    auto& list = ListOf(which);
    int64_t total = 0;
    for (auto& r : list) total += r->FileSize;
    for (auto _ : state)
        if (!RunDownload(state, BaseOf(which), list, paced, total, curl)) {
            state.SkipWithError("download paused on an error");
            return;
        }
    state.SetBytesProcessed(state.iterations() * total);
}

void Curl(benchmark::State& state, Case which) {
    World& w = TheWorld();
    if (!w.ok) {
        state.SkipWithError("no local CDN");
        return;
    }
    int64_t total = 0;
    for (auto& r : ListOf(which)) total += r->FileSize;
    for (auto _ : state) {
        double seconds = CurlSeconds(which);
        if (seconds <= 0) {
            state.SkipWithError("curl failed");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["MiB/s"] = static_cast<double>(total) / (1 << 20) / seconds;
    }
    state.SetBytesProcessed(state.iterations() * total);
}

void BM_Curl100MiB(benchmark::State& s) { Curl(s, Case::Big); }
void BM_Download100MiB_30fps(benchmark::State& s) { Downloader(s, Case::Big, true); }
void BM_Download100MiB_Unpaced(benchmark::State& s) { Downloader(s, Case::Big, false); }
void BM_Curl100MiB_Link64MiBps(benchmark::State& s) { Curl(s, Case::BigLink); }
void BM_Download100MiB_Link64MiBps_30fps(benchmark::State& s) { Downloader(s, Case::BigLink, true); }
void BM_CurlSmallFiles(benchmark::State& s) { Curl(s, Case::Small); }
void BM_DownloadSmallFiles_30fps(benchmark::State& s) { Downloader(s, Case::Small, true); }
void BM_DownloadSmallFiles_Unpaced(benchmark::State& s) { Downloader(s, Case::Small, false); }

// The baseline first (median of three curl runs), then the downloader, three times each
// (the median is the figure to read).
BENCHMARK(BM_Curl100MiB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download100MiB_30fps)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download100MiB_Unpaced)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
// A CDN link slower than the MD5 (the usual case on a device): the hash made while the
// bytes arrive costs nothing after them.
BENCHMARK(BM_Curl100MiB_Link64MiBps)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download100MiB_Link64MiBps_30fps)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlSmallFiles)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// At 30 frames a second each file costs its two 0.1 s waits and the frames around them,
// whatever its size: that pacing is the protocol's and is measured, not changed.
BENCHMARK(BM_DownloadSmallFiles_30fps)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadSmallFiles_Unpaced)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
