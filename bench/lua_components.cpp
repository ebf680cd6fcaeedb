// Lua-bound components: BridgeFunction on a cache hit with 1 and 3 values, creating and
// destroying 1,000 bound components, BXMatHelper.BXUpdate with 1,000 running tweens, and
// 10^5 relayed collision-stay messages (and joint breaks, which carry a number).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ObjectMessage.h"
#include "shell/components/BxLuaSeldomComponent.h"
#include "platform/luaclasses/EngineClasses.h"
#include "shell/ScriptClasses.h"
#include "shell/lua/BindCustom.h"
#include "shell/lua/BxLuaScriptMng.h"
#include "shell/util/BXMatHelper.h"
#include "shell/util/LuaUtil.h"

namespace {

// The benchmarks share one engine and one Lua host, built on first use, and work on components
// bound to the Lua class below, whose methods do almost nothing, so the time is mainly that of the
// binding. Apart from the create-and-destroy case, they do the operation once before the loop to
// keep first-time work out of the measurement. Those that count allocations take the counter after
// that first call and hand it to Report when the loop ends. Bound objects are destroyed at the
// end, since the host outlives the benchmark.
const char* const kClasses = R"(
    Bench = {}
    Bench.__index = Bench
    function Bench.new() return setmetatable({n = 0}, Bench) end
    function Bench:One(a) self.n = self.n + 1 end
    function Bench:Three(a, b, c) self.n = self.n + 1 end
    function Bench:OnCollisionStay(c) self.n = self.n + 1 end
    function Bench:OnJointBreak(f) self.n = self.n + 1 end
    function Bench:AwakeBase() end
    function Bench:OnEnableBase() end
    function Bench:OnDisableBase() end
    function Bench:OnDestroyBase() end
)";

// Construction order matters: both binding lists are added before initialization starts, the
// engine is then run until the manager reports it is initialized, and after that the Bench class
// is loaded through LuaSvr().
struct Host {
    engine::Engine eng;
    BxLuaScriptMng* mng;
    Host() {
        mng = BxLuaScriptMng::Instance();
        mng->AddBindings(lua::BindingLayerLists());
        mng->AddBindings(BindCustom::RegistrationsOf(BX::Shell::ScriptClasses()));
        mng->InitializeLuaSvrAsync({});
        eng.RunUntil([&] { return mng->Initialized(); }, 100);
        mng->LuaSvr()->DoString(kClasses);
    }
};

// The static is built on the first call and kept for the process, so Lua globals and engine
// objects carry over between benchmarks. Call this before MakeBound, which relies on the Bench
// class being loaded.
Host& TheHost() {
    static Host host;
    return host;
}

// The object is inactive while the class name and the relay list are filled in, so activation
// finds both already set. With an empty list no relay component is added. The caller ends the
// object's life through c->sceneObject().
BxLuaComponent* MakeBound(const char* name, std::vector<ESeldomComponentMethod> relay = {}) {
    auto* o = engine::SceneObject::Create(name);
    o->SetActive(false);
    auto* c = o->AddComponent<BxLuaComponent>();
    c->m_luaParameters.m_strLuaClassName = "Bench";
    if (!relay.empty()) o->AddComponent<BxLuaSeldomComponent>()->m_luaParameters.m_cMethods = std::move(relay);
    o->SetActive(true);
    return c;
}

// Call this after the loop, when iterations() is final. perIteration is the number of operations
// in one iteration: 300000 allocations over 3 iterations of 100000 messages give 1 per message,
// although the counter is still named allocs/iter.
void Report(benchmark::State& state, long long before, double perIteration = 1) {
    state.counters["allocs/iter"] = static_cast<double>(bench::Allocations() - before) /
                                    (static_cast<double>(state.iterations()) * perIteration);
}

void BM_BridgeFunctionHitOneValue(benchmark::State& state) {
    TheHost();
    BxLuaComponent* c = MakeBound("One");
    BxLuaFunctionCache cache;
    // This call fills the cache, which is local to this run, so the loop below measures hits.
    c->BridgeFunction("One", cache, 1);
    const long long before = bench::Allocations();
    for (auto _ : state) benchmark::DoNotOptimize(c->BridgeFunction("One", cache, 1));
    Report(state, before);
    engine::DestroyImmediate(c->sceneObject());
}
BENCHMARK(BM_BridgeFunctionHitOneValue);

void BM_BridgeFunctionHitThreeValues(benchmark::State& state) {
    TheHost();
    BxLuaComponent* c = MakeBound("Three");
    BxLuaFunctionCache cache;
    // The three values are an integer, a floating-point number and a boolean, so the loop covers
    // three kinds of argument.
    c->BridgeFunction("Three", cache, 1, 2.5, true);
    const long long before = bench::Allocations();
    for (auto _ : state) benchmark::DoNotOptimize(c->BridgeFunction("Three", cache, 1, 2.5, true));
    Report(state, before);
    engine::DestroyImmediate(c->sceneObject());
}
BENCHMARK(BM_BridgeFunctionHitThreeValues);

void BM_CreateAndDestroy1000BoundComponents(benchmark::State& state) {
    TheHost();
    // Sized before the loop so that growing the vector is not timed.
    std::vector<BxLuaComponent*> made(1000);
    for (auto _ : state) {
        // All 1000 are alive together before the first is destroyed, so this is not a
        // create-destroy pair repeated on one object.
        for (auto& c : made) c = MakeBound("Bound");
        for (auto* c : made) engine::DestroyImmediate(c->sceneObject());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_CreateAndDestroy1000BoundComponents)->Unit(benchmark::kMillisecond);

void BM_MatHelperUpdate1000Tweens(benchmark::State& state) {
    TheHost();
    const int id = engine::Shader::PropertyToID("_Fade");
    std::vector<std::shared_ptr<engine::Material>> mats;
    // One material per tween gives 1000 separate targets. The tweens get raw pointers, and mats
    // keeps the materials alive through the loop.
    for (int i = 0; i < 1000; ++i) mats.push_back(std::make_shared<engine::Material>(engine::Shader::Find("UI/Default")));
    // Tweens far longer than the run, so every step writes all 1,000.
    for (auto& m : mats) BX::Util::LuaUtil::DOMatFloat(m.get(), id, 1.0f, 1e9f);
    BX::Util::BXMatHelper* helper = BX::Util::BXMatHelper::Existing();
    helper->BXUpdate();  // the first write of each property makes its entry
    const long long before = bench::Allocations();
    for (auto _ : state) helper->BXUpdate();
    Report(state, before);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MatHelperUpdate1000Tweens);

void BM_Relay100kStayMessages(benchmark::State& state) {
    TheHost();
    BxLuaComponent* c = MakeBound("Stays", {ESeldomComponentMethod::OnCollisionStay});
    auto* wall = engine::SceneObject::Create("Wall");
    auto* collider = wall->AddComponent<engine::Collider>();
    engine::Collision collision{collider, wall, {}, {}};
    // The message holds the address of the local collision, so that record has to outlive the
    // sends.
    const engine::ObjectMessage stay{engine::ObjectMessageId::CollisionStay, &collision};
    engine::SendObjectMessage(*c->sceneObject(), stay);
    lua_State* L = BxLuaScriptMng::Instance()->LuaSvr()->L();
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) engine::SendObjectMessage(*c->sceneObject(), stay);
        // The contact userdata become garbage, so a collector step runs inside the timed loop and
        // its cost counts towards the result.
        lua_gc(L, LUA_GCSTEP, 0);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    engine::DestroyImmediate(c->sceneObject());
    engine::DestroyImmediate(wall);
}
BENCHMARK(BM_Relay100kStayMessages)->Unit(benchmark::kMillisecond);

// The same relay with a number instead of a contact record, for comparison: the record
// costs one Lua userdata per message.
void BM_Relay100kJointBreaks(benchmark::State& state) {
    TheHost();
    BxLuaComponent* c = MakeBound("Breaks", {ESeldomComponentMethod::OnJointBreak});
    const engine::ObjectMessage jointBreak{engine::ObjectMessageId::JointBreak, 2.5f};
    engine::SendObjectMessage(*c->sceneObject(), jointBreak);
    const long long before = bench::Allocations();
    for (auto _ : state)
        for (int i = 0; i < 100000; ++i) engine::SendObjectMessage(*c->sceneObject(), jointBreak);
    // The loop sends 100000 messages per iteration, so dividing by that too gives allocations per
    // message.
    Report(state, before, 100000);
    state.SetItemsProcessed(state.iterations() * 100000);
    engine::DestroyImmediate(c->sceneObject());
}
BENCHMARK(BM_Relay100kJointBreaks)->Unit(benchmark::kMillisecond);

}  // namespace
