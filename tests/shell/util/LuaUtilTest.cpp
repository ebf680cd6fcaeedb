// Script utilities: number and term texts, grey materials, and the same services as
// scripts call them.
#include "shell/util/LuaUtil.h"

#include <gtest/gtest.h>

#include "platform/engine/Localization.h"
#include "shell/util/BXMatHelper.h"
#include "tests/shell/components/LuaComponentFixture.h"

namespace {

using BX::Util::LuaUtil;
using testcomp::LuaComponentTest;

TEST(LuaUtilTest, NumbersBecomeTheirTexts) {
    struct Case {
        float value;
        const char* text;
    };
    // Texts carry at most seven significant digits: 1234567 fits as it is, while 12345678 is
    // rounded and takes an exponent. Small values switch to an exponent between 0.0001 and
    // 0.00001, and whole values show no decimal point.
    const Case cases[] = {
        {0.1f, "0.1"},      {2.5f, "2.5"},           {-3.0f, "-3"},     {1234567.0f, "1234567"},
        {12345678.0f, "1.234568E+07"}, {0.00001f, "1E-05"}, {0.0001f, "0.0001"}, {1.0f / 3.0f, "0.3333333"},
    };
    for (const auto& c : cases) EXPECT_EQ(LuaUtil::FloatText(c.value), c.text) << c.value;
    EXPECT_EQ(LuaUtil::IntText(-42), "-42");
}

TEST(LuaUtilTest, TheNumberSettersIgnoreAMissingOrDestroyedComponent) {
    engine::Engine eng;
    auto* o = engine::SceneObject::Create("Labels");
    auto* text = o->AddComponent<engine::Text>();
    auto* rich = o->AddComponent<engine::RichText>();
    LuaUtil::SetTextIntValue(text, 42);
    LuaUtil::SetTextProFloatValue(rich, 0.5f);
    EXPECT_EQ(text->text(), "42");
    EXPECT_EQ(rich->text(), "0.5");
    LuaUtil::SetTextFloatValue(nullptr, 1.0f);
    LuaUtil::SetTextProIntValue(nullptr, 1);
    // The handle is taken while the component is alive, so that after the destruction it can be
    // passed on and reports null instead of a stale pointer.
    engine::Handle<engine::Text> gone(text);
    engine::DestroyImmediate(static_cast<engine::Component*>(text));
    LuaUtil::SetTextIntValue(gone, 7);  // nothing, no crash
    EXPECT_EQ(gone.Get(), nullptr);
}

TEST(LuaUtilTest, TermsByHashWithArgumentsAndAnUnknownTermGivesEmptyText) {
    engine::Engine eng;
    // The term table is static, so terms set by other tests must go first.
    engine::Localization::Clear();
    engine::Localization::SetTerm("Shop/Greeting", "{0} has {1} coins ({2})");
    engine::Localization::SetTerm("Shop/Title", "My shop");
    engine::Localization::SetTerm("Shop/Empty", "");
    auto* o = engine::SceneObject::Create("Labels");
    auto* text = o->AddComponent<engine::Text>();
    auto* rich = o->AddComponent<engine::RichText>();
    const int greeting = engine::Localization::TermHash("Shop/Greeting");
    // Arguments fill the placeholders by position, each as text: the integer becomes 3 and the
    // boolean becomes True, with a capital.
    const BX::ScriptValue args[] = {BX::ScriptValue("Ann"), BX::ScriptValue(3), BX::ScriptValue(true)};
    LuaUtil::SetTextWithTermArgs(text, greeting, args);
    EXPECT_EQ(text->text(), "Ann has 3 coins (True)");
    // Only the first argument is passed, and the placeholders without one stay in the text as
    // written.
    LuaUtil::SetRichTextWithTermArgs(rich, greeting, std::span<const BX::ScriptValue>(args, 1));
    EXPECT_EQ(rich->text(), "Ann has {1} coins ({2})");
    // This setter accepts either kind of label: a rich text here and a plain one in the loop
    // below.
    LuaUtil::SetTextWithTerm(rich, engine::Localization::TermHash("Shop/Title"));
    EXPECT_EQ(rich->text(), "My shop");
    for (const char* missing : {"Shop/Nothing", "Shop/Empty"}) {
        // The old text is set first, so an empty result proves that the setter overwrote it
        // instead of returning early.
        text->SetText("old");
        LuaUtil::SetTextWithTerm(text, engine::Localization::TermHash(missing));
        EXPECT_EQ(text->text(), "") << missing;
    }
}

TEST(LuaUtilTest, GreyMaterialsFollowTheImageKind) {
    engine::Engine eng;
    auto* o = engine::SceneObject::Create("Icons");
    // The three images stand for the three kinds: no mask, a separate mask texture, and a mask
    // read through the second UV set.
    auto* plain = o->AddComponent<BX::UI::BXImage>();
    auto* split = o->AddComponent<BX::UI::BXImage>();
    split->MaskTexture = std::make_shared<engine::Texture>("mask");
    auto* uv2 = o->AddComponent<BX::UI::BXImage>();
    uv2->MaskTexture = std::make_shared<engine::Texture>("mask");
    uv2->MaskInUV2 = true;
    struct Case {
        BX::UI::BXImage* image;
        const char* name;
        const char* shader;
        bool uv2Keyword;
    };
    const Case cases[] = {
        {plain, "Default Grey Material", "UI/Default(Grey)", false},
        {split, "Default BXSpritesInfo Grey Material", "UI/Default(AlphaSplitGrey)", false},
        {uv2, "Default BXSpritesInfo Grey Material(UV2)", "UI/Default(AlphaSplitGrey)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LuaUtil::SetImageMaterial(c.image, true);
        ASSERT_TRUE(c.image->material());
        EXPECT_EQ(c.image->material()->name(), c.name);
        EXPECT_EQ(c.image->material()->shader()->name(), c.shader);
        // Both masked kinds use the same shader, so this keyword is what tells their materials
        // apart.
        EXPECT_EQ(c.image->material()->IsKeywordEnabled("MASKINUV2"), c.uv2Keyword);
        EXPECT_EQ(c.image->material()->hideFlags, engine::HideFlags::DontSave);
        LuaUtil::SetImageMaterial(c.image, false);
        EXPECT_EQ(c.image->material(), nullptr) << "back to the default material";
    }
    // Repeated calls must return the same material object, so the images of one kind share it.
    EXPECT_EQ(LuaUtil::defaultGreyMaterial().get(), LuaUtil::defaultGreyMaterial().get());
    // The keyword is set per material, so the two masked kinds need separate objects although
    // their shader is the same.
    EXPECT_NE(LuaUtil::defaultSplitGreyMaterial().get(), LuaUtil::defaultSplitGreyMaterialUV2().get());
    LuaUtil::SetImageMaterial(nullptr, true);  // ignored
}

TEST(LuaUtilTest, MaterialFloatsAreReadAndSetById) {
    auto mat = std::make_shared<engine::Material>(engine::Shader::Find("UI/Default"));
    const int id = engine::Shader::PropertyToID("_Alpha");
    // A property name keeps its id, so callers may look it up once and hold on to it.
    EXPECT_EQ(engine::Shader::PropertyToID("_Alpha"), id);
    // The property was never set on this material and reads as 0.
    EXPECT_EQ(LuaUtil::MatFloatGetter(mat.get(), id), 0.0f);
    LuaUtil::MatFloatSetter(mat.get(), id, 0.25f);
    // 0.25 is exact in binary floating point, so an exact comparison is enough.
    EXPECT_EQ(LuaUtil::MatFloatGetter(mat.get(), id), 0.25f);
}

using LuaUtilScriptTest = LuaComponentTest;

TEST_F(LuaUtilScriptTest, ScriptsCallTheUtilities) {
    engine::Localization::Clear();
    engine::Localization::SetTerm("Hello", "Hi {0}");
    auto* o = engine::SceneObject::Create("Labels");
    auto* text = o->AddComponent<engine::Text>();
    auto* rich = o->AddComponent<engine::RichText>();
    auto* image = o->AddComponent<BX::UI::BXImage>();
    auto mat = std::make_shared<engine::Material>(engine::Shader::Find("UI/Default"));
    // The objects become Lua globals under these names, which the scripts below use; a failing
    // assert in a script makes Run return false.
    ASSERT_TRUE(lua().Set("text", text));
    ASSERT_TRUE(lua().Set("rich", rich));
    ASSERT_TRUE(lua().Set("image", image));
    ASSERT_TRUE(lua().Set("mat", mat.get()));
    ASSERT_TRUE(lua().Set("hello", engine::Localization::TermHash("Hello")));
    // The script covers what only the binding can get wrong: a Lua table passed as the argument
    // array, static properties such as defaultGreyMaterial, and nil where an image is optional.
    // 12345 is meant as a hash that no term has, so the text is cleared. rawequal checks that both
    // reads give the very same Lua value, without help from an equality metamethod.
    ASSERT_TRUE(Run(R"(
        local U = BX.Util.LuaUtil
        U.SetTextIntValue(text, 12)
        assert(text.text == "12")
        U.SetTextProFloatValue(rich, 1.5)
        assert(rich.text == "1.5")
        U.SetTextWithTermArgs(text, hello, {"Bo"})
        assert(text.text == "Hi Bo", text.text)
        U.SetTextWithTerm(rich, hello)
        assert(rich.text == "Hi {0}")
        U.SetRichTextWithTermArgs(rich, 12345, {})
        assert(rich.text == "")
        local id = Engine.Shader.PropertyToID("_Glow")
        U.MatFloatSetter(mat, id, 0.5)
        assert(U.MatFloatGetter(mat, id) == 0.5)
        U.DOMatFloat(mat, id, 1.0, 1.0)
        U.SetImageMaterial(image, true)
        assert(rawequal(U.defaultGreyMaterial, U.defaultGreyMaterial))
        assert(U.defaultGreyMaterial.name == "Default Grey Material")
        U.SetImageMaterial(nil, true)
    )"));
    // The script and C++ reach the same shared material, not two equal ones.
    EXPECT_EQ(image->material(), LuaUtil::defaultGreyMaterial());
    // No frame has been stepped since the script started its tween, so it is still waiting in the
    // helper.
    ASSERT_EQ(BX::Util::BXMatHelper::Existing()->tweens().size(), 1u);

    // A destroyed text is ignored by the number setters; the required arguments raise.
    ASSERT_TRUE(Run("keptText = text"));
    // The Lua globals still refer to the component after this, so the next script passes a dead
    // object and not nil.
    engine::DestroyImmediate(static_cast<engine::Component*>(text));
    EXPECT_TRUE(Run("BX.Util.LuaUtil.SetTextIntValue(keptText, 3)"));
    // These calls need their arguments, so a nil makes the script fail with a single logged error,
    // whereas SetImageMaterial accepted nil above.
    for (const char* call : {"BX.Util.LuaUtil.SetTextWithTermArgs(rich, hello, nil)",
                             "BX.Util.LuaUtil.SetTextWithTerm(nil, hello)", "BX.Util.LuaUtil.DOMatFloat(nil, 1, 1, 1)",
                             "BX.Util.LuaUtil.MatFloatGetter(nil, 1)"}) {
        SCOPED_TRACE(call);
        // A new capture in each round keeps the count to the errors of one call.
        engine::LogCapture cap;
        EXPECT_FALSE(Run(call));
        EXPECT_EQ(cap.Errors().size(), 1u);
    }
}

}  // namespace
