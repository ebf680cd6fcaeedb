// The demo's "Intro" tutorial end to end: the demo's tables and bridge script, the game's
// helper and panels on the tutorial scene, a player who presses the popup's OK button and
// taps inside the hint's hole through the event system, the driven clock for the last
// wait; then the saved progress and a restart from the same preferences.
#include <fstream>
#include <iterator>

#include "tests/tutorial/game/GameTutorialFixture.h"

using namespace gametest;

namespace {

constexpr float kFrame = 1.0f / 30;
const std::filesystem::path kDemo = std::filesystem::path(BX_SOURCE_DIR) / "demo/bundles/v2";

class IntroTutorialTest : public GameTutorialWorld {
protected:
    void SetUp() override {
        GameTutorialWorld::SetUp();
        loader.PutFolder(kDemo / "Ftue", "Ftue/");
        loader.PutFolder(kDemo / "Data/Ftue", "Data/Ftue/");
        loader.PutAsset("Textures/Ftue/welcome.png", std::make_shared<engine::Texture>("welcome", 64, 64));
        engine::Localization::SetTerm("Ftue_Welcome", "Welcome to your shop!");
        // The demo's own bridge script replaces the fixture's.
        std::ifstream in(kDemo / "Lua/LuaBridgeUtil.txt");
        std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(lua->DoString(script, "=LuaBridgeUtil"));
        varnelo::Lua::LuaFacade::Clear();
        varnelo::Lua::LuaFacade::Init();
    }
    void Begin() {
        manager().InitData(true, -1);
        manager().CheckFirstFtue(true);
    }
    // The application quits and starts again: only what reached storage is left.
    void Restart() {
        eng.reset();
        FtueDataLoader::ResetForTests();
        FtueDataLoader::SetPlayerID(905);
        eng = std::make_unique<engine::Engine>();
        BX::ResourceManager::Instance()->SetLoader(&loader);
        BuildScene();
        eng->Step(0);
    }
    std::string Running() { return manager().CurrentSection ? manager().CurrentSection->Name : "-"; }
    int Step() { return manager().CurrentSection ? manager().CurrentSection->CurrentAction->ID : 0; }
    std::vector<std::string> ScriptCalls() {
        return lua->GetAs<std::vector<std::string>>("LuaBridgeUtil.tutorialCalls").value_or(std::vector<std::string>{});
    }
    std::string Saved(const char* key) { return tuttest::Prefs::GetString(std::string(key) + "905"); }
};

}  // namespace

TEST_F(IntroTutorialTest, ThePlayerTapsThroughTheIntroAndARestartCountsItComplete) {
    Begin();
    ASSERT_EQ(Running(), "Intro");
    EXPECT_EQ(Step(), 2) << "the panel's action finished during its entry";
    EXPECT_TRUE(panel->sceneObject()->activeSelf());
    EXPECT_TRUE(popup->sceneObject()->activeSelf());
    EXPECT_EQ(popup->m_TipText.Get()->text(), "Welcome to your shop!");
    eng->RunFrames(10, kFrame);
    EXPECT_EQ(Step(), 2) << "nothing moves without the OK press";

    Tap({540, 700});  // the popup's OK button
    ASSERT_EQ(Step(), 3);
    EXPECT_FALSE(popup->sceneObject()->activeSelf());
    EXPECT_EQ(slept, (std::vector<int>{500})) << "the hint held the thread between its placements";
    EXPECT_TRUE(MaskShown());
    EXPECT_TRUE(cell->sceneObject()->activeSelf());
    Tap({100, 1800});
    EXPECT_EQ(Step(), 3) << "a tap outside the hole does nothing";

    bool shopPressed = false;
    shopButton->GetComponent<ui::Button>()->onClick.AddListener([&] { shopPressed = true; });
    Tap({540, 600});  // inside the hole, over the shop button
    ASSERT_EQ(Step(), 4);
    EXPECT_TRUE(shopPressed) << "the click went through the hole to the button";
    EXPECT_FALSE(cell->sceneObject()->activeSelf()) << "the finish command hid the hint";
    EXPECT_FALSE(panel->sceneObject()->activeSelf());

    const float waitFrom = engine::Time::time();
    ASSERT_TRUE(eng->RunUntil([&] { return Running() != "Intro"; }, 100, kFrame));
    EXPECT_GE(engine::Time::time() - waitFrom, 0.5f);
    EXPECT_LT(engine::Time::time() - waitFrom, 0.5f + 3 * kFrame);

    std::vector<std::string> synced;
    for (const auto& c : ScriptCalls())
        if (c.starts_with("OnSyncFtueAction ")) synced.push_back(c.substr(17));
    EXPECT_EQ(synced, (std::vector<std::string>{"Intro_1", "Intro_2", "Intro_3", "Intro_4"}));
    EXPECT_EQ(ScriptCalls().front(), "OnFtuePanelShowed ");
    EXPECT_EQ(Saved(FtueManager::TOTAL_FTUE_SECTION_TAG),
              R"({"CurrentSectionName":"Intro","SectionTags":[{"SectionName":"Intro","IsFinish":true,"ActionTags":[)"
              R"({"ActionId":1,"Tag":3},{"ActionId":2,"Tag":3},{"ActionId":3,"Tag":3},{"ActionId":4,"Tag":2}]}]})");
    EXPECT_EQ(Saved(FtueManager::NOT_RECORDED_FTUE_SECTION_TAG), "1");
    EXPECT_EQ(Running(), "Shop") << "the next section of the demo follows";

    Restart();
    Begin();
    ASSERT_EQ(manager().CompletedSeqList.size(), 1u);
    EXPECT_EQ(manager().CompletedSeqList[0]->Name, "Intro");
    EXPECT_EQ(Running(), "Shop");
}
