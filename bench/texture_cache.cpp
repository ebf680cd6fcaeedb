// Texture decode and PNG encode of a 1024 x 1024 image, and the script HTTP manager's
// memory-cache hit.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "content/scripthttp/NetworkManager.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

// A photo-like image: smooth gradients with some noise, opaque.
std::vector<uint8_t> Photo(int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The fixed seed gives the same picture on every run. Unsigned overflow wraps modulo
            // 2^32, and the noise below is taken from the top bits because the low bits of such a
            // generator repeat in short cycles.
            seed = seed * 1664525u + 1013904223u;
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            // The noise adds 0 to 7, and the cast keeps the low 8 bits: with w = 1024, x = 1023
            // gives 254, and noise of 7 makes 261, stored as 5.
            p[0] = static_cast<uint8_t>(x * 255 / w + (seed >> 29));
            p[1] = static_cast<uint8_t>(y * 255 / h + ((seed >> 26) & 7));
            // At side 1024 the largest sum is 2046, and 2046 / 8 = 255 still fits the byte.
            p[2] = static_cast<uint8_t>((x + y) / 8);
            p[3] = 255;
        }
    return rgba;
}

std::vector<uint8_t> PhotoPng(int side) {
    engine::Texture2D t("src", 1, 1);
    t.SetPixels32(side, side, Photo(side, side));
    return t.EncodeToPNG();
}

}  // namespace

static void BM_TextureDecodeEncode(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::vector<uint8_t> png = PhotoPng(side);
    for (auto _ : state) {
        // A new texture each time, so its construction and destruction are timed with the decode
        // and the encode.
        engine::Texture2D t("t", 1, 1);
        t.LoadImage(png);
        std::vector<uint8_t> out = t.EncodeToPNG();
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput counts raw RGBA bytes, 4 MiB an iteration at side 1024, not the size of the PNG.
    state.SetBytesProcessed(state.iterations() * int64_t(side) * side * 4);
    state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_TextureDecodeEncode)->Arg(1024)->Unit(benchmark::kMillisecond);

static void BM_TextureDecode(benchmark::State& state) {
    const std::vector<uint8_t> png = PhotoPng(1024);
    for (auto _ : state) {
        engine::Texture2D t("t", 1, 1);
        benchmark::DoNotOptimize(t.LoadImage(png));
    }
}
BENCHMARK(BM_TextureDecode)->Unit(benchmark::kMillisecond);

static void BM_TextureEncode(benchmark::State& state) {
    engine::Texture2D t("t", 1, 1);
    // The pixels are set once before the loop, which leaves only the encode on the clock.
    t.SetPixels32(1024, 1024, Photo(1024, 1024));
    for (auto _ : state) benchmark::DoNotOptimize(t.EncodeToPNG());
}
BENCHMARK(BM_TextureEncode)->Unit(benchmark::kMillisecond);

// GetTexture of an address whose texture is alive: answered inside the call.
static void BM_TextureMemoryCacheHit(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bx-bench-texture-cache";
    std::filesystem::create_directories(dir);
    {
        const std::vector<uint8_t> png = PhotoPng(64);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the engine starts.
        std::ofstream(dir / "t.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    {
        // This scope destroys the engine and the held texture before the folder is removed.
        engine::Engine engine;
        engine.application().persistentDataPath = dir.string();
        BX::NetworkManager* nm = BX::NetworkManager::Instance();
        std::shared_ptr<engine::Texture2D> held;
        const std::string url = "http://127.0.0.1:9/never/asked.png";
        // This first call fills held, which keeps the texture alive through the loop. The check
        // below needs the callback to have run before the call returns.
        nm->GetTexture(url, "t.png", false, false, nullptr, [&](auto t) { held = std::move(t); }, 2, 15);
        // After this the timed loop runs no iterations, but control still reaches the folder's
        // removal.
        if (!held) state.SkipWithError("the cache file did not load");
        int hits = 0;
        for (auto _ : state) {
            nm->GetTexture(url, "t.png", false, false, nullptr, [&](const std::shared_ptr<engine::Texture2D>& t) {
                hits += t != nullptr;
            }, 2, 15);
        }
        benchmark::DoNotOptimize(hits);
        state.SetItemsProcessed(state.iterations());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TextureMemoryCacheHit);
