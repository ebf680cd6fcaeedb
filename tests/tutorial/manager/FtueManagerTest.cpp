/*
 * Runs the tutorial manager on CSV tables put into a fake loader and checks which section and
 * action runs, what is saved, and which calls reach a recording helper. A typical test writes its
 * tables, calls InitData to sort the sections into pending and completed sets, and starts one.
 * Fire then finishes the waiting action, and a fixed step completes a section that has ended. Take
 * hands over the recorded calls and empties the log, so each comparison covers only what happened
 * since the previous Take. Saved progress lives in Prefs, so it is seeded before the call that
 * reads it.
 */
#include "tests/tutorial/TutorialFixture.h"
#include "tutorial/data/FtueJson.h"

using namespace tuttest;

namespace {

constexpr float kFixed = 0.02f;  // one fixed step per frame

// Adds table writing, seeding of saved progress and short lookups to TutorialWorld, which supplies
// the loader, helper, engine and manager the tests share.
class FtueManagerTest : public TutorialWorld {
protected:
    // Section rows "id,name,0,seq,pre,next" and each section's action rows.
    void Tables(const std::string& sections, const std::map<std::string, std::string>& actions) {
        // The header is added here, so callers pass data rows only, each ending in a newline. In
        // "1,Intro,0,0,,\n" the section has id 1, SeqType 0 (sequential), and empty PreFtues and
        // NextFtue cells.
        loader.Put(FtueDataLoader::kSectionTable, "#ID,Name,LevelLimit,SeqType,PreFtues,NextFtue\n" + sections);
        // A section left out of the map gets no action file. Such a section can still start, but
        // it has no current action, as the Empty section in the destroy test shows.
        for (const auto& [name, rows] : actions) loader.Put("Ftue/Data/" + name + ".csv", kActionHeader + rows);
    }
    // Returns the object held by the loader's shared list, not a copy, so its State and Tag are
    // those the manager works on. An unknown name throws, so a misspelt one fails at the lookup.
    FtueSection& Section(const std::string& name) {
        for (const auto& s : FtueDataLoader::FtueSectionList())
            if (s->Name == name) return *s;
        throw std::runtime_error("no section " + name);
    }
    // Keeps the list's own order, so comparing with {1, 2} checks the order in which actions were
    // passed as well as which ones.
    std::vector<int> Finished(const FtueSection& s) {
        std::vector<int> ids;
        for (const auto& a : s.FinishedActionList) ids.push_back(a->ID);
        return ids;
    }
    // Replaces the whole saved collection with the given tags. Call it before InitData(true, ...),
    // since InitData(false, ...) does not read the record.
    void SaveCollection(const std::string& current, std::vector<std::shared_ptr<FtueSectionTag>> tags) {
        Prefs::SetString("Total_Ftue_Section_Tag905", Json::ToJson(FtueSectionTagCollection{current, std::move(tags)}));
    }
    // Each action tag is a pair of action id and tag value: {{2, 1}, {1, 3}} gives action 2 the
    // tag 1 and action 1 the tag 3.
    static std::shared_ptr<FtueSectionTag> Tag(std::string name, bool finished, std::vector<FtueActionTag> tags = {}) {
        auto t = std::make_shared<FtueSectionTag>();
        t->SectionName = std::move(name);
        t->IsFinish = finished;
        t->ActionTags = std::move(tags);
        return t;
    }
    // Gives "-" when no section runs, so a test can compare the result without checking for null
    // first.
    std::string Running() { return manager().CurrentSection ? manager().CurrentSection->Name : "-"; }
    // Gives 0 both when no section runs and when the running section has no current action; the
    // tables number their actions from 1, so 0 cannot be mistaken for one.
    int CurrentId() {
        auto& s = manager().CurrentSection;
        return s && s->CurrentAction ? s->CurrentAction->ID : 0;
    }
};

}  // namespace

// The calls one action makes into the helper, in order, and the step record after each
// entry; an action finished by its trigger as it is armed nests inside that entry.
TEST_F(FtueManagerTest, CallOrderPerAction) {
    // The fourth ActionRow value is the record tag. Action 1 has 3 and is saved as it finishes;
    // action 2 has none, which is why no "synctag" follows "sync Intro_2" below.
    Tables("1,Intro,0,0,,\n", {{"Intro", ActionRow(1, "ShowA", "Wait", 3) + ActionRow(2, "ShowB", "DirectFinish")}});
    // True makes InitData read the saved progress; -1 gives no count of completed sections, so
    // with nothing saved both sets of pending sections are filled from the whole table.
    manager().InitData(true, -1);
    EXPECT_TRUE(manager().StartNextFtue());
    EXPECT_EQ(Take(), (CallLog{"can start Intro", "skip? none", "prepare 1", "do ShowA", "arm Wait"}));
    EXPECT_EQ(Saved(FtueManager::TOTAL_FTUE_ACTION_TAG), "Intro#1");
    EXPECT_EQ(manager().CurrentActionName, "ShowA");
    EXPECT_EQ(manager().CurrentActionStartName(), "ShowA");

    // A single Fire carries the section to its end: it finishes action 1, which enters action 2,
    // whose DirectFinish trigger finishes it while it is being armed.
    helper->Fire();
    EXPECT_EQ(Take(), (CallLog{"do end1", "sync Intro_1", "synctag", "skip? none", "prepare 2", "do ShowB",
                               "arm DirectFinish", "do end2", "sync Intro_2"}));
    EXPECT_EQ(Saved(FtueManager::TOTAL_FTUE_ACTION_TAG), "Intro#2");
    EXPECT_EQ(manager().CurrentActionName, std::nullopt) << "absent after the last action";
    EXPECT_TRUE(manager().CurrentSection->State.IsFinished()) << "ended, still the running section";

    int completions = 0;
    // Hooked up after Fire has ended the section, so a completion raised too early would be missed
    // and leave the count at 0.
    helper->OnFtueComplete = [&] { ++completions; };
    eng->Step(kFixed);
    EXPECT_EQ(Take(), (CallLog{"synctag end"})) << "the fixed-step tick completes it";
    EXPECT_EQ(Running(), "-");
    EXPECT_EQ(Names(manager().CompletedSeqList), (std::vector<std::string>{"Intro"}));
    EXPECT_EQ(manager().CurrentSectionName, "Intro");
    EXPECT_EQ(completions, 1);
    // With nothing running or pending, further ticks must not raise the completion again.
    eng->RunFrames(5, kFixed);
    EXPECT_EQ(completions, 1);
}

TEST_F(FtueManagerTest, InitDataCases) {
    // SeqType 0 and 1 alternate, so the counts used below cut across both kinds of section.
    Tables("1,S1,0,0,,\n2,N2,0,1,,\n3,S3,0,0,,\n4,N4,0,1,,\n", {});
    manager().InitData(true, -1);
    EXPECT_EQ(manager().CurrentSectionName, "");
    EXPECT_EQ(Queue(), (std::vector<std::string>{"S1", "S3"}));
    EXPECT_EQ(Names(manager().NonSeqFtueList), (std::vector<std::string>{"N2", "N4"}));
    // A tag is attached to each section even when nothing is saved, so later code can read Tag
    // after InitData without testing it for null.
    for (const auto& s : FtueDataLoader::FtueSectionList()) {
        ASSERT_TRUE(s->Tag);
        EXPECT_EQ(s->Tag->SectionName, s->Name);
    }
    EXPECT_EQ(manager().TotalSectionTags.size(), 0u) << "new tags are attached, not collected";

    // The count follows table order across both kinds: 2 completes S1 and N2. The name then comes
    // from zero-based position 2, which is S3.
    manager().InitData(false, 2);
    EXPECT_EQ(Names(manager().CompletedSeqList), (std::vector<std::string>{"S1"}));
    EXPECT_EQ(Names(manager().CompletedNonSeqList), (std::vector<std::string>{"N2"}));
    EXPECT_EQ(Queue(), (std::vector<std::string>{"S3"}));
    EXPECT_EQ(manager().CurrentSectionName, "S3") << "the section at position 2";

    // A saved collection: its finished tags finish their sections, its name is restored.
    manager().ClearData();
    // Three tags with two distinct names leave two entries. N4 is finished and goes to the
    // completed set, while the unfinished S3 stays in the queue.
    SaveCollection("N4", {Tag("N4", true, {{1, 3}}), Tag("S3", false, {{1, 3}}), Tag("N4", true, {{2, 3}})});
    manager().InitData(true, -1);
    EXPECT_EQ(manager().CurrentSectionName, "N4");
    EXPECT_EQ(Names(manager().CompletedNonSeqList), (std::vector<std::string>{"N4"}));
    EXPECT_EQ(Queue(), (std::vector<std::string>{"S1", "S3"}));
    ASSERT_EQ(manager().TotalSectionTags.size(), 2u);
    EXPECT_EQ(Section("N4").Tag->ActionTags[0].ActionId, 2) << "a later tag of the same name replaces the earlier";
    EXPECT_EQ(Section("S3").Tag, manager().TotalSectionTags.Find("S3")) << "the same tag object";

    // Every section finished: OnFtueComplete, once, at the last one.
    manager().ClearData();
    // Removes the collection saved above; otherwise its finished N4 tag would add to what the
    // count alone completes.
    Prefs::DeleteAll();
    int completions = 0;
    helper->OnFtueComplete = [&] { ++completions; };
    // The table has four sections, so a count of 4 completes them all, and the callback is raised
    // inside InitData without a tick.
    manager().InitData(true, 4);
    EXPECT_EQ(completions, 1);
    manager().ClearData();
    // A count of 3 leaves N4 pending, so the total stays at 1.
    manager().InitData(true, 3);
    EXPECT_EQ(completions, 1);
}

// Out-of-range section counts and unreadable saved progress are logged and count as none.
TEST_F(FtueManagerTest, InitDataMendsBadInput) {
    Tables("1,S1,0,0,,\n2,S2,0,0,,\n", {});
    engine::LogCapture cap;
    manager().InitData(true, -5);
    EXPECT_TRUE(cap.Contains("[FtueManger] Section tag -5 is out of range; ignored"));
    EXPECT_EQ(Queue(), (std::vector<std::string>{"S1", "S2"}));

    // There are only two sections, so 7 completes both. No section sits at position 7 to supply a
    // name, which leaves it empty.
    manager().InitData(true, 7);
    EXPECT_EQ(Names(manager().CompletedSeqList), (std::vector<std::string>{"S1", "S2"})) << "past the end: all done";
    EXPECT_EQ(manager().CurrentSectionName, "");

    manager().ClearData();
    // The text breaks off inside the tag array, after a complete section name. The empty name
    // expected below shows that nothing is taken from a text that parses only in part.
    const std::string damaged = "{\"CurrentSectionName\":\"S2\",\"SectionTags\":[{";
    Prefs::SetString("Total_Ftue_Section_Tag905", damaged);
    manager().InitData(true, -1);
    EXPECT_TRUE(cap.ContainsFragment("[FtueManger] Saved ftue progress is not readable, counted as none"));
    EXPECT_EQ(manager().CurrentSectionName, "");
    EXPECT_EQ(Queue(), (std::vector<std::string>{"S1", "S2"}));
    EXPECT_EQ(Prefs::GetString("Total_Ftue_Section_Tag905"), damaged) << "the saved text is left as it was";
}

// InitData without reading the record keeps the running section running, and out of
// the pending sets.
TEST_F(FtueManagerTest, InitDataKeepsTheRunningSectionInOnePlace) {
    Tables("1,S1,0,0,,\n2,S2,0,0,,\n", {{"S1", ActionRow(1, "A", "Wait")}, {"S2", ActionRow(1, "B", "Wait")}});
    manager().InitData(true, -1);
    ASSERT_TRUE(manager().StartNextFtue());
    // S1 is running and not completed, so rebuilding the sets from the table alone would queue it
    // a second time.
    manager().InitData(false, -1);
    EXPECT_EQ(Running(), "S1");
    EXPECT_EQ(Queue(), (std::vector<std::string>{"S2"}));
}

TEST_F(FtueManagerTest, StartFtueRefusals) {
    Tables("1,S1,0,0,,\n2,N1,0,1,,\n3,N2,0,1,,\n",
           {{"S1", ActionRow(1, "A", "Wait")}, {"N1", ActionRow(1, "B", "DirectFinish")}, {"N2", ActionRow(1, "C", "Wait")}});
    // Each refusal that follows must leave the queue, the pending list and the running section as
    // they were, because the same sections are started later in the test.
    manager().InitData(true, -1);
    helper->refusedSections = {"S1"};
    EXPECT_FALSE(manager().StartNextFtue()) << "the helper refuses";
    EXPECT_EQ(Queue(), (std::vector<std::string>{"S1"})) << "queue unchanged";
    EXPECT_FALSE(manager().StartFtue(false, "Nope", false, false, false)) << "not pending";
    helper->refusedSections.clear();

    // A non-sequential section may start while the sequential queue still holds S1.
    ASSERT_TRUE(manager().StartFtue(false, "N2", false, false, false));
    // Drops the calls made by the successful start, so the empty log below speaks for the two
    // refused starts alone.
    Take();
    EXPECT_FALSE(manager().StartNextFtue()) << "a section runs";
    EXPECT_FALSE(manager().StartFtue(false, "N1", false, false, false));
    EXPECT_EQ(Take(), CallLog{}) << "nothing asked, nothing changed";
    EXPECT_EQ(Names(manager().NonSeqFtueList), (std::vector<std::string>{"N1"}));
    EXPECT_EQ(Running(), "N2");

    helper->Fire();
    // Fire only ends the section; the tick moves it to the completed list and frees the manager
    // for another start.
    eng->Step(kFixed);
    // S1 is still queued, yet the end of a non-sequential section does not start it. The end of a
    // sequential section does start the next in the queue, as the saving test below relies on.
    ASSERT_EQ(Running(), "-");
    // ignoreComplete makes a completed non-sequential section pending again.
    EXPECT_TRUE(manager().StartFtue(false, "N2", true, false, false));
    // The section leaves the completed list when it starts again, so it is not held as completed
    // and running at the same time.
    EXPECT_TRUE(manager().CompletedNonSeqList.empty());
    EXPECT_EQ(Running(), "N2");
    EXPECT_EQ(manager().CurrentSection->CurrentStep, 1) << "started afresh";
    helper->Fire();
    eng->Step(kFixed);

    // S1 was refused earlier but kept its place, so it starts now that refusedSections is empty.
    ASSERT_TRUE(manager().StartNextFtue());
    helper->Fire();
    eng->Step(kFixed);
    // N1 is still pending here, but StartNextFtue draws on the sequential queue alone.
    EXPECT_FALSE(manager().StartNextFtue()) << "the queue is empty";

    // Without a helper no section starts (each start asks it): logged and refused.
    manager().SetFtueHelper(nullptr);
    engine::LogCapture cap;
    EXPECT_FALSE(manager().StartFtue(false, "N1", false, false, false));
    EXPECT_TRUE(cap.Contains("[FtueManger] No ftue helper, section N1 not started"));
    EXPECT_EQ(Names(manager().NonSeqFtueList), (std::vector<std::string>{"N1"}));
}

// Prerequisites: the cell is split only because it holds a colon; either name suffices.
TEST_F(FtueManagerTest, PreFtuesNeedOneCompletedSection) {
    Tables("1,Tut:1,0,1,,\n2,Tut:2,0,1,,\n3,Shop,0,1,Tut:1;Tut:2,\n",
           {{"Tut:1", ActionRow(1, "A", "Wait")}, {"Tut:2", ActionRow(1, "B", "Wait")}, {"Shop", ActionRow(1, "C", "Wait")}});
    manager().InitData(true, -1);
    // A refusal for unmet prerequisites keeps Shop pending, which is what lets the last start in
    // this test succeed.
    EXPECT_FALSE(manager().StartFtue(false, "Shop", false, false, false));
    EXPECT_FALSE(helper->FtueIsComplete("Tut:2", manager()));
    ASSERT_TRUE(manager().StartFtue(false, "Tut:2", false, false, false));
    EXPECT_FALSE(manager().StartFtue(false, "Shop", false, false, false)) << "still running, not complete";
    helper->Fire();
    eng->Step(kFixed);
    EXPECT_TRUE(helper->FtueIsComplete("Tut:2", manager()));
    EXPECT_EQ(manager().FindCompletedFtue("Tut:2", FtueSequenceType::NON_SEQUENCE)->Name, "Tut:2");
    // The sequence type selects which completed list is searched. Tut:2 is non-sequential, so a
    // search among the sequential sections finds nothing even though it is complete.
    EXPECT_EQ(manager().FindCompletedFtue("Tut:2", FtueSequenceType::IS_SEQUENCE), nullptr);
    // Tut:1 has never run; completing Tut:2 is enough on its own.
    EXPECT_TRUE(manager().StartFtue(false, "Shop", false, false, false));
}

// A non-sequential section hands over to its NextFtue in the tick that completes it.
TEST_F(FtueManagerTest, NonSequentialChainMovesOneLinkPerTick) {
    Tables("1,A,0,1,,B\n2,B,0,1,,C\n3,C,0,1,,Gone\n",
           {{"A", ActionRow(1, "a", "Wait")}, {"B", ActionRow(1, "b", "DirectFinish")}, {"C", ActionRow(1, "c", "DirectFinish")}});
    manager().InitData(true, -1);
    ASSERT_TRUE(manager().StartFtue(false, "A", false, false, false));
    helper->Fire();
    EXPECT_EQ(Running(), "A") << "ended; its end is handled by the next tick";
    eng->Step(kFixed);
    EXPECT_EQ(Names(manager().CompletedNonSeqList), (std::vector<std::string>{"A"}));
    EXPECT_EQ(Running(), "B") << "started in the tick that completed A";
    EXPECT_TRUE(manager().CurrentSection->State.IsFinished()) << "B's action finished as it was armed";
    EXPECT_EQ(manager().CurrentSectionName, "B");
    // B and C finish as soon as they are armed, but each end still waits for its own tick: the
    // first tick completes A and starts B, the second completes B and starts C, and the third
    // completes C.
    eng->Step(kFixed);
    EXPECT_EQ(Running(), "C");
    eng->Step(kFixed);
    EXPECT_EQ(Running(), "-") << "a NextFtue that is not pending starts nothing";
    EXPECT_EQ(Names(manager().CompletedNonSeqList), (std::vector<std::string>{"A", "B", "C"}));
}

// Saved SKIP_TAG actions are passed over without asking the helper.
TEST_F(FtueManagerTest, SavedSkipTags) {
    Tables("1,Intro,0,0,,\n", {{"Intro", ActionRow(1, "A", "Wait") + ActionRow(2, "B", "Wait") + ActionRow(3, "C", "Wait")}});
    // Tag 1 marks an action as skipped and 3 does not, so action 1 is still entered. Action 2 is
    // listed first, which shows that tags are matched by action id and not by position.
    SaveCollection("Intro", {Tag("Intro", false, {{2, 1}, {1, 3}})});
    manager().InitData(true, -1);
    ASSERT_TRUE(manager().StartNextFtue());
    EXPECT_EQ(CurrentId(), 1);
    Take();
    helper->Fire();
    EXPECT_EQ(Take(), (CallLog{"do end1", "sync Intro_1", "skip? none", "prepare 3", "do C", "arm Wait"}))
        << "action 2 is passed over: not asked, not entered; action 3 has no saved tag, so the helper is asked";
    auto& s = *manager().CurrentSection;
    // A skipped action is added to the finished list like one that ran, although neither its start
    // nor its finish command is issued.
    EXPECT_EQ(Finished(s), (std::vector<int>{1, 2}));
    EXPECT_EQ(Saved(FtueManager::TOTAL_FTUE_ACTION_TAG), "Intro#3");

    // SKIP_TAG on the last action ends the section right after the one before.
    manager().ClearData();
    SaveCollection("Intro", {Tag("Intro", false, {{3, 1}})});
    manager().InitData(true, -1);
    ASSERT_TRUE(manager().StartNextFtue());
    // The first Fire moves from action 1 to action 2. The second finishes action 2, passes over
    // action 3 and so ends the section.
    helper->Fire();
    helper->Fire();
    EXPECT_TRUE(manager().CurrentSection->State.IsFinished());
    EXPECT_EQ(Finished(*manager().CurrentSection), (std::vector<int>{1, 2, 3}));

}

// Without saved tags the helper decides by the PreActionTrigger.
TEST_F(FtueManagerTest, HelperSkipsByThePreActionTrigger) {
    Tables("1,Intro,0,0,,\n",
           {{"Intro", ActionRow(1, "A", "Wait", 0, 0, "HasShop") + ActionRow(2, "B", "Wait", 0, 0, "Other")}});
    // The names are compared with each action's PreActionTrigger. HasShop passes over action 1
    // before it is prepared, while Other is not listed, so action 2 is entered.
    helper->skipNames = {"HasShop"};
    manager().InitData(true, -1);
    ASSERT_TRUE(manager().StartNextFtue());
    EXPECT_EQ(Take(), (CallLog{"can start Intro", "skip? HasShop", "skip? Other", "prepare 2", "do B", "arm Wait"}));
    // Action 1 counts as finished without having started, and the step record goes straight to
    // action 2.
    EXPECT_EQ(Finished(*manager().CurrentSection), (std::vector<int>{1}));
    EXPECT_EQ(Saved(FtueManager::TOTAL_FTUE_ACTION_TAG), "Intro#2");
}

TEST_F(FtueManagerTest, JumpIds) {
    // The fifth ActionRow value is the jump id, and 0 means no jump. In Self, action 2 carries the
    // record tag 3 and jumps to 2, that is, to itself.
    Tables("1,Self,0,1,,\n2,Back,0,1,,\n3,Loop,0,1,,\n4,Bad,0,1,,\n",
           {{"Self", ActionRow(1, "A", "Wait") + ActionRow(2, "B", "Wait", 3, 2) + ActionRow(3, "C", "Wait")},
            {"Back", ActionRow(1, "A", "Wait") + ActionRow(2, "B", "Wait") + ActionRow(3, "C", "Wait", 0, 1)},
            {"Loop", ActionRow(1, "A", "Wait") + ActionRow(2, "B", "Wait", 0, 1)},
            {"Bad", ActionRow(1, "A", "Wait", 0, 9) + ActionRow(2, "B", "Wait", 0, -1)}});
    manager().InitData(true, -1);

    // A jump to itself enters the action again each time it finishes; its record is kept once.
    ASSERT_TRUE(manager().StartFtue(false, "Self", false, false, false));
    helper->Fire();
    engine::LogCapture cap;
    for (int i = 0; i < 3; ++i) {
        helper->Fire();
        EXPECT_EQ(CurrentId(), 2);
        // The state must be reset on re-entry; an action still marked as finished would arm no
        // trigger, as the Back case below shows, and the next Fire could not finish it.
        EXPECT_TRUE(manager().CurrentSection->CurrentAction->State.NotStart());
    }
    EXPECT_EQ(Saved(FtueManager::TOTAL_FTUE_ACTION_TAG), "Self#2");
    // Action 2 finishes three times. The first finish stores its tag, and the other two find it
    // there and each log an error, so two errors go with one stored tag.
    EXPECT_EQ(cap.Errors(), (std::vector<std::string>(2, "[FtueManger] Duplicate action tag for action id 2 section Self")));
    EXPECT_EQ(Section("Self").Tag->ActionTags.size(), 1u);
    manager().ClearData();
    manager().InitData(true, -1);

    // A jump to an earlier, finished action enters it; the next tick passes it again
    // (finish command and record again), up to the first action that waits.
    ASSERT_TRUE(manager().StartFtue(false, "Back", false, false, false));
    helper->Fire();
    helper->Fire();
    Take();
    helper->Fire();
    EXPECT_EQ(Take(), (CallLog{"do end3", "sync Back_3", "skip? none", "prepare 1", "do A"}))
        << "finished already: no trigger armed";
    EXPECT_EQ(CurrentId(), 1);
    eng->Step(kFixed);
    EXPECT_EQ(Take(), (CallLog{"do end1", "sync Back_1", "skip? none", "prepare 2", "do B"}));
    eng->Step(kFixed);
    // Action 3 had finished when it made the jump, yet its trigger is armed again here. That stops
    // the ticks from running round the loop until it fires.
    EXPECT_EQ(Take(), (CallLog{"do end2", "sync Back_2", "skip? none", "prepare 3", "do C", "arm Wait"}));
    EXPECT_TRUE(manager().CurrentSection->State.IsInProgress());

    // The last action with a jump does not end the section.
    manager().ClearData();
    manager().InitData(true, -1);
    ASSERT_TRUE(manager().StartFtue(false, "Loop", false, false, false));
    helper->Fire();
    helper->Fire();
    EXPECT_EQ(CurrentId(), 1);
    EXPECT_TRUE(manager().CurrentSection->State.IsInProgress());

    // A jump naming no action is logged and ignored: on to the next, or the end.
    manager().ClearData();
    manager().InitData(true, -1);
    ASSERT_TRUE(manager().StartFtue(false, "Bad", false, false, false));
    // Drops the duplicate tag errors logged for Self, so the list below holds only the two
    // rejected jumps.
    cap.Clear();
    helper->Fire();
    EXPECT_EQ(CurrentId(), 2);
    // Action 2 is the last one and its jump of -1 is ignored, so the section ends as it would with
    // no jump.
    helper->Fire();
    EXPECT_TRUE(manager().CurrentSection->State.IsFinished());
    EXPECT_EQ(cap.Errors(), (std::vector<std::string>{
                                "[FtueManger] Jump id 9 of action 1 section Bad names no action; ignored",
                                "[FtueManger] Jump id -1 of action 2 section Bad names no action; ignored"}));
}

// An action that finishes inside its own start command arms no trigger for itself:
// the next action's trigger stays the armed one.
TEST_F(FtueManagerTest, ActionFinishedInItsStartArmsNoStaleTrigger) {
    Tables("1,Intro,0,0,,\n", {{"Intro", ActionRow(1, "FinishSelf", "Stale") + ActionRow(2, "B", "Fresh")}});
    manager().InitData(true, -1);
    ASSERT_TRUE(manager().StartNextFtue());
    // Action 1 finishes during "do FinishSelf", so action 2 is entered and arms Fresh before
    // action 1's own entry returns. Arming Stale at that point would replace Fresh, and action 2
    // would be left without its trigger.
    EXPECT_EQ(Take(), (CallLog{"can start Intro", "skip? none", "prepare 1", "do FinishSelf", "do end1", "sync Intro_1",
                               "skip? none", "prepare 2", "do B", "arm Fresh"}));
    EXPECT_EQ(helper->armed->Name, "Fresh");
    EXPECT_EQ(CurrentId(), 2);
    // Action 1's entry returns last but must not write its own step over the later one; a restart
    // would then resume at the wrong action.
    EXPECT_EQ(Saved(FtueManager::TOTAL_FTUE_ACTION_TAG), "Intro#2") << "the record holds the latest step";
}

TEST_F(FtueManagerTest, SavingFlagsAndFlushing) {
    // The record tag decides when progress is stored: 3 saves as soon as the action finishes, 2
    // saves at the end of the section, and 0 leaves no tag behind.
    Tables("1,Intro,0,0,,\n2,Quiet,0,0,,\n3,Shop,0,0,,\n",
           {{"Intro", ActionRow(1, "A", "Wait", 3) + ActionRow(2, "B", "Wait", 2)},
            {"Quiet", ActionRow(1, "C", "Wait")},
            {"Shop", ActionRow(1, "D", "Wait", 3)}});
    helper->ftueNetwork = network;
    manager().InitData(true, -1);
    ASSERT_TRUE(manager().StartNextFtue());
    // Taken after the start, so the difference checked below counts only the flushes caused by
    // finishing action 1.
    size_t saves = Prefs::SaveCount();
    Take();
    helper->Fire();
    const std::string afterOne =
        R"({"CurrentSectionName":"Intro","SectionTags":[{"SectionName":"Intro","IsFinish":false,"ActionTags":[{"ActionId":1,"Tag":3}]}]})";
    EXPECT_EQ(Take(), (CallLog{"do end1", "sync Intro_1", "net action Intro_1", "synctag", "net tag " + afterOne,
                               "skip? none", "prepare 2", "do B", "arm Wait"}));
    EXPECT_EQ(Saved(FtueManager::TOTAL_FTUE_SECTION_TAG), afterOne);
    // This is the flag CheckFtueSectionTagSync reads when deciding whether to send the local copy
    // to the server again.
    EXPECT_EQ(Saved(FtueManager::NOT_RECORDED_FTUE_SECTION_TAG), "1");
    EXPECT_EQ(Prefs::SaveCount(), saves + 2) << "the collection and the flag are each flushed";
    EXPECT_EQ(Saved(FtueManager::TOTAL_FTUE_ACTION_TAG), "Intro#2");

    helper->Fire();  // END_SECTION_TAG: the section's end persists
    eng->Step(kFixed);
    // Nothing here calls StartNextFtue: the tick that completes a sequential section also starts
    // the next one in the queue.
    ASSERT_EQ(Running(), "Quiet");
    helper->Fire();  // RecordTag 0 everywhere: no trace
    eng->Step(kFixed);
    ASSERT_EQ(Running(), "Shop");
    EXPECT_FALSE(manager().TotalSectionTags.Find("Quiet"));
    Take();
    helper->Fire();
    // Quiet is missing because its action has record tag 0. Intro's second action, with tag 2,
    // appears along with IsFinish true, since both were stored at the end of that section.
    const std::string both =
        R"({"CurrentSectionName":"Shop","SectionTags":[{"SectionName":"Intro","IsFinish":true,"ActionTags":[{"ActionId":1,"Tag":3},{"ActionId":2,"Tag":2}]},)"
        R"({"SectionName":"Shop","IsFinish":false,"ActionTags":[{"ActionId":1,"Tag":3}]}]})";
    EXPECT_EQ(Saved(FtueManager::TOTAL_FTUE_SECTION_TAG), both) << "every section saved so far, named by the last";
    // Shop's action does not have the end tag 2, yet its end is stored and sent, because no
    // sequential section comes after it.
    eng->Step(kFixed);
    const std::string ended =
        R"({"CurrentSectionName":"Shop","SectionTags":[{"SectionName":"Intro","IsFinish":true,"ActionTags":[{"ActionId":1,"Tag":3},{"ActionId":2,"Tag":2}]},)"
        R"({"SectionName":"Shop","IsFinish":true,"ActionTags":[{"ActionId":1,"Tag":3}]}]})";
    EXPECT_EQ(Take().back(), "net tag end " + ended) << "the end of the last sequential section";

    // The step record is not flushed by itself: a restart before the next flush sees the old one.
    Prefs::SetString("TOTAL_FTUE_ACTION_TAG905", "Shop#7");
    Restart();
    EXPECT_EQ(Saved(FtueManager::TOTAL_FTUE_ACTION_TAG), "Shop#1");
}

// The reconciliation with the server's copy: which copy wins, and what the flag does.
TEST_F(FtueManagerTest, ReconciliationWithTheServerCopy) {
    // Builds a collection with the given number of section tags, since the number of tags is what
    // decides between the two copies.
    auto collection = [](int tags) {
        FtueSectionTagCollection c{"S", {}};
        for (int i = 0; i < tags; ++i) c.SectionTags.push_back(Tag("S" + std::to_string(i), true, {{1, 2}}));
        return Json::ToJson(c);
    };
    // An empty server text means there is no server copy. With the flag set, a local copy with at
    // least as many tags is sent again and kept: 3 against 2, or 2 against 2. A local copy that is
    // empty, unreadable or shorter is replaced by the server's, and the flag is cleared. A longer
    // local copy without the flag causes no action.
    struct Case {
        const char* why;
        std::string local, flag, server;
        std::string localAfter, flagAfter;
        bool sentLocal;
    } cases[] = {
        {"empty local copy: the server's wins", "", "", collection(2), collection(2), "", false},
        {"the server's wins and clears the flag", "", "1", collection(2), collection(2), "", false},
        {"more local tags, flag set: resent, kept", collection(3), "1", collection(2), collection(3), "1", true},
        {"more local tags, no flag: nothing", collection(3), "", collection(2), collection(3), "", false},
        {"fewer local tags: the server's wins", collection(1), "1", collection(2), collection(2), "", false},
        {"as many tags, flag set: resent", collection(2), "1", collection(2), collection(2), "1", true},
        {"unreadable local copy: the server's wins", "{\"Sec", "1", collection(1), collection(1), "", false},
        {"no server copy, flag set: resent", collection(1), "1", "", collection(1), "1", true},
        {"unreadable server copy counts as none", collection(1), "1", "{{", collection(1), "1", true},
        {"nothing anywhere, flag set: the flag is cleared", "", "1", "", "", "", false},
        {"nothing anywhere", "", "", "", "", "", false},
    };
    helper->ftueNetwork = network;
    for (const auto& c : cases) {
        // Both keys are rewritten for each case, so nothing a previous case stored affects the
        // next.
        Prefs::SetString("Total_Ftue_Section_Tag905", c.local);
        Prefs::SetString("Not_Recorded_Ftue_Section_Tag905", c.flag);
        size_t saves = Prefs::SaveCount();
        Take();
        helper->CheckFtueSectionTagSync(c.server);
        EXPECT_EQ(Saved(FtueManager::TOTAL_FTUE_SECTION_TAG), c.localAfter) << c.why;
        EXPECT_EQ(Saved(FtueManager::NOT_RECORDED_FTUE_SECTION_TAG), c.flagAfter) << c.why;
        CallLog sent = Take();
        // The local text is sent exactly as it was stored, through the same call that reports the
        // end of the last section.
        EXPECT_EQ(sent, c.sentLocal ? CallLog{"net tag end " + c.local} : CallLog{}) << c.why;
        // Any change costs one flush, even when the collection and the flag both change, as in the
        // second case. When neither changes, nothing is flushed, even if the local copy was sent.
        bool stored = c.localAfter != c.local || c.flagAfter != c.flag;
        EXPECT_EQ(Prefs::SaveCount(), saves + (stored ? 1 : 0)) << c.why;
    }
}

TEST_F(FtueManagerTest, JumpToSelectedSection) {
    Tables("1,S1,0,0,,\n2,S2,0,0,,\n3,S3,0,0,,\n4,S4,0,0,,\n5,N1,0,1,,\n6,N2,0,1,,\n7,N3,0,1,,\n",
           {{"S1", ActionRow(1, "a", "Wait", 3) + ActionRow(2, "b", "Wait")},
            {"S3", ActionRow(1, "c", "Wait") + ActionRow(2, "d", "Wait")},
            {"N1", ActionRow(1, "e", "Wait")},
            {"N3", ActionRow(1, "f", "Wait")}});
    manager().InitData(true, -1);
    EXPECT_FALSE(manager().JumpToSelectedSection("S3", true)) << "nothing runs";
    EXPECT_EQ(Queue(), (std::vector<std::string>{"S1", "S2", "S3", "S4"})) << "no queue drained";

    ASSERT_TRUE(manager().StartNextFtue());
    // Finishes the action with tag 3, so S1 has saved progress and is waiting on its second action
    // when the jumps are tried.
    helper->Fire();
    EXPECT_FALSE(manager().JumpToSelectedSection("", true));
    EXPECT_FALSE(manager().JumpToSelectedSection("N3", true)) << "not of the running section's kind";
    EXPECT_FALSE(manager().JumpToSelectedSection("Nope", true));
    EXPECT_EQ(Running(), "S1");
    EXPECT_EQ(Queue(), (std::vector<std::string>{"S2", "S3", "S4"}));
    // The three refused jumps must not mark the running section as finished; only a jump that goes
    // ahead does.
    EXPECT_FALSE(Section("S1").Tag->IsFinish);

    // Sequential: the sections dequeued before the target leave without being completed.
    Take();
    // S2 is taken off the queue on the way to S3 and ends up neither queued nor completed. S1, the
    // section being left, is listed as completed and its tag marked finished, although its second
    // action never finished.
    EXPECT_TRUE(manager().JumpToSelectedSection("S3", true));
    EXPECT_EQ(Running(), "S3");
    EXPECT_EQ(manager().CurrentSectionName, "S3");
    EXPECT_EQ(Names(manager().CompletedSeqList), (std::vector<std::string>{"S1"}));
    EXPECT_TRUE(Section("S1").State.IsInProgress()) << "state kept";
    EXPECT_TRUE(Section("S1").Tag->IsFinish);
    EXPECT_EQ(Queue(), (std::vector<std::string>{"S4"}));
    // Neither "can start" nor "skip?" appears: a jump enters its target without asking the helper
    // for permission.
    EXPECT_EQ(Take(), (CallLog{"synctag", "prepare 1", "do c", "arm Wait"})) << "saved, then S3 entered at step 1";
    EXPECT_TRUE(Saved(FtueManager::TOTAL_FTUE_SECTION_TAG).find("\"IsFinish\":true") != std::string::npos);

    // The running section's own name: restarted jump, which does nothing more.
    EXPECT_TRUE(manager().JumpToSelectedSection("S3", false));
    // The call still returns true, so the result alone does not tell a caller that a section was
    // entered.
    EXPECT_EQ(Take(), CallLog{});

    // A jump enters the target at the step recorded for it.
    manager().ClearData();
    manager().InitData(true, -1);
    Prefs::SetString("TOTAL_FTUE_ACTION_TAG905", "N3#1");
    ASSERT_TRUE(manager().StartFtue(false, "N1", false, false, false));
    Take();
    EXPECT_TRUE(manager().JumpToSelectedSection("N3", false));
    EXPECT_EQ(Running(), "N3");
    EXPECT_EQ(Names(manager().CompletedNonSeqList), (std::vector<std::string>{"N1"}));
    // Only the target leaves the pending list. N2 comes before N3 in the table but stays, unlike
    // S2 in the sequential jump above.
    EXPECT_EQ(Names(manager().NonSeqFtueList), (std::vector<std::string>{"N2"}));
    EXPECT_EQ(Take(), (CallLog{"prepare 1", "do f", "arm Wait"})) << "not saved: nothing asked of the helper";
}

// Resuming: the step record of the section being started picks its action.
TEST_F(FtueManagerTest, ResumeFromTheStepRecord) {
    Tables("1,Intro,0,0,,\n", {{"Intro", ActionRow(1, "A", "Wait") + ActionRow(2, "B", "Wait") + ActionRow(3, "C", "Wait")}});
    // An entered value of 0 means that the section ended without stopping at an action; finished
    // lists the actions passed over on the way. Resuming at step 2 leaves that list empty, so
    // earlier actions are not counted as finished.
    struct Case {
        const char* why;
        std::string record;
        std::vector<FtueActionTag> tags;
        int entered;
        std::vector<int> finished;
        bool known = true;  // a saved collection names the section
    } cases[] = {
        {"the recorded step", "Intro#2", {}, 2, {}},
        {"a new player never resumes a step", "Intro#2", {}, 1, {}, false},
        {"another section's record: the first action", "Shop#3", {}, 1, {}},
        {"no record", "", {}, 1, {}},
        {"a step that names no action: on to the next", "Intro#7", {}, 1, {}},
        {"a damaged step (0): on to the next", "Intro#x", {}, 1, {}},
        {"a resumed action saved as skipped: passed over", "Intro#2", {{2, 1}}, 3, {2}},
        {"the last one skipped: the section ends", "Intro#3", {{3, 1}}, 0, {3}},
    };
    for (const auto& c : cases) {
        // Both the manager's sets and the saved values are cleared, and the new ones are written
        // before InitData reads them, so no case sees another's progress.
        manager().ClearData();
        Prefs::DeleteAll();
        if (c.known) SaveCollection("Intro", {Tag("Intro", false, c.tags)});
        Prefs::SetString("TOTAL_FTUE_ACTION_TAG905", c.record);
        manager().InitData(true, -1);
        // Starts the pending section, which is where the step record is used to choose the action.
        manager().CheckFirstFtue(true);
        ASSERT_EQ(Running(), "Intro") << c.why;
        auto& s = *manager().CurrentSection;
        // When the section should have ended, the current action is left unchecked, since it may
        // still point to the last one.
        EXPECT_EQ(c.entered ? CurrentId() : 0, c.entered) << c.why;
        EXPECT_EQ(s.State.IsFinished(), c.entered == 0) << c.why;
        EXPECT_EQ(Finished(s), c.finished) << c.why;
    }
}

TEST_F(FtueManagerTest, StepRecordDecoding) {
    Tables("1,Intro,0,0,,\n", {});
    manager().InitData(true, -1);
    // The record is a section name and a step joined by '#'. A record without exactly two parts,
    // or with another name, gives step 1. A matching name with a step that is not a number gives
    // 0, and spaces around the number are accepted.
    struct Case {
        std::string record, current;
        int step;
    } cases[] = {{"", "Intro", 1},           {"Intro", "Intro", 1},      {"Intro#4", "Intro", 4},
                 {"Intro#4", "Shop", 1},     {"Intro#x", "Intro", 0},    {"Intro#4#5", "Intro", 1},
                 {"#4", "", 4},              {"Intro#", "Intro", 0},     {"Intro# 4 ", "Intro", 4}};
    for (const auto& c : cases) {
        Prefs::SetString("TOTAL_FTUE_ACTION_TAG905", c.record);
        // The name in the record is compared with the manager's CurrentSectionName, not with the
        // section being asked. Hence Intro gets 1 from "Intro#4" while the current name is Shop,
        // and 4 from "#4" when that name is empty.
        manager().CurrentSectionName = c.current;
        EXPECT_EQ(Section("Intro").GetLocalActionID(), c.step) << c.record << " / " << c.current;
    }
}

TEST_F(FtueManagerTest, DestroyDuringASectionRaisesTheHandler) {
    Tables("1,Empty,0,0,,\n2,Intro,0,0,,\n", {{"Intro", ActionRow(1, "A", "Wait")}});
    manager().InitData(true, -1);
    ASSERT_TRUE(manager().StartNextFtue());
    ASSERT_EQ(Running(), "Empty");
    ASSERT_EQ(manager().CurrentSection->CurrentAction, nullptr);
    std::vector<std::string> raised;
    // Kept in a variable because the same handler object is added to three manager instances in
    // turn and later passed to the remove call.
    auto handler = FtueManager::DestroyHandler([&](const std::string& s, const std::string& a) {
        raised.push_back(s + " " + a);
    });
    manager().AddOnDestroyHandler(handler);
    engine::LogCapture cap;
    FtueManager::DestroyInstance();
    // Empty has no actions, so there is no action id to report and the handler gets "Unknown" in
    // its place.
    EXPECT_EQ(raised, (std::vector<std::string>{"Empty Unknown"}));
    EXPECT_EQ(cap.Count(), 0u) << "no log line at destruction";

    // Instance creates a new manager after the old one is destroyed, and it has neither the helper
    // nor the handler, so both are given to it again.
    FtueManager::Instance()->SetFtueHelper(helper);
    // A count of 1 completes Empty, so the next start reaches Intro, which has an action whose id
    // can be reported.
    manager().InitData(true, 1);
    ASSERT_TRUE(manager().StartNextFtue());
    manager().AddOnDestroyHandler(handler);
    FtueManager::DestroyInstance();
    EXPECT_EQ(raised.back(), "Intro 1");

    FtueManager::Instance()->SetFtueHelper(helper);
    manager().AddOnDestroyHandler(handler);
    manager().RemoveOnDestroyHandler(handler);
    FtueManager::DestroyInstance();
    EXPECT_EQ(raised.size(), 2u) << "no section runs, and the handler was removed";
}

// The base helper's panel operations.
TEST_F(FtueManagerTest, PanelOperationsOfTheBaseHelper) {
    Tables("1,Intro,0,0,,\n", {{"Intro", ActionRow(1, "A", "Wait")}});
    manager().InitData(true, -1);
    // The mask is switched off before each call that should show it, so the active checks prove
    // that the call itself switched it on.
    mask->sceneObject()->SetActive(false);
    helper->ShowFtuePanelIfNeeded(true);
    helper->HideFtuePanelIfNeeded();
    EXPECT_EQ(Take(), (CallLog{"panel show", "mask hole - - through 0.95", "mask visible 1", "panel hide"}));

    engine::RectTransform* target = engine::SceneObject::Create("Target")->AddComponent<engine::RectTransform>();
    engine::RectTransform* hint = engine::SceneObject::Create("Hint")->AddComponent<engine::RectTransform>();
    // The fifth argument selects the kind of mask: 0 cuts a hole, 2 draws one without a hollow,
    // and 1 makes no mask call at all, which is why three calls leave two entries in the log.
    helper->ShowFtueMask(hint, target, false, nullptr, 0, true);
    EXPECT_TRUE(mask->sceneObject()->activeSelf());
    mask->sceneObject()->SetActive(false);
    helper->ShowFtueMask(hint, target, true, nullptr, 2, false);
    EXPECT_TRUE(mask->sceneObject()->activeSelf());
    mask->sceneObject()->SetActive(false);
    helper->ShowFtueMask(hint, target, true, nullptr, 1, false);
    EXPECT_TRUE(mask->sceneObject()->activeSelf()) << "any other type only shows the mask";
    EXPECT_EQ(Take(), (CallLog{"mask hole target hint blocked cells 0.95", "mask nohollow target hint through 0.70"}));

    ASSERT_TRUE(manager().StartNextFtue());
    Take();
    helper->ShowFtuePanelIfNeeded(false);
    helper->HideFtuePanelIfNeeded();
    // While a section runs, both calls leave the panel alone, so code outside the tutorial cannot
    // show or hide it under the running section.
    EXPECT_EQ(Take(), CallLog{}) << "a section runs";

    // Cleared by hand because the calls above do nothing while a section runs; only without one do
    // they get as far as finding the panel missing.
    FtueManager::Instance()->CurrentSection = nullptr;
    helper->ClearCurrentFtuePanel();
    engine::LogCapture cap;
    helper->ShowFtuePanelIfNeeded(true);
    helper->HideFtuePanelIfNeeded();
    helper->ShowFtueMask(nullptr, nullptr, true, nullptr, 0, false);
    // Three calls give two errors, so one of them passes over the missing panel without logging.
    EXPECT_EQ(cap.Errors(), (std::vector<std::string>(2, "[FtueHelper] Missing ftue panel !")));
    EXPECT_EQ(Take(), CallLog{});

    helper->SetCurrentFtuePanel(panel);
    engine::DestroyImmediate(panel);
    EXPECT_EQ(helper->CurrentFtuePanel(), nullptr) << "a destroyed panel reads as none";
}
