// Manifest read/write with 10,000 records; asset index for 50,000 names; cache hit/miss;
// memoised resource-manager hits; CSV parsing speed.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCounter.h"
#include "content/bundles/BundleManager.h"
#include "content/cache/ResourceCache.h"
#include "content/csv/CSVConfig.h"
#include "platform/engine/Engine.h"

namespace {

// Times manifest encoding and decoding, filling an ordered name index, cache hits and misses, and
// CSV parsing. Each benchmark builds its input before the timing loop, so the loop holds the
// operation under test. Both manifest benchmarks take their records from MakeManifest, which
// chains them: record i depends on record i - 1 and record 0 on nothing, so 10,000 records carry
// 9,999 dependencies. The two cache benchmarks also read the allocation counter around the loop
// and report the difference per iteration.
BX::Bundle::BundleManifest MakeManifest(int n) {
    BX::Bundle::BundleManifest m;
    m.BundleVersion = "1.0.0";
    for (int i = 0; i < n; ++i) {
        std::string name = "bundle_" + std::to_string(i) + ".bundle";
        std::vector<std::string> deps;
        if (i > 0) deps.push_back("bundle_" + std::to_string(i - 1) + ".bundle");
        m.SetBundleData(std::make_shared<BX::Bundle::BundleData>(name, name, std::string(32, 'a'), std::string(32, 'f'),
                                                                 12345, BX::Bundle::BundleLocation::Persistent, deps));
    }
    return m;
}

void BM_ManifestWrite10k(benchmark::State& state) {
    auto m = MakeManifest(10000);
    for (auto _ : state) benchmark::DoNotOptimize(BX::Bundle::BundleManifest::Encode(m));
}
BENCHMARK(BM_ManifestWrite10k);

void BM_ManifestRead10k(benchmark::State& state) {
    // The manifest is a temporary, so its construction and encoding stay outside the loop and only
    // the encoded bytes live on as input.
    auto bytes = BX::Bundle::BundleManifest::Encode(MakeManifest(10000));
    for (auto _ : state) benchmark::DoNotOptimize(BX::Bundle::BundleManifest::CreateFromMemory(bytes));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ManifestRead10k);

void BM_AssetIndex50k(benchmark::State& state) {
    std::vector<std::string> names;
    for (int i = 0; i < 50000; ++i) names.push_back("assets/bxresources/ui/icons/icon_" + std::to_string(i) + ".png");
    for (auto _ : state) {
        // A fresh index per iteration makes each Set add a new name instead of overwriting one.
        // Its destruction falls inside the timed loop too.
        BX::Bundle::detail::OrderedIndex<std::string> index;
        for (const auto& n : names) index.Set(n, "ui.bundle");
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(BM_AssetIndex50k);

void BM_CacheHit(benchmark::State& state) {
    engine::Engine eng;
    BX::Resource::ResourceCache cache;
    auto asset = std::make_shared<engine::TextAsset>("t", std::vector<uint8_t>{1});
    cache.AddResource("UI/Icons/gold.png", asset, true);
    std::shared_ptr<engine::TextAsset> out;
    // Read after AddResource, so the allocations of the insert are not charged to the hits.
    const long long before = bench::Allocations();
    for (auto _ : state) {
        cache.GetResource("UI/Icons/gold.png", true, out);
        benchmark::DoNotOptimize(out);
    }
    state.counters["allocs/op"] = double(bench::Allocations() - before) / double(state.iterations());
}
BENCHMARK(BM_CacheHit);

void BM_CacheMiss(benchmark::State& state) {
    engine::Engine eng;
    BX::Resource::ResourceCache cache;
    std::shared_ptr<engine::TextAsset> out;
    const long long before = bench::Allocations();
    for (auto _ : state) benchmark::DoNotOptimize(cache.GetResource("UI/Icons/none.png", true, out));
    state.counters["allocs/op"] = double(bench::Allocations() - before) / double(state.iterations());
}
BENCHMARK(BM_CacheMiss);

void BM_CsvParse10MiB(benchmark::State& state) {
    std::string text = "#id,name,a,b,c\n";
    // Whole rows are appended until the text reaches 10 MiB, so it ends less than one row past it.
    // Row 7 reads 7,"name 7",12,34,some text here, which gives five fields to match the header.
    for (int i = 0; text.size() < 10u * 1024 * 1024; ++i)
        text += std::to_string(i) + ",\"name " + std::to_string(i) + "\",12,34,some text here\n";
    for (auto _ : state) {
        auto t = BX::CSV::CSVConfig<BX::CSV::CSVKey<int32_t>, BX::CSV::CSVArrayData<std::string>>::FromText("b", 0, text);
        benchmark::DoNotOptimize(t.Count());
    }
    // Uses the real text size, since the text runs slightly over 10 MiB.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CsvParse10MiB)->Unit(benchmark::kMillisecond);

}  // namespace
