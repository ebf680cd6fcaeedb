// The runtime sprite sheets' packer and repack, and a camera frame of the CPU renderer,
// each beside a baseline measured in the same run:
// - packing 2,000 mixed sizes on a 2048 x 2048 sheet, against a plain shelf packer;
// - a full repack of 200 entries (loads, packing, copies through "Hidden/Copy"), against
//   copying the same pixels row by row;
// - a 1080 x 1920 frame of 300 sprites, against the same camera's frame with no sprites.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/resources/ResourceManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/render/CameraRenderState.h"
#include "platform/render/Rendering.h"
#include "platform/render/Screen.h"
#include "presentation/spritesheets/BXRuntimeImage.h"
#include "presentation/spritesheets/RectanglePacker.h"
#include "presentation/spritesheets/SpritePackerManager.h"
#include "tests/support/StubResourceLoader.h"

namespace {

struct Size {
    int w, h;
};

std::vector<Size> MixedSizes(int count, int lo, int hi, uint32_t seed) {
    std::vector<Size> sizes;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int w = lo + int((seed >> 8) % uint32_t(hi - lo + 1));
        seed = seed * 1664525u + 1013904223u;
        const int h = lo + int((seed >> 8) % uint32_t(hi - lo + 1));
        sizes.push_back({w, h});
    }
    return sizes;
}

}  // namespace

static void BM_PackMixedSizes(benchmark::State& state) {
    const auto sizes = MixedSizes(2000, 8, 64, 7);
    BX::SpritePacker::RectanglePacker packer(2048, 2048, 4);
    int placed = 0;
    for (auto _ : state) {
        packer.Reset(2048, 2048, 4);
        placed = 0;
        for (const Size& s : sizes) placed += packer.AddRectangle(s.w, s.h) ? 1 : 0;
        benchmark::DoNotOptimize(placed);
    }
    state.counters["placed"] = placed;
}
BENCHMARK(BM_PackMixedSizes)->Unit(benchmark::kMillisecond);

// Baseline: shelves left to right, a new shelf when a row is full.
static void BM_PackBaselineShelf(benchmark::State& state) {
    const auto sizes = MixedSizes(2000, 8, 64, 7);
    int placed = 0;
    for (auto _ : state) {
        int x = 0, y = 0, shelf = 0;
        placed = 0;
        for (const Size& s : sizes) {
            if (x + s.w > 2048) {
                x = 0;
                y += shelf + 4;
                shelf = 0;
            }
            if (y + s.h > 2048) continue;
            x += s.w + 4;
            shelf = std::max(shelf, s.h);
            ++placed;
        }
        benchmark::DoNotOptimize(placed);
    }
    state.counters["placed"] = placed;
}
BENCHMARK(BM_PackBaselineShelf)->Unit(benchmark::kMillisecond);

namespace {

// Textures by asset key, kept alive like the engine's loaded assets.
class MemoryTextures final : public bxtest::StubResourceLoader {
public:
    std::map<std::string, std::shared_ptr<engine::Texture2D>, std::less<>> textures;
    std::shared_ptr<engine::Asset> Load(std::string_view key, BX::Resource::AssetTypeTest) override {
        auto it = textures.find(key);
        if (it == textures.end()) return nullptr;
        if (!engine::IsLive(it->second.get())) {  // unloaded: decode it again
            auto& old = it->second;
            auto t = std::make_shared<engine::Texture2D>(old->name(), old->width(), old->height(),
                                                         engine::TextureFormat::RGBA32, false);
            t->SetPixels32(old->width(), old->height(), old->uploadedPixels());
            t->Apply(false, false);
            it->second = t;
        }
        return it->second;
    }
};

}  // namespace

static void BM_SheetFullRepack200(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    engine::Engine eng;
    MemoryTextures loader;
    BX::ResourceManager::Instance()->SetLoader(&loader);
    auto* manager = BX::SpritePacker::SpritePackerManager::Instance();
    const auto sizes = MixedSizes(200, 32, 96, 11);
    int64_t pixels = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string path = "Sheet/t" + std::to_string(i) + ".png";
        auto t = std::make_shared<engine::Texture2D>(path, sizes[i].w, sizes[i].h, engine::TextureFormat::RGBA32, false);
        loader.textures[BX::ResourceManager::Instance()->GetFullPath(path)] = t;
        auto* image = engine::SceneObject::Create("image")->AddComponent<BX::UI::BXRuntimeImage>();
        image->Load(path, "bench");
        pixels += int64_t(sizes[i].w) * sizes[i].h;
    }
    BX::SpritePacker::Packer& sheet = *manager->sheet("bench");
    for (auto _ : state) {
        sheet.ReloadSprites();
        state.PauseTiming();
        eng.Step(1.0f / 30);  // the next-frame unloads run outside the measurement
        state.ResumeTiming();
    }
    state.counters["entries"] = double(sheet.entryCount());
    state.SetBytesProcessed(state.iterations() * pixels * 4);
}
BENCHMARK(BM_SheetFullRepack200)->Unit(benchmark::kMillisecond);

// Baseline: the same texels copied row by row into a 2048 x 2048 buffer.
static void BM_RepackBaselineRowCopy(benchmark::State& state) {
    const auto sizes = MixedSizes(200, 32, 96, 11);
    std::vector<std::vector<uint8_t>> sources;
    int64_t pixels = 0;
    for (const Size& s : sizes) {
        sources.emplace_back(size_t(s.w) * s.h * 4, 7);
        pixels += int64_t(s.w) * s.h;
    }
    std::vector<uint8_t> sheet(size_t(2048) * 2048 * 4);
    for (auto _ : state) {
        int x = 0, y = 0, shelf = 0;
        for (size_t i = 0; i < sizes.size(); ++i) {
            const Size& s = sizes[i];
            if (x + s.w > 2048) {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            for (int row = 0; row < s.h; ++row)
                std::memcpy(&sheet[(size_t(y + row) * 2048 + x) * 4], &sources[i][size_t(row) * s.w * 4], size_t(s.w) * 4);
            x += s.w;
            shelf = std::max(shelf, s.h);
        }
        benchmark::DoNotOptimize(sheet.data());
    }
    state.SetBytesProcessed(state.iterations() * pixels * 4);
}
BENCHMARK(BM_RepackBaselineRowCopy)->Unit(benchmark::kMillisecond);

namespace {

// A 1080 x 1920 portrait screen seen one pixel per unit, and `count` sprites of 64 to
// 160 pixels over it: a third half transparent, a third tinted, and the odd-sized half
// of them off the texel grid (so filtered). `covered` gets the texels they cover.
engine::Camera* Frame(int count, double* covered = nullptr) {
    engine::render::Screen::SetResolution(1080, 1920);
    auto* camera = engine::SceneObject::Create("camera")->AddComponent<engine::Camera>();
    camera->orthographicSize = 960;
    engine::render::CameraRenderState::Of(*camera).clearFlags = engine::render::CameraClearFlags::SolidColor;
    const auto sizes = MixedSizes(count, 64, 160, 3);
    uint32_t seed = 5;
    for (int i = 0; i < count; ++i) {
        const Size s = sizes[size_t(i)];
        std::vector<uint8_t> px(size_t(s.w) * s.h * 4);
        for (size_t k = 0; k < px.size(); k += 4) {
            px[k] = uint8_t(k);
            px[k + 1] = uint8_t(i);
            px[k + 2] = 90;
            px[k + 3] = i % 3 == 0 ? 128 : 255;
        }
        auto texture = std::make_shared<engine::Texture2D>("t", s.w, s.h, engine::TextureFormat::RGBA32, false);
        texture->SetPixels32(s.w, s.h, std::move(px));
        texture->Apply(false, false);
        auto* r = engine::SceneObject::Create("sprite")->AddComponent<engine::SpriteRenderer>();
        r->sprite = std::make_shared<engine::Sprite>("s", texture, engine::Rect{0, 0, float(s.w), float(s.h)},
                                                     engine::Vector2{s.w / 2.0f, s.h / 2.0f}, 1.0f);
        seed = seed * 1664525u + 1013904223u;
        const float x = float(int((seed >> 8) % 1080u) - 540);
        seed = seed * 1664525u + 1013904223u;
        const float y = float(int((seed >> 8) % 1920u) - 960);
        r->transform().SetLocalPosition({x, y, 0});
        if (covered) {
            const double w = std::min(540.0, x + s.w / 2.0) - std::max(-540.0, x - s.w / 2.0);
            const double h = std::min(960.0, y + s.h / 2.0) - std::max(-960.0, y - s.h / 2.0);
            *covered += std::max(0.0, w) * std::max(0.0, h);
        }
        r->sortingOrder = i % 7;
        if (i % 3 == 1) r->color = engine::Color(1, 0.5f, 0.5f, 1);
    }
    return camera;
}

}  // namespace

static void BM_CameraFrame1080x1920(benchmark::State& state) {
    engine::Engine eng;
    double covered = 0;
    engine::Camera* camera = Frame(int(state.range(0)), &covered);
    for (auto _ : state) engine::render::Rendering::Render(*camera);
    state.counters["sprites"] = double(state.range(0));
    state.counters["covered_px"] = covered;
    state.counters["px_per_second"] = benchmark::Counter(covered, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CameraFrame1080x1920)->Arg(300)->Unit(benchmark::kMillisecond);

// Baseline: the same camera's frame without sprites (its clear).
static void BM_CameraFrameBaselineClear(benchmark::State& state) {
    engine::Engine eng;
    engine::Camera* camera = Frame(0);
    for (auto _ : state) engine::render::Rendering::Render(*camera);
}
BENCHMARK(BM_CameraFrameBaselineClear)->Unit(benchmark::kMillisecond);
