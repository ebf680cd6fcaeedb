// Resource manager over real bundle files: the memoised hit paths of Load and LoadSprite
// (with heap allocations per call, which must be 0: no strings are built), and
// LoadEncryptBytes over 2,000 scripts of 10 MiB in all, scrambled twins and plain.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "content/bundles/BundleManager.h"
#include "content/files/HashUtil.h"
#include "content/packed/Encryption.h"
#include "content/resources/BXSpritesInfo.h"
#include "content/resources/ResourceManager.h"
#include "foundation/framedriver/CoroutineManager.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"

namespace fs = std::filesystem;

namespace {

// Writes bundle files and a manifest to a temporary directory, opens them through the bundle
// manager and times resource loads against them. The World constructor does this setup, and
// TheWorld shares one World among the loading benchmarks, so the first of them to run pays for it
// before its own loop. The hit benchmarks load once before counting, then repeat the same request.
// The script benchmarks differ only in the folder they ask for, and the last benchmark needs no
// World because it works on a buffer in memory.
constexpr int kScripts = 2000;
// Integer division drops the remainder, so the scripts total 2,000 * 5,242 = 10,484,000 bytes,
// 1,760 short of 10 MiB. The total check and the byte rate multiply the constants for this reason.
constexpr size_t kScriptBytes = (size_t{10} << 20) / kScripts;  // 5,242 bytes each

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    // Low byte first, whatever the byte order of the host: 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Builds only the first 24 bytes of a PNG: the signature, the length and tag of the IHDR chunk,
// and the two dimensions. No pixel data or checksum follows.
std::vector<uint8_t> Png(int w, int h) {
    std::string s = "\x89PNG\r\n\x1a\n";
    // The explicit length is needed because the literal starts with zero bytes; without it the
    // string would end before the first one and come out empty.
    s += std::string("\0\0\0\x0dIHDR", 8);
    // PNG stores its integers high byte first, the reverse of PutU32, so a width of 16 becomes 00
    // 00 00 10.
    for (int v : {w, h})
        for (int shift : {24, 16, 8, 0}) s += static_cast<char>((v >> shift) & 0xff);
    return {s.begin(), s.end()};
}

// A sprite sheet entry as the bundle builder writes it: PNG, then named rectangles.
std::vector<uint8_t> Sheet(const std::vector<std::string>& names) {
    std::vector<uint8_t> png = Png(64, 64), out;
    // Sized up front: growing it from empty draws GCC 12's false -Wstringop-overread.
    size_t bytes = 8 + png.size();
    // Each name takes a 4-byte length, its characters and four 4-byte floats: "gold" needs 4 + 4 +
    // 16 = 24 bytes. The 8 counted at the start are the PNG length and the name count. A change to
    // the layout written below must be matched here.
    for (const auto& n : names) bytes += 4 + n.size() + 16;
    out.reserve(bytes);
    PutU32(out, static_cast<uint32_t>(png.size()));
    out.insert(out.end(), png.begin(), png.end());
    PutU32(out, static_cast<uint32_t>(names.size()));
    float x = 0;
    for (const auto& n : names) {
        PutU32(out, static_cast<uint32_t>(n.size()));
        out.insert(out.end(), n.begin(), n.end());
        // The first value grows by 4 per name, so rectangles do not overlap: the third name gets
        // 8, 0, 4, 4.
        for (float f : std::array<float, 4>{x, 0, 4, 4}) {
            uint32_t bits;
            // Copies the bit pattern of the float without breaking the aliasing rules. 4.0f is
            // 0x40800000 and is written as 00 00 80 40.
            std::memcpy(&bits, &f, 4);
            PutU32(out, bits);
        }
        x += 4;
    }
    return out;
}

std::vector<uint8_t> Script(int i) {
    std::string s = "-- script " + std::to_string(i) + "\nlocal M = {}\n";
    while (s.size() < kScriptBytes) s += "function M.f" + std::to_string(s.size()) + "(a, b) return a + b end\n";
    // The loop stops at or past the target size, so this cuts the text to the exact length, often
    // in the middle of a line. Equal lengths are what let LoadAllScripts check its total with one
    // multiplication.
    s.resize(kScriptBytes);
    return {s.begin(), s.end()};
}

void WriteBundle(const fs::path& dir, const std::string& name, std::vector<engine::AssetBundle::Entry> entries,
                 BX::Bundle::BundleManifest& manifest) {
    std::vector<uint8_t> bytes = engine::AssetBundle::Encode(std::move(entries));
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the manifest record is made.
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
    const std::string md5 = BX::Util::HashUtil::Get(std::span<const uint8_t>(bytes));
    // The second hash leaves out the first 20 bytes, while md5 covers the whole file. subspan
    // requires the encoded bundle to hold at least 20 bytes.
    const std::string assets = BX::Util::HashUtil::Get(std::span<const uint8_t>(bytes).subspan(20));
    manifest.SetBundleData(std::make_shared<BX::Bundle::BundleData>(
        name, name, assets, md5, static_cast<int64_t>(bytes.size()), BX::Bundle::BundleLocation::Streaming,
        std::vector<std::string>{}));
}

// One engine with the bundles of the benchmarks open and the resource manager ready.
struct World {
    // The process id keeps two runs at the same time from sharing, and then deleting, one
    // directory.
    fs::path root = fs::temp_directory_path() / ("bx-bench-res-" + std::to_string(::getpid()));
    engine::Engine eng;
    BX::ResourceManager* rm = nullptr;

    World() {
        const fs::path out = root / "Bundles";
        fs::create_directories(out);
        BX::Bundle::BundleManifest manifest;
        manifest.BundleVersion = "1.0.0";
        WriteBundle(out, "ui.bundle",
                    {{"assets/bxresources/ui/icons/gold_coin_icon.png", engine::AssetType::Texture, Png(16, 16)},
                     {"assets/bxresources/ui/atlas/common_sheet.png", engine::AssetType::SpriteSheet,
                      Sheet({"gold", "silver", "shop_counter_large", "btn_close"})}},
                    manifest);
        std::vector<engine::AssetBundle::Entry> twins, plains;
        for (int i = 0; i < kScripts; ++i) {
            std::vector<uint8_t> bytes = Script(i);
            // The plain entry must copy the bytes here, before ProcessBytes changes them in place;
            // the other way round, both bundles would hold scrambled text.
            plains.push_back({"assets/bxresources/luaplain/module_" + std::to_string(i) + ".txt", engine::AssetType::Text,
                              bytes});
            BX::Util::Encryption::ProcessBytes(bytes);
            twins.push_back({"assets/bxresources/lua/module_" + std::to_string(i) + "_e.bytes", engine::AssetType::Text,
                             std::move(bytes)});
        }
        WriteBundle(out, "lua.bundle", std::move(twins), manifest);
        WriteBundle(out, "luaplain.bundle", std::move(plains), manifest);
        // Written after the last WriteBundle, because each call adds its record to the manifest.
        BX::Bundle::BundleManifest::WriteToFile(manifest, (out / "BundleManifest.dat").string());

        eng.application().streamingAssetsPath = root.string();
        auto* bm = BX::BundleManager::Instance();
        bm->bundleManifest = BX::Bundle::BundleManifest::CreateFromFile((out / "BundleManifest.dat").string());
        BX::BXSpritesInfo::RegisterDecoder();
        BX::CoroutineManager::Instance()->StartRoutine(bm->GetAllAssetBundles());
        // The routine started above advances with the engine's frames, so some must run before the
        // bundles can be open. The hit benchmarks test IsReady instead of relying on this count.
        eng.RunFrames(4);
        rm = BX::ResourceManager::Instance();
    }
    ~World() { fs::remove_all(root); }
};

World& TheWorld() {
    // Built on the first call and destroyed at normal exit, when the destructor deletes the
    // directory.
    static World w;
    return w;
}

void BM_Load_MemoisedHit(benchmark::State& state) {
    World& w = TheWorld();
    // This first Load also fills the memo, so its allocations come before the counter is read and
    // the loop sees hits only.
    if (!w.rm->IsReady() || !w.rm->Load<engine::Texture2D>("UI/Icons/gold_coin_icon.png")) {
        state.SkipWithError("resource manager not ready");
        return;
    }
    const long long before = bench::Allocations();
    for (auto _ : state) benchmark::DoNotOptimize(w.rm->Load<engine::Texture2D>("UI/Icons/gold_coin_icon.png"));
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Load_MemoisedHit);

void BM_LoadSprite_MemoisedHit(benchmark::State& state) {
    World& w = TheWorld();
    // Loads the sprite once ahead of the counter, so the loop repeats a request that has already
    // succeeded.
    if (!w.rm->IsReady() || !w.rm->LoadSprite("UI/Atlas/common_sheet.png", "shop_counter_large", true)) {
        state.SkipWithError("sprite not found");
        return;
    }
    const long long before = bench::Allocations();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.rm->LoadSprite("UI/Atlas/common_sheet.png", "shop_counter_large", true));
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LoadSprite_MemoisedHit);

void LoadAllScripts(benchmark::State& state, const char* folder) {
    World& w = TheWorld();
    std::vector<std::string> paths;
    // Both folders are asked for .txt names. Under LuaPlain such entries exist, while the Lua
    // bundle holds only names like module_7_e.bytes, so there LoadEncryptBytes has to get from one
    // name to the other.
    for (int i = 0; i < kScripts; ++i) paths.push_back(std::string(folder) + "/module_" + std::to_string(i) + ".txt");
    for (auto _ : state) {
        size_t total = 0;
        for (const auto& p : paths) {
            auto bytes = w.rm->LoadEncryptBytes(p);
            // One script without bytes ends the whole benchmark, since a rate over fewer scripts
            // would not compare.
            if (!bytes) {
                state.SkipWithError(("no bytes for " + p).c_str());
                return;
            }
            total += bytes->size();
        }
        if (total != kScripts * kScriptBytes) state.SkipWithError("wrong total");
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kScripts * kScriptBytes));
    state.SetItemsProcessed(state.iterations() * kScripts);
}

void BM_LoadEncryptBytes_2000Scripts_10MiB_Twins(benchmark::State& state) { LoadAllScripts(state, "Lua"); }
BENCHMARK(BM_LoadEncryptBytes_2000Scripts_10MiB_Twins)->Unit(benchmark::kMillisecond);

void BM_LoadEncryptBytes_2000Scripts_10MiB_Plain(benchmark::State& state) { LoadAllScripts(state, "LuaPlain"); }
BENCHMARK(BM_LoadEncryptBytes_2000Scripts_10MiB_Plain)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

void BM_Encryption_ProcessBytes_10MiB(benchmark::State& state) {
    std::vector<uint8_t> bytes(size_t{10} << 20, 0x41);
    for (auto _ : state) {
        // Works on the same buffer each time, so only the first pass sees the 0x41 fill; later
        // passes take what the previous one left.
        BX::Util::Encryption::ProcessBytes(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Encryption_ProcessBytes_10MiB)->Unit(benchmark::kMillisecond);

}  // namespace
