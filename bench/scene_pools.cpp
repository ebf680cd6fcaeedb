// Scene-object pools: a lend and return pair through the pool manager, and returns
// with many pools registered (the lender is found by instance id in registry order).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/AllocationCounter.h"
#include "content/pools/PoolManager.h"
#include "foundation/performance/PerformanceManager.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Log.h"

namespace {

struct World {
    engine::Engine engine;
    World() {
        engine::Log::SetConsoleLevel(3);  // the missing settings records are expected here
        engine::LayerMask::SetLayerName(8, "Hide");
    }
    ~World() {
        BX::PoolManager::DestroyInstance();
        BX::PerformanceManager::DestroyInstance();
    }
};

std::shared_ptr<engine::DataAsset> Template(const std::string& name) {
    return std::make_shared<engine::DataAsset>(
        name, engine::AssetType::Template,
        R"({"name": ")" + name + R"(", "position": [1, 2, 3], "children": [{"name": "a"}, {"name": "b"}]})");
}

// Registers `pools` pools of 4 idle instances each; returns the last one's key.
std::string Register(int pools, BX::Pool::PoolRecycleType recycle) {
    std::string key;
    for (int i = 0; i < pools; ++i) {
        key = "Pool" + std::to_string(i) + ".template";
        BX::PoolManager::Instance()->InitPoolWithTemplate(key, Template(key), 4, true,
                                                          BX::Pool::PoolInflateType::INCREMENT, recycle);
    }
    return key;
}

}  // namespace

static void BM_PoolGetRecycle(benchmark::State& state) {
    World world;
    const auto recycle = static_cast<BX::Pool::PoolRecycleType>(state.range(0));
    const std::string key = Register(1, recycle);
    BX::PoolManager& pm = *BX::PoolManager::Instance();
    const long long before = bench::Allocations();
    for (auto _ : state) {
        engine::SceneObject* o = pm.GetObjectFromPool(key, 1, BX::Pool::PoolInflateType::INCREMENT, recycle);
        benchmark::DoNotOptimize(o);
        pm.ReturnObjectToPool(o);
    }
    state.counters["allocs/iter"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolGetRecycle)->Arg(1)->Arg(2)->ArgName("recycleType");

// The lend comes from the last pool in registry order, the worst case for the look-up.
static void BM_ReturnObjectToPool(benchmark::State& state) {
    World world;
    const std::string key = Register(static_cast<int>(state.range(0)), BX::Pool::PoolRecycleType::ACTIVE);
    BX::PoolManager& pm = *BX::PoolManager::Instance();
    const long long before = bench::Allocations();
    for (auto _ : state) {
        engine::SceneObject* o = pm.Get(key);
        pm.ReturnObjectToPool(o);
    }
    state.counters["allocs/iter"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReturnObjectToPool)->Arg(1)->Arg(500)->ArgName("pools");
