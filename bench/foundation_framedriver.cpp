// A frame with 10,000 frame-driver registrations; 10,000 step routines resumed in one frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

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
