// One EventManager.SendEvent to 100 listeners (member-function handlers).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/AllocationCounter.h"
#include "foundation/events/EventManager.h"
#include "foundation/events/GameEventArgs.h"

namespace {

struct Listener {
    long long seen = 0;
    void On(BX::EventArgs* e) { seen += e ? 1 : 0; }
};

void BM_SendEventTo100Listeners(benchmark::State& state) {
    std::vector<Listener> listeners(100);
    auto* bus = varnelo::EventManager::Instance();
    for (auto& l : listeners) bus->AddListener(14, varnelo::EventManager::Handler::Bind<&Listener::On>(&l));
    varnelo::Event::GameLoadProgressArgs args;
    const long long before = bench::Allocations();
    for (auto _ : state) {
        args.Progress = 60;
        bus->SendEvent(14, &args);
    }
    state.counters["allocs/iter"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * 100);
    benchmark::DoNotOptimize(listeners.front().seen);
    varnelo::EventManager::DestroyInstance();
}
BENCHMARK(BM_SendEventTo100Listeners);

}  // namespace
