// SimpleDict and the LRU caches against std::unordered_map on the same keys.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "foundation/containers/LRUCache.h"
#include "foundation/containers/SimpleDict.h"

namespace {

// The fixed seed makes the keys repeat from run to run, and benchmarks passing the same size and
// seed get identical keys. Values span the whole 32-bit range, negatives included, and duplicates
// are not filtered out.
std::vector<int32_t> Keys(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<int32_t> keys(n);
    for (auto& k : keys) k = static_cast<int32_t>(rng());
    return keys;
}

// Lookups in random order over the stored keys.
std::vector<int32_t> Probes(const std::vector<int32_t>& keys) {
    // Needs at least one key, because the index is taken modulo the key count.
    std::mt19937 rng(99);
    // The count is a power of two so the loops can wrap with a mask: probe 4096 & 4095 is 0 again.
    // Changing it means changing the mask in every benchmark.
    std::vector<int32_t> probes(4096);
    for (auto& p : probes) p = keys[rng() % keys.size()];
    return probes;
}

}  // namespace

static void BM_SimpleDict_Sorted_Lookup(benchmark::State& state) {
    const auto keys = Keys(static_cast<size_t>(state.range(0)), 1);
    BX::DataStructure::SimpleDict<int> dict(static_cast<int>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) dict.Add(keys[i], static_cast<int>(i));
    // Sorting happens before the timed loop, so its cost is not in the result. It is the one step
    // that sets this benchmark apart from the unsorted one.
    dict.Sort();
    const auto probes = Probes(keys);
    size_t i = 0;
    for (auto _ : state) {
        int v;
        // The result is otherwise unused; without this the compiler could drop the lookup being
        // measured.
        benchmark::DoNotOptimize(dict.TryGetValue(probes[i++ & 4095], v));
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_SimpleDict_Sorted_Lookup)->Arg(5)->Arg(64)->Arg(1024)->Arg(16384);

// Same keys and probes as the sorted benchmark, so at sizes 5, 64 and 1024 the two can be compared
// directly.
static void BM_SimpleDict_Unsorted_Lookup(benchmark::State& state) {
    const auto keys = Keys(static_cast<size_t>(state.range(0)), 1);
    BX::DataStructure::SimpleDict<int> dict(static_cast<int>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i) dict.Add(keys[i], static_cast<int>(i));
    const auto probes = Probes(keys);
    size_t i = 0;
    for (auto _ : state) {
        int v;
        benchmark::DoNotOptimize(dict.TryGetValue(probes[i++ & 4095], v));
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_SimpleDict_Unsorted_Lookup)->Arg(5)->Arg(64)->Arg(1024);

// The baseline for both SimpleDict benchmarks, using their seed and probe order. Probes are drawn
// from the stored keys, so every find succeeds.
static void BM_UnorderedMap_Lookup(benchmark::State& state) {
    const auto keys = Keys(static_cast<size_t>(state.range(0)), 1);
    std::unordered_map<int32_t, int> map;
    for (size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], static_cast<int>(i));
    const auto probes = Probes(keys);
    size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(probes[i++ & 4095]);
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(BM_UnorderedMap_Lookup)->Arg(5)->Arg(64)->Arg(1024)->Arg(16384);

// A cache of 1024 items fed keys from a set of 2048: about half the requests miss
// and replace the least recently used item.
static void BM_LRUCacheReusable_Churn(benchmark::State& state) {
    // All three churn benchmarks use this size and seed and so replay the same requests; change
    // them together or the figures stop being comparable.
    const auto keys = Keys(2048, 2);
    const auto probes = Probes(keys);
    BX::DataStructure::LRUCacheReusable<int32_t, int> cache(1024);
    size_t i = 0;
    for (auto _ : state) {
        const int32_t k = probes[i++ & 4095];
        int v;
        // The cache starts empty, so the first requests include misses that merely fill it.
        if (!cache.TryGet(k, v)) benchmark::DoNotOptimize(cache.AddWithReuse(k, k));
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_LRUCacheReusable_Churn);

static void BM_LRUCache_Churn(benchmark::State& state) {
    const auto keys = Keys(2048, 2);
    const auto probes = Probes(keys);
    BX::DataStructure::LRUCache<int32_t, int> cache(1024);
    size_t i = 0;
    for (auto _ : state) {
        const int32_t k = probes[i++ & 4095];
        int v;
        // Differs from the reusable cache's benchmark only in the cache type and this insertion
        // call.
        if (!cache.TryGet(k, v)) cache.Add(k, k);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_LRUCache_Churn);

// The same requests on a plain map that never evicts (the cost floor of the lookups).
static void BM_UnorderedMap_Churn(benchmark::State& state) {
    const auto keys = Keys(2048, 2);
    const auto probes = Probes(keys);
    std::unordered_map<int32_t, int> map;
    size_t i = 0;
    for (auto _ : state) {
        const int32_t k = probes[i++ & 4095];
        auto it = map.find(k);
        // The probes repeat after 4096 requests, so insertions happen only in the first round;
        // from then on each request is a hit and the map holds at most 2048 items.
        if (it == map.end()) map.emplace(k, k);
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(BM_UnorderedMap_Churn);

static void BM_LRUCache_HitOnly(benchmark::State& state) {
    const auto keys = Keys(1024, 3);
    const auto probes = Probes(keys);
    // The capacity equals the number of keys added, so the whole set fits and the loop times hits
    // without insertions.
    BX::DataStructure::LRUCache<int32_t, int> cache(1024);
    for (int32_t k : keys) cache.Add(k, k);
    size_t i = 0;
    for (auto _ : state) {
        int v;
        benchmark::DoNotOptimize(cache.TryGet(probes[i++ & 4095], v));
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_LRUCache_HitOnly);

// Uses the keys and probes of the LRU hit-only run, so the difference between the two is the cost
// of the cache's lookup over a plain find.
static void BM_UnorderedMap_HitOnly(benchmark::State& state) {
    const auto keys = Keys(1024, 3);
    const auto probes = Probes(keys);
    std::unordered_map<int32_t, int> map;
    for (int32_t k : keys) map.emplace(k, k);
    size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(probes[i++ & 4095]);
        benchmark::DoNotOptimize(it);
    }
}
BENCHMARK(BM_UnorderedMap_HitOnly);
