// ResourceCache::AddResource past the main store's capacity (256), on a fresh cache:
//   fresh   - N strong inserts in one frame: nothing is idle long enough, every insert
//             past capacity runs the expiry sweep and the store grows to N;
//   expiring - one insert per 0.25 s of game time: from the 241st on, every insert past
//             capacity expires the oldest entry into the weak store;
//   held    - as expiring, but the game holds every asset, so the weak store grows to N.
// "ns/insert" stays flat as N grows when an insert costs amortised constant time.
// "ratio" is the cache's time over the plain std::unordered_map emplace of the same keys
// and assets in the same run (the floor under any keyed store); the plain walk that
// sweeps the whole main and weak stores on every insert (the reference the tests compare
// against) runs beside it up to 5,000 inserts: past that it takes minutes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/cache/ResourceCache.h"
#include "platform/engine/Engine.h"
#include "tests/content/cache/PlainResourceCache.h"

namespace {

enum Pattern { kFresh, kExpiring, kHeld };

struct Inputs {
    std::vector<std::string> keys;
    std::vector<std::shared_ptr<engine::Asset>> assets;
};

Inputs MakeInputs(size_t n) {
    Inputs in;
    for (size_t i = 0; i < n; ++i) {
        const std::string name = "ui/icons/item_" + std::to_string(i) + ".png";
        in.keys.push_back("Assets/BXResources/" + name);
        in.assets.push_back(std::make_shared<engine::TextAsset>(name, std::vector<uint8_t>{1}));
    }
    return in;
}

// Runs the inserts of one pattern through `add`, stepping the clock where the pattern
// says. Unless the game holds the assets, each is let go once handed over, so the store
// under test is its only owner.
template <class Add>
std::chrono::steady_clock::duration Inserts(engine::Engine& eng, Inputs& in, Pattern p, Add&& add) {
    using Clock = std::chrono::steady_clock;
    Clock::duration spent{};
    for (size_t i = 0; i < in.keys.size(); ++i) {
        if (p != kFresh) eng.Step(0.25f);
        const auto t0 = Clock::now();
        add(in.keys[i], in.assets[i]);
        spent += Clock::now() - t0;
        if (p != kHeld) in.assets[i].reset();
    }
    return spent;
}

void BM_AddResource(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const auto pattern = static_cast<Pattern>(state.range(1));
    std::chrono::steady_clock::duration ours{}, floor{}, plain{};
    const bool withPlain = n <= 5000;
    for (auto _ : state) {
        for (int side = 0; side < (withPlain ? 3 : 2); ++side) {
            state.PauseTiming();
            engine::Engine eng;
            Inputs use = MakeInputs(n);
            state.ResumeTiming();
            if (side == 0) {
                BX::Resource::ResourceCache cache;
                ours += Inserts(eng, use, pattern, [&](const std::string& k, const std::shared_ptr<engine::Asset>& a) {
                    cache.AddResource(k, a, true);
                });
                state.PauseTiming();
                state.counters["main"] = static_cast<double>(cache.mainStore().size());
                state.counters["weak"] = static_cast<double>(cache.weakStore().size());
            } else if (side == 1) {
                std::unordered_map<std::string, std::shared_ptr<engine::Asset>> map;
                floor += Inserts(eng, use, pattern, [&](const std::string& k, const std::shared_ptr<engine::Asset>& a) {
                    map.emplace(k, a);
                });
                state.PauseTiming();
            } else {
                BX::Resource::Testing::PlainResourceCache cache(256, 60);
                plain += Inserts(eng, use, pattern, [&](const std::string& k, const std::shared_ptr<engine::Asset>& a) {
                    cache.AddResource(k, a, true);
                });
                state.PauseTiming();
            }
            use.assets.clear();  // the assets go outside the timed part
            state.ResumeTiming();
        }
    }
    const double inserts = static_cast<double>(state.iterations()) * static_cast<double>(n);
    using Ns = std::chrono::duration<double, std::nano>;
    state.counters["ns/insert"] = Ns(ours).count() / inserts;
    state.counters["map_ns/insert"] = Ns(floor).count() / inserts;
    state.counters["ratio"] = Ns(ours).count() / Ns(floor).count();
    if (withPlain) state.counters["plain_ns/insert"] = Ns(plain).count() / inserts;
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"inserts", "pattern"});
    for (int pattern : {kFresh, kExpiring, kHeld})
        for (int n : {1000, 5000, 50000}) b->Args({n, pattern});
    b->Unit(benchmark::kMillisecond)->Iterations(3);
}
BENCHMARK(BM_AddResource)->Apply(Sizes);

}  // namespace
