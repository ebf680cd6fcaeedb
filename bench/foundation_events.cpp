// One EventManager.SendEvent to 100 listeners (member-function handlers).
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/Stopwatch.h"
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

// Adding n listeners to one id and removing them again, oldest first and newest first:
// each costs a constant amount, so "ns/listener" stays flat as n grows (but for the
// caches filling up). "ratio" is the time over an unordered_map insert and erase of the
// n handlers' identities in the same run, the floor under any keyed add and remove.
namespace {

using bench::Nanoseconds;

void BM_AddRemoveListenersOnOneId(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const bool oldestFirst = state.range(1) != 0;
    std::vector<Listener> listeners(n);
    double bus = 0, floor = 0;
    for (auto _ : state) {
        auto* m = varnelo::EventManager::Instance();
        bus += Nanoseconds([&] {
            for (auto& l : listeners) m->AddListener(14, varnelo::EventManager::Handler::Bind<&Listener::On>(&l));
            if (oldestFirst)
                for (auto& l : listeners) m->RemoveListener(14, varnelo::EventManager::Handler::Bind<&Listener::On>(&l));
            else
                for (size_t i = n; i-- > 0;)
                    m->RemoveListener(14, varnelo::EventManager::Handler::Bind<&Listener::On>(&listeners[i]));
        });
        using Handler = varnelo::EventManager::Handler;
        std::unordered_map<Handler::Identity, size_t, Handler::IdentityHash> keys;
        floor += Nanoseconds([&] {
            for (size_t i = 0; i < n; ++i) keys.emplace(Handler::Bind<&Listener::On>(&listeners[i]).identity(), i);
            for (auto& l : listeners) keys.erase(Handler::Bind<&Listener::On>(&l).identity());
        });
    }
    const double ops = static_cast<double>(state.iterations()) * static_cast<double>(n);
    state.counters["ns/listener"] = bus / ops;
    state.counters["ratio"] = bus / floor;
    varnelo::EventManager::DestroyInstance();
}
BENCHMARK(BM_AddRemoveListenersOnOneId)
    ->ArgNames({"listeners", "oldestFirst"})
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
