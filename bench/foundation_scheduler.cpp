// One BXCoroutineMgr pass over 1,000 queued routines (each yields every step), with the
// performance manager's frame stamp before it, as the boot tick runs them.
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "foundation/performance/PerformanceManager.h"
#include "foundation/scheduling/BXCoroutineMgr.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

engine::Routine Forever() {
    for (;;) co_yield nullptr;
}

void BM_SchedulerPassWith1000Routines(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    engine::Engine eng;  // a driven clock: the budget is never spent, every routine steps
    auto* pm = BX::PerformanceManager::Instance();
    auto* mgr = BX::Yield::BXCoroutineMgr::Instance();
    pm->BXUpdate();
    for (int i = 0; i < 1000; ++i) mgr->StartCoroutine(Forever());
    pm->BXUpdate();
    mgr->OnUpdate();  // warm
    const long long before = bench::Allocations();
    for (auto _ : state) {
        pm->BXUpdate();
        mgr->OnUpdate();
    }
    state.counters["allocs/iter"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * 1000);
    BX::Yield::BXCoroutineMgr::DestroyInstance();
    BX::PerformanceManager::DestroyInstance();
}
BENCHMARK(BM_SchedulerPassWith1000Routines);

}  // namespace
