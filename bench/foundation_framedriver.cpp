// A frame with 10,000 frame-driver registrations; 10,000 step routines resumed in one frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "bench/Stopwatch.h"
#include "foundation/framedriver/BXFrameDriver.h"
#include "foundation/framedriver/CoroutineManager.h"

namespace {

struct Counter : BX::FrameDriver::IBXUpdate {
    int n = 0;
    void BXUpdate() override { ++n; }
};

void BM_FrameWith10kDriverObjects(benchmark::State& state) {
    engine::Engine eng;
    eng.time().fixedDeltaTime = 1e9f;
    std::vector<Counter> items(10000);
    auto* d = BX::FrameDriver::BXFrameDriver::Instance();
    for (auto& c : items) d->Register(&c);
    for (auto _ : state) eng.Step(1.0f / 30);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}
BENCHMARK(BM_FrameWith10kDriverObjects);

engine::Routine Forever() {
    for (;;) co_yield nullptr;
}

void BM_Resume10kRoutinesInOneFrame(benchmark::State& state) {
    engine::Engine eng;
    eng.time().fixedDeltaTime = 1e9f;
    auto* cm = BX::CoroutineManager::Instance();
    for (int i = 0; i < 10000; ++i) cm->StartRoutine(Forever());
    for (auto _ : state) eng.Step(1.0f / 30);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Resume10kRoutinesInOneFrame);

}  // namespace

// Registering n objects and unregistering them again, oldest first (the order in which
// components that were enabled together are disabled) and newest first: each costs a
// constant amount, so "ns/object" stays flat as n grows. "ratio" is the time over an
// unordered_map insert and erase of n keys in the same run.
namespace {

using bench::Nanoseconds;

void BM_RegisterUnregister(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const bool oldestFirst = state.range(1) != 0;
    engine::Engine eng;
    std::vector<Counter> items(n);
    auto* d = BX::FrameDriver::BXFrameDriver::Instance();
    double driver = 0, floor = 0;
    for (auto _ : state) {
        driver += Nanoseconds([&] {
            for (auto& c : items) d->Register(&c);
            if (oldestFirst)
                for (auto& c : items) d->Unregister(&c);
            else
                for (size_t i = n; i-- > 0;) d->Unregister(&items[i]);
        });
        std::unordered_map<const void*, size_t> keys;
        floor += Nanoseconds([&] {
            for (size_t i = 0; i < n; ++i) keys.emplace(&items[i], i);
            for (auto& c : items) keys.erase(&c);
        });
    }
    const double ops = static_cast<double>(state.iterations()) * static_cast<double>(n);
    state.counters["ns/object"] = driver / ops;
    state.counters["ratio"] = driver / floor;
}
BENCHMARK(BM_RegisterUnregister)
    ->ArgNames({"objects", "oldestFirst"})
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
