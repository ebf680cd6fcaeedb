// The tutorial's records as scripts see them: every saved field is a property.
#include "tutorial/TutorialScriptClasses.h"

#include <gtest/gtest.h>

#include "platform/lua/LuaState.h"
#include "platform/luaclasses/EngineClasses.h"

namespace {

TEST(TutorialScriptClassesTest, RecordsReadAndWriteEverySavedField) {
    lua::LuaState s;
    // Base classes go in before the tutorial's records, because a derived class needs its base
    // already known to the Lua state.
    for (const auto& r : lua::BindingLayerLists()) r(s);  // the components' bases
    for (const auto& e : BX::FTUE::TutorialScriptClasses()) e.registration(s);
    // A failed assert in the script raises a Lua error, which makes DoString return false and
    // fails the test. The script checks the defaults first (TargetChild -1, empty strings, zero
    // counts), then writes fields and reads them back. The pcall line expects its assignment to
    // fail: a string given to a boolean field must raise an error.
    EXPECT_TRUE(s.DoString(R"(
        local hint = BX.FTUE.ShowHintParam()
        assert(hint.TargetChild == -1 and hint.HintTarget == "")
        hint.HintTarget = "ShopButton"
        hint.maskType = 2
        assert(hint.HintTarget == "ShopButton" and hint.maskType == 2)
        assert(hint.TargetParam.Width == 0)          -- a nested record, as a copy
        local intro = BX.FTUE.ShowIntroParam()
        intro.IntroText = "Intro_1|Intro_2"
        intro.IsLeft = true
        assert(intro.IntroText == "Intro_1|Intro_2" and intro.IsLeft)
        assert(#intro.HintParamArr == 0)
        assert(not pcall(function() intro.IsLeft = "yes" end))  -- a wrong kind is a Lua error
        local tag = BX.FTUE.FtueActionTag()
        tag.ActionId = 7
        assert(tag.ActionId == 7 and tag.Tag == 0)
        local state = BX.FTUE.FtueState()
        assert(state:NotStart())
        state.Value = BX.FTUE.FtueActionState.FINISHED
        assert(state:IsFinished())
    )"));
}

}  // namespace
