// The per-frame "Update" call through the Lua host and a bridge call through LuaFacade,
// each next to a raw lua_pcall of the same function; and a cached facade miss.
// Allocations are counted twice: "allocs/iter" by operator new, "lua_allocs/iter" by the
// Lua state's own allocator (wrapped once the host is up), which grows tables, strings,
// closures and call frames.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/AllocationCounter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "shell/lua/BxLuaScriptMng.h"
#include "shell/lua/LuaFacade.h"

namespace {

const char* const kMain = R"(
    frames = 0; clicks = 0
    function Update() frames = frames + 1 end
    function LateUpdate() end function FixedUpdate() end function LiteUpdate() end
    LuaBridgeUtil = { OnMapClick = function(x, y) clicks = clicks + 1 end }
)";

// The state's allocator with a count of the blocks it makes or grows.
struct CountingAllocator {
    lua_Alloc real = nullptr;
    void* realData = nullptr;
    long long allocations = 0;

    static void* Alloc(void* ud, void* ptr, size_t osize, size_t nsize) {
        auto* self = static_cast<CountingAllocator*>(ud);
        if (nsize > 0 && (ptr == nullptr || nsize > osize)) ++self->allocations;
        return self->real(self->realData, ptr, osize, nsize);
    }
};

struct Host {
    engine::Engine eng;
    BxLuaScriptMng* mng;
    CountingAllocator luaAlloc;
    Host() {
        BxLuaScriptMng::SetScriptSource([](const std::string& path) -> std::optional<std::string> {
            if (path == "Lua/main.txt") return std::string(kMain);
            return std::nullopt;
        });
        mng = BxLuaScriptMng::Instance();
        mng->InitializeLuaSvrAsync({});
        eng.RunUntil([&] { return mng->Initialized(); }, 100);
        mng->InitializeBxLuaScriptMng();
        varnelo::Lua::LuaFacade::Init();
        luaAlloc.real = lua_getallocf(L(), &luaAlloc.realData);
        lua_setallocf(L(), &CountingAllocator::Alloc, &luaAlloc);
    }
    lua_State* L() const { return mng->LuaSvr()->L(); }
};

Host& TheHost() {
    static Host host;
    return host;
}

int RefOf(lua_State* L, const char* path) {
    lua_getglobal(L, path);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

struct AllocationMarks {
    long long news = bench::Allocations();
    long long lua = TheHost().luaAlloc.allocations;
};

void Report(benchmark::State& state, const AllocationMarks& before) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocs/iter"] = static_cast<double>(bench::Allocations() - before.news) / iterations;
    state.counters["lua_allocs/iter"] = static_cast<double>(TheHost().luaAlloc.allocations - before.lua) / iterations;
}

void BM_RawPcallUpdate(benchmark::State& state) {
    lua_State* L = TheHost().L();
    int ref = RefOf(L, "Update");
    const AllocationMarks before;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pcall(L, 0, 0, 0);
    }
    Report(state, before);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}
BENCHMARK(BM_RawPcallUpdate);

// The same with a message handler under the function, as every binding call has one.
int Handler(lua_State*) { return 1; }
void BM_RawPcallUpdateWithHandler(benchmark::State& state) {
    lua_State* L = TheHost().L();
    int ref = RefOf(L, "Update");
    const AllocationMarks before;
    for (auto _ : state) {
        lua_pushcfunction(L, Handler);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pcall(L, 0, 0, -2);
        lua_pop(L, 1);
    }
    Report(state, before);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}
BENCHMARK(BM_RawPcallUpdateWithHandler);

void BM_HostUpdate(benchmark::State& state) {
    BxLuaScriptMng* mng = TheHost().mng;
    const AllocationMarks before;
    for (auto _ : state) mng->Update();
    Report(state, before);
}
BENCHMARK(BM_HostUpdate);

void BM_RawPcallBridge(benchmark::State& state) {
    lua_State* L = TheHost().L();
    lua_getglobal(L, "LuaBridgeUtil");
    lua_getfield(L, -1, "OnMapClick");
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    const AllocationMarks before;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushnumber(L, 1.5);
        lua_pushnumber(L, 2.5);
        lua_pcall(L, 2, 1, 0);
        lua_pop(L, 1);
    }
    Report(state, before);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}
BENCHMARK(BM_RawPcallBridge);

void BM_FacadeHit(benchmark::State& state) {
    TheHost();
    const BX::ScriptValue args[] = {1.5, 2.5};
    const AllocationMarks before;
    for (auto _ : state) benchmark::DoNotOptimize(varnelo::Lua::LuaFacade::CallMethod("OnMapClick", args));
    Report(state, before);
}
BENCHMARK(BM_FacadeHit);

void BM_FacadeCachedMiss(benchmark::State& state) {
    TheHost();
    varnelo::Lua::LuaFacade::CallMethod("OnMapPointDrag");  // the first call caches the miss
    const AllocationMarks before;
    for (auto _ : state) benchmark::DoNotOptimize(varnelo::Lua::LuaFacade::CallMethod("OnMapPointDrag"));
    Report(state, before);
}
BENCHMARK(BM_FacadeCachedMiss);

// The ratios with a goal (the host's frame call within 1.1x of a raw lua_pcall, the
// facade's call within 1.2x), measured in one loop: blocks of raw calls and blocks of
// binding calls alternate, so a change of clock speed or load hits both alike. "ratio"
// is binding time over raw time; the allocations of both kinds are counted over the
// binding calls.
template <class Raw, class Bound>
void PairedRatio(benchmark::State& state, Raw raw, Bound bound) {
    using Clock = std::chrono::steady_clock;
    constexpr int kBlock = 2000;
    Clock::duration rawTime{}, boundTime{};
    long long news = 0, lua = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i) raw();
        auto t1 = Clock::now();
        const AllocationMarks before;
        for (int i = 0; i < kBlock; ++i) bound();
        auto t2 = Clock::now();
        news += bench::Allocations() - before.news;
        lua += TheHost().luaAlloc.allocations - before.lua;
        rawTime += t1 - t0;
        boundTime += t2 - t1;
    }
    double calls = static_cast<double>(state.iterations()) * kBlock;
    state.counters["raw_ns"] = std::chrono::duration<double, std::nano>(rawTime).count() / calls;
    state.counters["bound_ns"] = std::chrono::duration<double, std::nano>(boundTime).count() / calls;
    state.counters["ratio"] = std::chrono::duration<double>(boundTime).count() /
                              std::chrono::duration<double>(rawTime).count();
    state.counters["allocs/call"] = static_cast<double>(news) / calls;
    state.counters["lua_allocs/call"] = static_cast<double>(lua) / calls;
}

void BM_Ratio_HostUpdate_vs_RawPcall(benchmark::State& state) {
    lua_State* L = TheHost().L();
    BxLuaScriptMng* mng = TheHost().mng;
    int ref = RefOf(L, "Update");
    PairedRatio(
        state,
        [&] {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_pcall(L, 0, 0, 0);
        },
        [&] { mng->Update(); });
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}
BENCHMARK(BM_Ratio_HostUpdate_vs_RawPcall);

void BM_Ratio_FacadeHit_vs_RawPcall(benchmark::State& state) {
    lua_State* L = TheHost().L();
    lua_getglobal(L, "LuaBridgeUtil");
    lua_getfield(L, -1, "OnMapClick");
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);
    const BX::ScriptValue args[] = {1.5, 2.5};
    PairedRatio(
        state,
        [&] {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_pushnumber(L, 1.5);
            lua_pushnumber(L, 2.5);
            lua_pcall(L, 2, 1, 0);
            lua_pop(L, 1);
        },
        [&] { benchmark::DoNotOptimize(varnelo::Lua::LuaFacade::CallMethod("OnMapClick", args)); });
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}
BENCHMARK(BM_Ratio_FacadeHit_vs_RawPcall);

// The floor under both: what any safe call adds to the bare lua_pcall of "Update" (room
// checked on the stack, a traceback handler pushed and popped), with no binding code.
void BM_Ratio_SafePcall_vs_RawPcall(benchmark::State& state) {
    lua_State* L = TheHost().L();
    int ref = RefOf(L, "Update");
    PairedRatio(
        state,
        [&] {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_pcall(L, 0, 0, 0);
        },
        [&] {
            lua_checkstack(L, 4);
            lua_pushcfunction(L, Handler);
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_pcall(L, 0, 0, -2);
            lua_pop(L, 1);
        });
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}
BENCHMARK(BM_Ratio_SafePcall_vs_RawPcall);

}  // namespace
