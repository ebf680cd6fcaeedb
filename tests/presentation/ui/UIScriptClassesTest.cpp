/*
 * Runs Lua snippets against the registered UI classes and checks that calls, errors and callbacks
 * cross between script and native code. The snippets assert on their own results, and the last
 * test also reads a Lua global back from C++.
 */
#include "presentation/ui/UIScriptClasses.h"

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "presentation/ui/UIPanelUtility.h"
#include "tests/shell/components/LuaComponentFixture.h"

namespace {

// The Lua host with the shell's classes and then these.
class UIScriptClassesTest : public testcomp::LuaComponentTest {
protected:
    // Both sets of bindings are added before the host is run to its initialised state, so the
    // snippets find the classes in place.
    void SetUp() override {
        testlua::AddShellClasses(host);
        host.AddBindings(BX::Presentation::UIScriptClassRegistrations());
        ASSERT_TRUE(testlua::RunToInitialized(eng, host));
    }
};

TEST_F(UIScriptClassesTest, ScriptsReachTheHelpers) {
    // The decimal escapes are the UTF-8 bytes of two Chinese characters, which become Z and W,
    // while " ok" passes through unchanged. IsPointerGo is tried both as a method and as a static
    // of Extention.
    EXPECT_TRUE(Run(R"(
        assert(ToolUtil.GetFirstPY("\228\184\173\230\150\135 ok") == "ZW ok")
        assert(ToolUtil.StringToOrder("b,a") == "a,b")
        local e = Engine.EventSystems.PointerEventData()
        e.position = {x = 3, y = 4}
        assert(e.position.x == 3)
        assert(e:IsPointerGo("Anything") == false)  -- no event system: nothing under it
        assert(Extention.IsPointerGo(e, "Anything") == false)
    )"));
}

TEST_F(UIScriptClassesTest, APointerHelperGivenOtherEventDataRaisesALuaError) {
    engine::LogCapture log;
    // Plain event data is not pointer event data. The failed cast must arrive as a Lua error that
    // pcall can catch, in both call forms.
    EXPECT_TRUE(Run(R"(
        local plain = Engine.EventSystems.BaseEventData()
        local ok, err = pcall(function() return plain:IsPointerGo("x") end)
        assert(not ok and tostring(err):find("invalid cast"), tostring(err))
        ok, err = pcall(Extention.IsPointerGo, plain, "x")
        assert(not ok and tostring(err):find("invalid cast"), tostring(err))
    )"));
}

TEST_F(UIScriptClassesTest, APanelEffectCallsTheScriptBack) {
    auto* o = engine::SceneObject::Create("Panel");
    o->AddComponent<engine::RectTransform>()->SetAnchoredPosition3D({10, 20, 0});
    auto* panel = o->AddComponent<UIPanelUtility>();
    ASSERT_TRUE(lua().Set("panel", panel));
    // The two callbacks add 1 and 10 so that the sum tells which has run. Effect 0 calls back
    // within PlayEffect, giving 10 at once; effect 1 waits for its 0.2 s, which the ten frames of
    // 0.05 s cover, giving 11.
    ASSERT_TRUE(Run(R"(
        done = 0
        panel.time = 0.2
        panel:PlayEffect(1, function() done = done + 1 end)
        panel:PlayEffect(0, function() done = done + 10 end)
    )"));
    EXPECT_EQ(lua().GetAs<int>("done").value_or(-1), 10);
    eng.RunFrames(10, 0.05f);
    EXPECT_EQ(lua().GetAs<int>("done").value_or(-1), 11);
}

}  // namespace
