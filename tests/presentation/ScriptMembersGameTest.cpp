// The presentation classes' members as scripts reach them: every member named below is
// there on an object of its class, and a few calls from Lua do what the C++ calls do.
#include <gtest/gtest.h>

#include "platform/engine/ScreenOrientation.h"
#include "presentation/PresentationScriptClasses.h"
#include "presentation/audio/AudioManager.h"
#include "presentation/tweens/PositionTween.h"
#include "presentation/ui/BXSlider.h"
#include "presentation/tweens/RotationTween.h"
#include "shell/lua/BindCustom.h"
#include "tests/shell/components/LuaComponentFixture.h"

namespace {

// Starts a Lua host with the shell classes and the presentation bindings, so each test can run
// scripts against real C++ objects.
class ScriptMembersGameTest : public testcomp::LuaComponentTest {
protected:
    void SetUp() override {
        // Classes and bindings are added before the host is run to its initialised state. A
        // failure there is fatal, and gtest then skips the test body.
        testlua::AddShellClasses(host);
        host.AddBindings(BindCustom::RegistrationsOf(BX::Presentation::PresentationScriptClasses()));
        ASSERT_TRUE(testlua::RunToInitialized(eng, host));
    }
};

// Each row: a global holding an object, then the methods it must answer.
constexpr const char* kMethods = R"(
local rows = {
    {"audio", {"GetEffectVolume", "GetMusicVolume", "SetSpeakVolume", "PlayMusic", "StopMusic",
               "PlayEffectIM", "StopEffectIM", "PlayEffect", "PauseEffect", "UnPauseEffect",
               "StopOneEffect", "Play3DEffect", "PlaySpeak", "PauseSpeak", "UnPauseSpeak",
               "StopSpeak", "Pause", "UnPause", "SetMusicDisable", "SetSpeakDisable",
               "SetEffectDisable", "PreloadEffect", "RemoveCacheEffect", "GetAudioLength"}},
    {"shots", {"ScreenshotHandler", "ScreenShotFile", "SetOrientation", "ScanFile"}},
    {"tween", {"SetTweenFactor", "Sample", "AddOnBegining", "AddOnFinished", "AddOnPlaying",
               "SetStartToCurrentValue", "SetEndToCurrentValue"}},
    {"rotation", {"SetCurrentValueToStart", "SetCurrentValueToEnd"}},
    {"source", {"GetObject", "ReturnObject"}},
}
for _, row in ipairs(rows) do
    local obj = _G[row[1]]
    assert(obj ~= nil, row[1] .. " is not set")
    for _, name in ipairs(row[2]) do
        assert(type(obj[name]) == "function", row[1] .. " lacks " .. name)
    end
end
)";

// Fills the five globals that the rows of kMethods name, then runs that script over them.
TEST_F(ScriptMembersGameTest, EveryAddedMemberIsReachable) {
    auto* o = engine::SceneObject::Create("Tweened");
    // Components are made in C++ and handed over as globals. The managers and the template source
    // are fetched or built by the script itself.
    ASSERT_TRUE(lua().Set("tween", o->AddComponent<PositionTween>()));
    ASSERT_TRUE(lua().Set("rotation", o->AddComponent<RotationTween>()));
    ASSERT_TRUE(Run(R"(
        audio = BX.AudioManager.Instance
        shots = BX.ScreenshotManager.Instance
        source = Engine.UI.InfiniteScrollTemplateSource("UI/Cells", "Cell", 3)
    )"));
    // The first method that is missing raises an error naming its row and itself, so one failing
    // run reports one gap even if there are more.
    EXPECT_TRUE(Run(kMethods));
}

// Besides the switches, this makes calls that have nothing to act on: the length of an unknown
// clip is 0, and stopping music or playing an unknown effect while disabled must not raise an
// error.
TEST_F(ScriptMembersGameTest, AudioSwitchesFromLuaReachTheManager) {
    ASSERT_TRUE(Run(R"(
        local a = BX.AudioManager.Instance
        a:SetMusicDisable(true)
        a:SetEffectDisable(true)
        a:SetMusicVolume(0.25)
        assert(a.IsMusicEnabled == false and a.IsEffectEnabled == false)
        assert(math.abs(a:GetMusicVolume() - 0.25) < 1e-6)
        assert(a:GetAudioLength("Sound/Effect/none") == 0)
        a:StopMusic(true, 0.1)
        a:PlayEffect("none", 1, false)
    )"));
    // Reads the state back through the C++ singleton, which shows that the script changed the same
    // manager and not a copy.
    BX::AudioManager* a = BX::AudioManager::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->IsMusicEnabled());
    EXPECT_FALSE(a->IsEffectEnabled());
}

// Sample applies the value at once, so no frame is run. At factor 0.5 with method 0 the tween is
// half way: 4 becomes 2 and 2 becomes 1.
TEST_F(ScriptMembersGameTest, ATweenSampledFromLuaMovesItsObject) {
    auto* o = engine::SceneObject::Create("Tweened");
    auto* tween = o->AddComponent<PositionTween>();
    ASSERT_TRUE(lua().Set("tween", tween));
    ASSERT_TRUE(Run(R"(
        tween.from = {x = 0, y = 0, z = 0}
        tween.to = {x = 4, y = 2, z = 0}
        tween.method = 0
        tween:Sample(0.5, false)
        local v = tween.value
        assert(math.abs(v.x - 2) < 1e-4 and math.abs(v.y - 1) < 1e-4, tostring(v))
    )"));
    // The script has only read the tween's own value; this confirms that the object itself moved.
    EXPECT_NEAR(o->transform().localPosition().x, 2.0f, 1e-4f);
}

// The limits are set first because the normalised value is read against them: 0.5 between 0 and 10
// gives 5. An unset fillRect must read as nil, and assigning direction to itself exercises both
// its getter and its setter.
TEST_F(ScriptMembersGameTest, ASliderTakesItsNormalisedValueFromLua) {
    auto* o = engine::SceneObject::Create("Slider");
    o->AddComponent<engine::RectTransform>();
    auto* slider = o->AddComponent<BX::UI::BXSlider>();
    ASSERT_TRUE(lua().Set("slider", slider));
    ASSERT_TRUE(Run(R"(
        slider.minValue = 0
        slider.maxValue = 10
        slider.normalizedValue = 0.5
        assert(math.abs(slider.value - 5) < 1e-4, tostring(slider.value))
        assert(slider.fillRect == nil)
        slider.direction = slider.direction
    )"));
    EXPECT_NEAR(slider->value(), 5.0f, 1e-4f);
}

// The three constructor arguments land in the matching fields, which stay writable from Lua. The
// source is not initialised just by being made.
TEST_F(ScriptMembersGameTest, ATemplateSourceMadeInLuaKeepsItsFields) {
    EXPECT_TRUE(Run(R"(
        local s = Engine.UI.InfiniteScrollTemplateSource("UI/Cells", "Cell", 3)
        assert(s.folderPath == "UI/Cells" and s.templateName == "Cell" and s.poolSize == 3)
        assert(s.inited == false)
        s.templateName = "Other"
        assert(s.templateName == "Other")
    )"));
}

// A script passes the orientation as a plain number, and 2 must arrive as PortraitUpsideDown in
// the engine's own setting.
TEST_F(ScriptMembersGameTest, TheScreenshotManagerSetsTheOrientation) {
    ASSERT_TRUE(Run(R"(
        local m = BX.ScreenshotManager.Instance
        assert(m.ScreenTexture == nil)  -- nothing captured yet
        m:SetOrientation(2)
    )"));
    EXPECT_EQ(engine::ScreenRotation::orientation(), engine::ScreenOrientation::PortraitUpsideDown);
}

}  // namespace
