// The package and class-library stand-ins as scripts use them.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Localization.h"
#include "platform/engine/Log.h"
#include "platform/engine/RichText.h"
#include "platform/lua/ClassBuilder.h"
#include "platform/luaclasses/EngineClasses.h"

namespace {

// Gives each test a new Lua state with the binding layer registered first and the package classes
// after it. A failing Lua assert makes DoString return false, so one EXPECT_TRUE around Run covers
// a whole script.
class PackageClassesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Localization is static state shared by all tests in the process, so it is cleared both
        // before and after each one.
        engine::Localization::Clear();
        for (const auto& r : lua::BindingLayerLists()) r(s);
        for (const auto& e : lua::PackageClasses()) e.registration(s);
    }
    void TearDown() override { engine::Localization::Clear(); }
    bool Run(const char* code) { return s.DoString(code); }
    engine::Engine eng;
    // Declared after the engine, so the Lua state is destroyed before it.
    lua::LuaState s;
};

TEST_F(PackageClassesTest, RichTextGivesItsLinksAndVisibleText) {
    auto* text = engine::SceneObject::Create("Label")->AddComponent<engine::UIRichText>();
    // The visible text has 21 characters but 22 bytes in UTF-8, where é takes two, so
    // characterCount must not count bytes. Link indexes start at 0: 1 is the cafe link, while 2
    // and -1 are out of range and give nil.
    text->SetText(R"(<b>Buy</b> the <link="shop">shop</link> and <link="cafe">café</link>)");
    ASSERT_TRUE(s.Set("label", text));
    EXPECT_TRUE(Run(R"(
        assert(label.parsedText == "Buy the shop and café")
        local info = label.textInfo
        assert(info.linkCount == 2 and info.characterCount == 21, info.characterCount)
        assert(info:GetLink(1).linkId == "cafe" and info:GetLink(1).linkText == "café")
        assert(info:GetLink(2) == nil and info:GetLink(-1) == nil)
        assert(RichText.TextUtilities.FindLink(label, "cafe") == 1)
        assert(RichText.TextUtilities.FindLink(label, "none") == -1)
        assert(RichText.TextUtilities.ParsedText("a < b") == "a < b")
    )"));
}

TEST_F(PackageClassesTest, ALanguageSourceInstallsItsTermsForTheScripts) {
    // Arguments come as a Lua table whose first element fills {0}. A term that was not added gives
    // nil, not its own name.
    EXPECT_TRUE(Run(R"(
        local src = Localization.LanguageSource()
        src.name = "demo"
        src.language = "English"
        src:AddTerm("Greeting", "Hello {0}")
        src:Install()
        local L = Localization.LocalizationManager
        assert(L.CurrentLanguage == "English")
        assert(L.GetTranslation("Greeting", {"Bo"}) == "Hello Bo")
        assert(L.GetTranslation("Missing") == nil)
    )"));
}

TEST_F(PackageClassesTest, TheClassLibraryListsAndFormats) {
    // A placeholder without an argument stays in the text, as {2} does here. List indexes start at
    // 0; Get past the end gives 0 and Set past it gives false, and neither raises an error.
    EXPECT_TRUE(Run(R"(
        assert(Lib.String.IsNullOrEmpty(nil) and Lib.String.IsNullOrEmpty("") and not Lib.String.IsNullOrEmpty("x"))
        assert(Lib.String.Format("{0} has {1} coins, {2}", {"Bo", 12}) == "Bo has 12 coins, {2}")
        local l = Lib.IntList()
        l:Add(5) l:Add(9)
        assert(l.Count == 2 and l:Get(0) == 5 and l:Get(2) == 0)
        assert(l:IndexOf(9) == 1 and l:Remove(5) and not l:Contains(5))
        assert(not l:Set(4, 1))
        local o = Lib.OptionDataList()
        o:Add("Small") o:Add("Big")
        assert(o.Count == 2)
        assert(not Lua.Debugger.IsAttached)
        Lua.Debugger.Break()
        assert(Lua.DebugInfo.Traceback():find("traceback"))
    )"));
}

}  // namespace
