// The share capture's last steps on a 1080 x 2340 target (a 1080 x 2340 screen), each
// beside a baseline measured in the same run:
// - the read-back of the whole target into a new texture and its upload, against copying
//   the same bytes once into a buffer already in use (a new texture's memory is touched
//   for the first time, which the baseline leaves out on purpose);
// - the PNG encode of that picture, against deflating its raw rows at the same level;
// - both together, as a share that saves its picture does them.
// The picture is what a shop screen looks like to the encoder: flat floor colours, a
// few hundred textured tiles and furniture sprites, and interface panels with text-like
// detail.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/engine/AssetBundle.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"

namespace {

constexpr int kWidth = 1080, kHeight = 2340;

// A deterministic shop-like picture in the target.
std::shared_ptr<engine::render::RenderTexture> ShopPicture() {
    auto target = std::make_shared<engine::render::RenderTexture>(kWidth, kHeight, 24);
    std::vector<uint8_t>& px = target->pixels();
    uint32_t seed = 17;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &px[(size_t(y) * kWidth + x) * 4];
            const bool tile = ((x / 90) + (y / 45)) % 2 == 0;  // the floor's two colours
            p[0] = tile ? 196 : 172;
            p[1] = tile ? 164 : 140;
            p[2] = tile ? 120 : 100;
            p[3] = 255;
        }
    for (int i = 0; i < 300; ++i) {  // sprites: small textured rectangles
        const int w = 40 + int(next() >> 26), h = 40 + int(next() >> 26);
        const int x0 = int((next() >> 8) % uint32_t(kWidth - w)), y0 = int((next() >> 8) % uint32_t(kHeight - h));
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                uint8_t* p = &px[(size_t(y) * kWidth + x) * 4];
                p[0] = uint8_t(x * 3 + i);
                p[1] = uint8_t(y * 5);
                p[2] = uint8_t((x ^ y) + i);
            }
    }
    for (int y = 0; y < 260; ++y)  // the interface's top bar with text-like specks
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &px[(size_t(y) * kWidth + x) * 4];
            const bool speck = (next() >> 28) == 0;
            p[0] = speck ? 255 : 40;
            p[1] = speck ? 255 : 44;
            p[2] = speck ? 255 : 60;
        }
    return target;
}

void ReadBack(engine::render::RenderTexture& target, engine::Texture2D& into) {
    engine::render::RenderTexture::SetActive(&target);
    engine::render::Graphics::ReadPixels(into, engine::Rect{0, 0, float(kWidth), float(kHeight)}, 0, 0);
    engine::render::RenderTexture::SetActive(nullptr);
    into.Apply(false, false);
}

}  // namespace

static void BM_ShareReadBack1080x2340(benchmark::State& state) {
    auto target = ShopPicture();
    for (auto _ : state) {
        engine::Texture2D texture("Screenshot", kWidth, kHeight, engine::TextureFormat::RGBA32, false);
        ReadBack(*target, texture);
        benchmark::DoNotOptimize(texture.uploadedPixels().data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(BM_ShareReadBack1080x2340)->Unit(benchmark::kMillisecond);

// Baseline: the same bytes copied once.
static void BM_ReadBackBaselineCopy(benchmark::State& state) {
    auto target = ShopPicture();
    std::vector<uint8_t> out(target->pixels().size());
    for (auto _ : state) {
        std::memcpy(out.data(), target->pixels().data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(out.size()));
}
BENCHMARK(BM_ReadBackBaselineCopy)->Unit(benchmark::kMillisecond);

static void BM_SharePngEncode1080x2340(benchmark::State& state) {
    auto target = ShopPicture();
    engine::Texture2D texture("Screenshot", kWidth, kHeight, engine::TextureFormat::RGBA32, false);
    ReadBack(*target, texture);
    size_t bytes = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> png = texture.EncodeToPNG();
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = double(bytes);
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(BM_SharePngEncode1080x2340)->Unit(benchmark::kMillisecond);

// Baseline: the raw RGB rows (the picture is opaque) deflated at level 1, unfiltered.
static void BM_PngEncodeBaselineDeflate(benchmark::State& state) {
    auto target = ShopPicture();
    std::vector<uint8_t> raw;
    raw.reserve(size_t(kWidth * 3 + 1) * kHeight);
    for (size_t i = 0; i < target->pixels().size(); i += 4) {
        if (i % (size_t(kWidth) * 4) == 0) raw.push_back(0);
        raw.insert(raw.end(), target->pixels().begin() + long(i), target->pixels().begin() + long(i) + 3);
    }
    std::vector<uint8_t> out(compressBound(uLong(raw.size())));
    uLongf size = 0;
    for (auto _ : state) {
        size = uLongf(out.size());
        compress2(out.data(), &size, raw.data(), uLong(raw.size()), 1);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["deflate_bytes"] = double(size);
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(BM_PngEncodeBaselineDeflate)->Unit(benchmark::kMillisecond);

static void BM_ShareReadBackAndEncode1080x2340(benchmark::State& state) {
    auto target = ShopPicture();
    for (auto _ : state) {
        engine::Texture2D texture("Screenshot", kWidth, kHeight, engine::TextureFormat::RGBA32, false);
        ReadBack(*target, texture);
        const std::vector<uint8_t> png = texture.EncodeToPNG();
        benchmark::DoNotOptimize(png.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}
BENCHMARK(BM_ShareReadBackAndEncode1080x2340)->Unit(benchmark::kMillisecond);
