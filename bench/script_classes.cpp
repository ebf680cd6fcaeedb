// The application's script classes: the whole registration spread over frames (total
// time, slices, against registering everything in one go), and 10^6 calls from Lua of a
// registered static and of an instance method (against a plain Lua function).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "app/ScriptClassList.h"
#include "bench/Stopwatch.h"
#include "platform/lua/LuaRef.h"
#include "platform/lua/LuaSetup.h"
#include "platform/lua/LuaState.h"

namespace {

// One fresh state set up by hand, perStep registrations a slice.
void Register(benchmark::State& state, int perStep) {
    const std::vector<lua::Registration> list = BX::App::ScriptClassRegistrations();
    double slices = 0, longest = 0;
    for (auto _ : state) {
        lua::LuaState s;
        lua::SetupConfig config;
        config.registrations = list;
        config.perStep = perStep;
        lua::LuaSetup setup(s, std::move(config));
        bool done = false;
        while (!done) {
            longest = std::max(longest, bench::Nanoseconds([&] { done = setup.Step(); }));
            ++slices;
        }
    }
    state.counters["registrations"] = static_cast<double>(list.size());
    state.counters["slices"] = slices / static_cast<double>(state.iterations());
    state.counters["longest_slice_us"] = longest / 1000;
}

void BM_RegistrationOverFrames(benchmark::State& state) { Register(state, 16); }
BENCHMARK(BM_RegistrationOverFrames)->Unit(benchmark::kMillisecond);

// Baseline: the same list in one slice.
void BM_RegistrationAtOnce(benchmark::State& state) { Register(state, 1 << 20); }
BENCHMARK(BM_RegistrationAtOnce)->Unit(benchmark::kMillisecond);

// A state with every class registered and `code` defining run().
void Calls(benchmark::State& state, const char* code) {
    lua::LuaState s;
    lua::SetupConfig config;
    config.registrations = BX::App::ScriptClassRegistrations();
    config.perStep = 1 << 20;
    lua::LuaSetup setup(s, std::move(config));
    while (!setup.Step()) {
    }
    if (!s.DoString(code)) state.SkipWithError("script failed");
    lua::LuaFunction run = s.GetFunction("run");
    for (auto _ : state) benchmark::DoNotOptimize(run.InvokeR<double>());
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_LuaFunctionCall_1e6(benchmark::State& state) {
    Calls(state, R"(
        local function key(d) return d end
        function run() local acc = 0 for i = 1, 1000000 do acc = acc + key(0.5) end return acc end
    )");
}
BENCHMARK(BM_LuaFunctionCall_1e6)->Unit(benchmark::kMillisecond);

void BM_RegisteredStaticCall_1e6(benchmark::State& state) {
    Calls(state, R"(
        local key = BX.Yield.YieldHelper.SecondsKey
        function run() local acc = 0 for i = 1, 1000000 do acc = acc + key(0.5) end return acc end
    )");
}
BENCHMARK(BM_RegisteredStaticCall_1e6)->Unit(benchmark::kMillisecond);

void BM_RegisteredInstanceCall_1e6(benchmark::State& state) {
    Calls(state, R"(
        local s = BX.FTUE.FtueState()
        function run() local acc = 0 for i = 1, 1000000 do if s:NotStart() then acc = acc + 1 end end return acc end
    )");
}
BENCHMARK(BM_RegisteredInstanceCall_1e6)->Unit(benchmark::kMillisecond);

}  // namespace
