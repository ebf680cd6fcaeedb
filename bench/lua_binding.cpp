// A registered static method called from Lua 10^6 times, and loading 10 MiB of scripts
// through the loader.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/lua/ClassBuilder.h"
#include "platform/lua/LuaState.h"

namespace {

// Both benchmarks time work done inside a Lua state, and they divide the setup differently. The
// call benchmark registers Add, compiles run and fetches it before the loop, so an iteration is a
// single entry into Lua that makes the million calls. The load benchmark builds its module text
// once, then opens and closes a state inside the timed loop, so that cost is part of the result.
struct MathUtil {
    static int Add(int a, int b) { return a + b; }
};

void BM_StaticMethodFromLua_1e6(benchmark::State& state) {
    lua::LuaState s;
    lua::ClassBuilder<MathUtil>(s, "BX.Util.MathUtil").Static("Add", &MathUtil::Add);
    // add is a local, so a pass pays for the call and not for walking BX, Util, MathUtil and Add
    // again. acc ends at 1000000, which fits the int that InvokeR reads.
    s.DoString(R"(
        function run()
            local add, acc = BX.Util.MathUtil.Add, 0
            for i = 1, 1000000 do acc = add(acc, 1) end
            return acc
        end
    )");
    lua::LuaFunction run = s.GetFunction("run");
    for (auto _ : state) benchmark::DoNotOptimize(run.InvokeR<int>());
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_StaticMethodFromLua_1e6)->Unit(benchmark::kMillisecond);

// 160 modules of 64 KiB each (functions, tables and strings), required by a fresh state.
void BM_Load10MiBOfScripts(benchmark::State& state) {
    std::string module = "local M = {}\n";
    for (int i = 0; module.size() < 64 * 1024; ++i)
        module += "function M.f" + std::to_string(i) + "(a, b) local t = { x = a, y = b, name = 'item" +
                  std::to_string(i) + "' } return t.x + t.y end\n";
    module += "return M\n";
    // The module is just over 65536 bytes, so 10485760 / size truncates to 159 and the + 1 makes
    // 160, enough to reach 10 MiB.
    const int kModules = 10 * 1024 * 1024 / static_cast<int>(module.size()) + 1;
    for (auto _ : state) {
        lua::LuaState s;
        // The same text is returned for whatever name is asked. The names m1, m2 and so on differ
        // because require runs a given name once per state and would answer repeats from its
        // cache.
        s.AddLoader([&](std::string_view) -> std::optional<std::string> { return module; });
        std::string code = "for i = 1, " + std::to_string(kModules) + " do require('m' .. i) end";
        if (!s.DoString(code)) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(module.size()) * kModules);
}
BENCHMARK(BM_Load10MiBOfScripts)->Unit(benchmark::kMillisecond);

}  // namespace
