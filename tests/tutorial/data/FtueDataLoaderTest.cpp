/*
 * Feeds small hand-written tables to the loader and checks the records, cached lists and log
 * messages that come out. The fixture clears the loader's caches and sets player 905 before each
 * test, so a test puts its tables in first and then makes the first read. That read parses the
 * table and logs its errors; later reads return the same objects without logging again. For this
 * reason a LogCapture is opened before the read whose messages matter.
 */
#include "tests/tutorial/TutorialFixture.h"
#include "tutorial/manager/FtueSection.h"

using namespace tuttest;

namespace {

class FtueDataLoaderTest : public TutorialWorld {};

// Looks an action up by its id, not its position, because skipped rows shift the positions. The
// pointer is borrowed from the list, and null means that no such row was kept.
const FtueAction* ById(const FtueActionList& list, int id) {
    for (const auto& a : list)
        if (a->ID == id) return a.get();
    return nullptr;
}

}  // namespace

// Every column rule of the section table, with the rows that break them.
TEST_F(FtueDataLoaderTest, SectionTableColumns) {
    // Eight data rows go in and four sections come out: Again is dropped as a repeat, and Bad,
    // Empty and Short are skipped.
    loader.Put(FtueDataLoader::kSectionTable,
               "#ID,Name,LevelLimit,SeqType,PreFtues,NextFtue\n"
               "1,Intro,3,0,,\n"
               "2,Shop,0,0,A:1;B,\n"    // a colon somewhere: split at ';', parts keep the colon
               "3,Chat,0,1,Intro;Shop,Shop\n"  // no colon: no prerequisites
               "3,Again,0,0,,\n"        // a repeated key: the later line is dropped
               "4,Bad,x,0,,\n"          // LevelLimit not a whole number: skipped
               "5,Empty,1,,,\n"         // SeqType empty: skipped
               "6,Short,1,0,\n"         // 5 columns: skipped
               "7,Last,0,2,A:;,Intro\n");
    engine::LogCapture cap;
    const auto& list = FtueDataLoader::FtueSectionList();
    // An assertion that stops the test, since the lines below index four entries.
    ASSERT_EQ(Names(list), (std::vector<std::string>{"Intro", "Shop", "Chat", "Last"}));
    EXPECT_EQ(list[0]->LevelLimit, 3);
    EXPECT_TRUE(list[0]->IsSeqFtue());
    EXPECT_FALSE(list[0]->PreFtues.has_value());
    EXPECT_EQ(list[1]->PreFtues, (std::vector<std::string>{"A:1", "B"}));
    EXPECT_FALSE(list[2]->PreFtues.has_value());
    EXPECT_FALSE(list[2]->IsSeqFtue());
    EXPECT_EQ(list[2]->NextFtue, "Shop");
    EXPECT_EQ(list[3]->PreFtues, (std::vector<std::string>{"A:", ""}));
    EXPECT_FALSE(list[3]->IsSeqFtue()) << "any SeqType but 0 is non-sequential";
    for (const auto& s : list) EXPECT_TRUE(s->State.NotStart());

    // The reported numbers match the rows' ids: Bad is the fifth data line but is reported as row
    // 4, its first cell.
    EXPECT_TRUE(cap.ContainsFragment("row 4 needs whole numbers"));
    EXPECT_TRUE(cap.ContainsFragment("row 5 needs whole numbers"));
    EXPECT_TRUE(cap.ContainsFragment("row 6 has 5 columns, at least 6 needed"));
    // A number that differs from the position is reported, yet the section stays in the list. Last
    // has id 7 but is the fourth one kept.
    EXPECT_TRUE(cap.Contains("[FtueDataLoader] Ftue/Data/ftue_sections.csv: section Last has number 7 at position 4"));
    EXPECT_FALSE(cap.ContainsFragment("Again"));
    EXPECT_TRUE(cap.Contains("[CSVConfig] Ftue/Data/Intro.csv not found")) << "a section without a table has no actions";
    EXPECT_TRUE(list[0]->ActionList.empty());
    // Compares addresses, so a second list with equal content would fail.
    EXPECT_EQ(&FtueDataLoader::FtueSectionList(), &list) << "built once";
}

// Every column rule of an action table, row by row.
TEST_F(FtueDataLoaderTest, ActionTableColumns) {
    // Cells count from 0: 3 is the finish trigger, 6 the record tag, 7 the tag action, 8 and 9 the
    // delays, 10 the trigger checked before the start, and 11 the optional jump. The Trigger
    // helper quotes its JSON so that the commas inside it do not split the cell.
    loader.Put("Ftue/Data/Intro.csv",
               std::string(kActionHeader) +
                   "1,ShowMask,p1," + Trigger("WaitForTime", "1.5") + ",HideMask,p2,3,1,0.5,0.25,\n" +  // 11 columns
                   "2,A,,,,,2,2,,," + Trigger("IsShopOpen", "7") + ",3\n" +                        // 12 columns
                   "3,B,,,,,x,word,fast,,,\n" +  // empty JSON cells; 12 columns with an empty jump
                   "4,C,,\"{\"\"Name\"\":\",,,0,,,,\"[1]\",\n" +  // JSON that does not read
                   "5,D,,,,,0,,,\n" +                              // 10 columns: skipped
                   "6,E,,,,,1,, -2.5 ,,,4\n");
    engine::LogCapture cap;
    const FtueActionList& list = FtueDataLoader::GetFtueActionData("Intro");
    // Six rows less row 5, which has 10 columns.
    ASSERT_EQ(list.size(), 5u);

    const FtueAction* a1 = ById(list, 1);
    EXPECT_EQ(a1->StartAction.Name, "ShowMask");
    EXPECT_EQ(a1->StartAction.Param, "p1");
    EXPECT_EQ(a1->NextActionTrigger->Name, "WaitForTime");
    EXPECT_EQ(a1->NextActionTrigger->Param, "1.5");
    EXPECT_EQ(a1->FinishAction.Name, "HideMask");
    EXPECT_EQ(a1->FinishAction.Param, "p2");
    EXPECT_EQ(a1->RecordTag, 3);
    // Cell 7 feeds two fields: its text is kept as it stands, and the mask flag is set only when
    // that text is 1. Rows 2 and 3 check the other side with "2" and "word".
    EXPECT_EQ(a1->OnTagAction, "1");
    EXPECT_TRUE(a1->IsMaskInvisible);
    EXPECT_EQ(a1->PreDelayTime, 0.5f);
    EXPECT_EQ(a1->PostDelayTime, 0.25f);
    EXPECT_FALSE(a1->PreActionTrigger.has_value());
    EXPECT_EQ(a1->JumpID, 0) << "11 columns: no jump column, whatever the header names";
    EXPECT_TRUE(a1->State.NotStart());
    EXPECT_TRUE(a1->FinishActionActionParams.empty());

    const FtueAction* a2 = ById(list, 2);
    EXPECT_FALSE(a2->IsMaskInvisible) << "2 is not 1";
    EXPECT_EQ(a2->NextActionTrigger->Name, "") << "an empty cell gives a trigger without name";
    ASSERT_TRUE(a2->PreActionTrigger.has_value());
    EXPECT_EQ(a2->PreActionTrigger->Name, "IsShopOpen");
    EXPECT_EQ(a2->PreActionTrigger->Param, "7");
    EXPECT_EQ(a2->JumpID, 3);

    const FtueAction* a3 = ById(list, 3);
    EXPECT_EQ(a3->RecordTag, 0) << "not an integer";
    EXPECT_EQ(a3->OnTagAction, "word");
    EXPECT_FALSE(a3->IsMaskInvisible);
    // The cell holds "fast", and text that is not a number reads as zero delay.
    EXPECT_EQ(a3->PreDelayTime, 0.0f);
    // The two triggers treat an empty cell differently: this one is still an object, with an empty
    // name, while PreActionTrigger has no value. Code using the first can read its name without a
    // null check.
    ASSERT_TRUE(a3->NextActionTrigger);
    EXPECT_FALSE(a3->PreActionTrigger.has_value());
    EXPECT_EQ(a3->JumpID, 0);

    const FtueAction* a4 = ById(list, 4);
    ASSERT_TRUE(a4->NextActionTrigger) << "never absent";
    EXPECT_EQ(a4->NextActionTrigger->Name, "");
    EXPECT_FALSE(a4->PreActionTrigger.has_value());
    EXPECT_TRUE(cap.ContainsFragment("row 4 column 3 is not a JSON object, read as empty"));
    // "[1]" is valid JSON but an array, so it is refused just like the broken text in column 3.
    // Columns in these messages count from 0.
    EXPECT_TRUE(cap.ContainsFragment("row 4 column 10 is not a JSON object, read as empty"));

    EXPECT_EQ(ById(list, 5), nullptr);
    EXPECT_TRUE(cap.Contains("[FtueDataLoader] Ftue/Data/Intro.csv: row 5 has 10 columns, at least 11 needed; skipped"));
    EXPECT_EQ(ById(list, 6)->PreDelayTime, -2.5f) << "cells are trimmed";
    EXPECT_EQ(ById(list, 6)->JumpID, 4);
}

// The cache hands out the same list (and the same action objects) every time, for a
// missing table too; a section's actions are the cached objects.
TEST_F(FtueDataLoaderTest, ActionListsAreCachedAndShared) {
    loader.Put(FtueDataLoader::kSectionTable, "1,Intro,0,0,,\n2,Ghost,0,0,,\n");
    // Neither table starts with a header line here, and the first row still counts as data.
    loader.Put("Ftue/Data/Intro.csv", ActionRow(1, "A", "T") + ActionRow(2, "B", "T"));
    const FtueActionList& first = FtueDataLoader::GetFtueActionData("Intro");
    EXPECT_EQ(&FtueDataLoader::GetFtueActionData("Intro"), &first);
    // Opened after Intro was read, so the single error counted below belongs to Ghost.
    engine::LogCapture cap;
    const FtueActionList& ghost = FtueDataLoader::GetFtueActionData("Ghost");
    EXPECT_TRUE(ghost.empty());
    EXPECT_EQ(&FtueDataLoader::GetFtueActionData("Ghost"), &ghost);
    EXPECT_EQ(cap.Errors().size(), 1u) << "a missing table is read (and reported) once";
    // Intro and Ghost: the empty list of a missing table takes a cache entry too, which is what
    // prevents a second read.
    EXPECT_EQ(FtueDataLoader::FtueActionData().size(), 2u);

    const auto& sections = FtueDataLoader::FtueSectionList();
    ASSERT_EQ(sections[0]->ActionList.size(), 2u);
    EXPECT_EQ(sections[0]->ActionList[1].get(), first[1].get());
    // State lives in the shared action object, so finishing it through the section shows in the
    // cached list as well. Copying actions into sections would break this.
    sections[0]->ActionList[0]->State.SetState(FtueActionState::FINISHED);
    EXPECT_TRUE(first[0]->State.IsFinished());
}

// A missing section table leaves an empty list and one logged message, so callers can loop over
// the result without a special case.
TEST_F(FtueDataLoaderTest, MissingSectionTableGivesNoSections) {
    engine::LogCapture cap;
    EXPECT_TRUE(FtueDataLoader::FtueSectionList().empty());
    EXPECT_TRUE(cap.Contains("[CSVConfig] Ftue/Data/ftue_sections.csv not found"));
}

TEST_F(FtueDataLoaderTest, Triggers) {
    // Four data rows leave two entries: the second build is a repeat, and lonely has no section
    // cell.
    loader.Put(FtueDataLoader::kTriggerTable, "#Key,Section\nlevel_2,Shop\nbuild,Chat\nbuild,Other\nlonely\n");
    engine::LogCapture cap;
    EXPECT_EQ(FtueDataLoader::GetTriggeredFtueName("level_2"), "Shop");
    EXPECT_EQ(FtueDataLoader::GetTriggeredFtueName("build"), "Chat") << "a repeated key keeps its first line";
    // An unknown key and a row without a section both give an empty name, so a caller cannot tell
    // them apart.
    EXPECT_EQ(FtueDataLoader::GetTriggeredFtueName("nothing"), "");
    EXPECT_EQ(FtueDataLoader::GetTriggeredFtueName("lonely"), "");
    EXPECT_EQ(FtueDataLoader::FtueTriggers().size(), 2u);
}

TEST_F(FtueDataLoaderTest, PlayerSavedKey) {
    engine::LogCapture cap;
    EXPECT_EQ(FtueDataLoader::PlayerID(), 905);
    EXPECT_EQ(FtueDataLoader::GetPlayerSavedKey(FtueManager::TOTAL_FTUE_SECTION_TAG), "Total_Ftue_Section_Tag905");
    EXPECT_EQ(FtueDataLoader::GetPlayerSavedKey(FtueManager::NOT_RECORDED_FTUE_SECTION_TAG),
              "Not_Recorded_Ftue_Section_Tag905");
    EXPECT_EQ(FtueDataLoader::GetPlayerSavedKey(FtueManager::TOTAL_FTUE_ACTION_TAG), "TOTAL_FTUE_ACTION_TAG905");
    // Confirms that nothing has been logged so far, so the two errors counted below come from the
    // two calls made without a player.
    EXPECT_TRUE(cap.Errors().empty());

    // With -1 there is no player: the key comes back without a suffix, and each call logs an
    // error.
    FtueDataLoader::SetPlayerID(-1);
    EXPECT_EQ(FtueDataLoader::GetPlayerSavedKey("Total_Ftue_Section_Tag"), "Total_Ftue_Section_Tag");
    EXPECT_EQ(FtueDataLoader::GetPlayerSavedKey("TOTAL_FTUE_ACTION_TAG"), "TOTAL_FTUE_ACTION_TAG");
    EXPECT_EQ(cap.Errors(), (std::vector<std::string>(2, "[StaticFunction] No player exist when get ftue key!")))
        << "logged on every call";
    // Zero counts as a real player id, so the suffix is added.
    FtueDataLoader::SetPlayerID(0);
    EXPECT_EQ(FtueDataLoader::GetPlayerSavedKey("K"), "K0");
}
