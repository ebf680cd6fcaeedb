// TimerManager.BXUpdate over 10,000 timers: all repeating and due at every update, and
// all pending (none due).
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "foundation/timers/TimerManager.h"
#include "platform/engine/Engine.h"

namespace {

// Times timer updates over 10,000 loop timers, and the adding and firing of one-shot timers. Run
// serves both update benchmarks, and its gap selects the case: 0 makes the timers due at every
// update, 1e9 keeps them pending. Each benchmark does one warming update before it reads the
// allocation counter, and destroys the manager at its end so that callbacks holding a reference to
// the local counter do not outlive it.
void Run(benchmark::State& state, float gap) {
    engine::Engine eng;
    auto* tm = BX::TimerManager::Instance();
    long long fired = 0;
    for (int i = 0; i < 10000; ++i) tm->AddLoopTimer(gap, [&fired](const std::any&) { ++fired; });
    tm->BXUpdate();  // warm
    const long long before = bench::Allocations();
    for (auto _ : state) tm->BXUpdate();
    state.counters["allocs/iter"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
    // The warming update fires timers too, hence the + 1: with all due, 99 iterations give
    // 1,000,000 / 100 = 10,000.
    state.counters["fired/iter"] = static_cast<double>(fired) / static_cast<double>(state.iterations() + 1);
    state.SetItemsProcessed(state.iterations() * 10000);
    BX::TimerManager::DestroyInstance();
}

void BM_TimerUpdate10kAllDue(benchmark::State& state) { Run(state, 0.0f); }
void BM_TimerUpdate10kNoneDue(benchmark::State& state) { Run(state, 1e9f); }
BENCHMARK(BM_TimerUpdate10kAllDue);
BENCHMARK(BM_TimerUpdate10kNoneDue);

// Adding and firing one-shot timers once the record pool is warm.
void BM_TimerAddAndFire1000OneShots(benchmark::State& state) {
    engine::Engine eng;
    auto* tm = BX::TimerManager::Instance();
    long long fired = 0;
    auto cb = [&fired](const std::any&) { ++fired; };
    for (int i = 0; i < 1000; ++i) tm->AddTimer(0, cb);
    tm->BXUpdate();  // warm the pool and the list
    const long long before = bench::Allocations();
    for (auto _ : state) {
        // Adds as many timers as the warming round did.
        for (int i = 0; i < 1000; ++i) tm->AddTimer(0, cb);
        tm->BXUpdate();
    }
    state.counters["allocs/iter"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * 1000);
    BX::TimerManager::DestroyInstance();
}
BENCHMARK(BM_TimerAddAndFire1000OneShots);

}  // namespace
