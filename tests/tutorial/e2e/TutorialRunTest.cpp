// A whole tutorial run by frames: two sequential sections, "Intro" (3 actions) and
// "Shop" (2), read from the table files beside this test, played through the recording
// helper (a tap finishes "WaitForTap", "WaitForTime" waits on the driven clock), with
// restarts that keep only what reached storage.
#include "tests/tutorial/TutorialFixture.h"

using namespace tuttest;

namespace {

constexpr float kFrame = 1.0f / 30;

const std::string kIntroDone =
    R"({"SectionName":"Intro","IsFinish":true,"ActionTags":[{"ActionId":1,"Tag":3},{"ActionId":2,"Tag":3},{"ActionId":3,"Tag":2}]})";

class TutorialRunTest : public TutorialWorld {
protected:
    int completions = 0;

    void SetUp() override {
        TutorialWorld::SetUp();
        loader.PutFolder(std::filesystem::path(BX_TEST_DATA_DIR) / "e2e/tables");
        Begin();
    }
    // What the scripts do at every start of the game.
    void Begin() {
        helper->ftueNetwork = network;
        helper->OnFtueComplete = [this] { ++completions; };
        manager().InitData(true, -1);
        manager().CheckFirstFtue(true);
    }
    std::string Running() { return manager().CurrentSection ? manager().CurrentSection->Name : "-"; }
    int Step() { return manager().CurrentSection ? manager().CurrentSection->CurrentAction->ID : 0; }
    // What the server link (the scripts) was told of finished actions.
    CallLog ScriptActions() {
        CallLog out;
        for (const auto& line : log)
            if (line.starts_with("net action ")) out.push_back(line.substr(11));
        return out;
    }
};

}  // namespace

TEST_F(TutorialRunTest, TwoSectionsRunByFramesAndResumeFromThePreferences) {
    // Intro: the panel's action finishes as it is armed; the popup waits for a tap.
    ASSERT_EQ(Running(), "Intro");
    EXPECT_EQ(Step(), 2);
    eng->RunFrames(10, kFrame);
    EXPECT_EQ(Step(), 2) << "nothing moves without the tap";
    EXPECT_EQ(Saved(FtueManager::TOTAL_FTUE_ACTION_TAG), "Intro#2");
    helper->Fire();
    ASSERT_EQ(Step(), 3);
    float tapped = engine::Time::time();
    ASSERT_TRUE(eng->RunUntil([&] { return Running() != "Intro"; }, 100, kFrame));
    EXPECT_GE(engine::Time::time() - tapped, 0.5f) << "the last action waits its 0.5 s";
    EXPECT_LT(engine::Time::time() - tapped, 0.5f + 3 * kFrame);

    EXPECT_EQ(ScriptActions(), (CallLog{"Intro_1", "Intro_2", "Intro_3"}));
    EXPECT_EQ(Saved(FtueManager::TOTAL_FTUE_SECTION_TAG),
              R"({"CurrentSectionName":"Intro","SectionTags":[)" + kIntroDone + "]}");
    EXPECT_EQ(Saved(FtueManager::NOT_RECORDED_FTUE_SECTION_TAG), "1");
    ASSERT_EQ(Running(), "Shop") << "the next section starts in the tick that completed Intro";
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(Saved(FtueManager::TOTAL_FTUE_ACTION_TAG), "Shop#1");
    EXPECT_EQ(completions, 0);

    // A fresh run on the same preferences: Intro is complete, Shop starts at its first action.
    Restart();
    Begin();
    EXPECT_EQ(Names(manager().CompletedSeqList), (std::vector<std::string>{"Intro"}));
    ASSERT_EQ(Running(), "Shop");
    EXPECT_EQ(Step(), 1);
    EXPECT_TRUE(manager().SequencedFtueList.empty());

    // Killed mid-section: the step written after the last flush is lost, the run resumes
    // at the step that reached storage (and plays that action again).
    helper->Fire();
    ASSERT_EQ(Step(), 2);
    Restart();
    Begin();
    ASSERT_EQ(Running(), "Shop");
    EXPECT_EQ(Step(), 1);

    // Quit cleanly (the host flushes): the run resumes at the recorded step.
    engine::LogCapture cap;
    helper->Fire();
    EXPECT_TRUE(cap.Contains("[FtueManger] Duplicate action tag for action id 1 section Shop"))
        << "the replayed action records its tag again";
    ASSERT_EQ(Step(), 2);
    EXPECT_EQ(Saved(FtueManager::TOTAL_FTUE_ACTION_TAG), "Shop#2");
    Prefs::Save();
    Restart();
    Begin();
    ASSERT_EQ(Running(), "Shop");
    EXPECT_EQ(Step(), 2);

    ASSERT_TRUE(eng->RunUntil([&] { return Running() == "-"; }, 100, kFrame));
    EXPECT_EQ(completions, 1);
    eng->RunFrames(30, kFrame);
    EXPECT_EQ(completions, 1) << "OnFtueComplete fires once";
    EXPECT_EQ(ScriptActions(), (CallLog{"Intro_1", "Intro_2", "Intro_3", "Shop_1", "Shop_1", "Shop_2"}));
    EXPECT_EQ(Saved(FtueManager::TOTAL_FTUE_SECTION_TAG),
              R"({"CurrentSectionName":"Shop","SectionTags":[)" + kIntroDone +
                  R"(,{"SectionName":"Shop","IsFinish":true,"ActionTags":[{"ActionId":1,"Tag":3},{"ActionId":2,"Tag":2}]}]})");
    EXPECT_EQ(FtueDataLoader::GetTriggeredFtueName("shop_unlocked"), "Shop");

    // Every section complete: a later start finds nothing to play.
    Restart();
    Begin();
    EXPECT_EQ(Running(), "-");
    EXPECT_EQ(completions, 2) << "InitData reports the finished tutorial, once";
}
