#pragma once
// Shared set-up of the Lua-bound component tests: an engine, a Lua host with the
// component classes registered and run to Initialized, and helpers that build bound
// objects and read the scripts' trace table.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "shell/components/BxLuaComponent.h"
#include "tests/shell/lua/LuaHostFixture.h"

namespace testcomp {

// A class that records every life-cycle method it receives into the global "trace".
inline constexpr const char* kTracedClass = R"(
trace = {}
Traced = {}
Traced.__index = Traced
function Traced.new() return setmetatable({}, Traced) end
for _, n in ipairs({"AwakeBase", "Awake", "OnEnableBase", "OnEnable", "Start", "OnDisableBase", "OnDisable",
                    "OnDestroy", "OnDestroyBase"}) do
  Traced[n] = function(self) trace[#trace + 1] = n end
end
)";

class LuaComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        testlua::AddShellClasses(host);
        ASSERT_TRUE(testlua::RunToInitialized(eng, host));
        ASSERT_TRUE(Run(kTracedClass));
    }

    bool Run(std::string_view code) { return host.LuaSvr()->DoString(code); }
    lua::LuaState& lua() { return *host.LuaSvr(); }
    std::vector<std::string> Trace() {
        return lua().GetAs<std::vector<std::string>>("trace").value_or(std::vector<std::string>{});
    }
    void ClearTrace() { ASSERT_TRUE(Run("trace = {}")); }

    // An object holding a BxLuaComponent of that class, configured before it wakes.
    BxLuaComponent* Make(std::string name, std::string className, std::initializer_list<EComponentMethod> methods = {},
                         engine::SceneObject* parent = nullptr) {
        auto* o = engine::SceneObject::Create(std::move(name), parent);
        o->SetActive(false);
        auto* c = o->AddComponent<BxLuaComponent>();
        c->m_luaParameters.m_strLuaClassName = std::move(className);
        c->m_luaParameters.m_cMethods = methods;
        return c;
    }
    BxLuaComponent* MakeActive(std::string name, std::string className,
                               std::initializer_list<EComponentMethod> methods = {}) {
        BxLuaComponent* c = Make(std::move(name), std::move(className), methods);
        c->sceneObject()->SetActive(true);
        return c;
    }

    engine::Engine eng;
    testlua::ScriptFiles files;
    BxLuaScriptMng host;
};

}  // namespace testcomp
