// The game's helper on the tutorial scene: its start commands, the hint placement and
// its pass-over, and the completion triggers, one at a time (a trigger's completion
// counts its runs) or inside a running section of small tables.
#include "tests/tutorial/game/GameTutorialFixture.h"

using namespace gametest;
using engine::Vector3;

namespace {

// Offers two ways to drive the helper: Do and SetCallbackTrigger reach it directly without a
// section, while Run plays table rows through the manager, which then calls the helper itself.
class VarneloFtueHelperTest : public GameTutorialWorld {
protected:
    int fired = 0;
    // All triggers made here raise the same counter, so the tests compare running totals and give
    // a trigger its own callback where they must tell two apart.
    std::shared_ptr<CallbackTrigger> Trigger(const std::string& name, const std::string& param = "") {
        auto t = std::make_shared<CallbackTrigger>();
        t->Name = name;
        t->Param = param;
        t->Callback = [this] { ++fired; };
        return t;
    }
    void Do(const std::string& name, const std::string& param = "") { helper->DoLoadAction({name, param}); }
    // A mask without an area, or with one of another shape, throws here and fails the test instead
    // of yielding wrong corners.
    const BX::Math::Rectangle& Hole() { return dynamic_cast<const BX::Math::Rectangle&>(*mask->clickAreas().at(0)); }
    Vector2 ShopCentre() { return {540, 600}; }
    // A section "S" of the given action rows, started.
    void Run(const std::string& rows) {
        // The section's name selects its action file, S.csv for "S". Both files must be in the
        // loader before InitData reads them.
        loader.Put("Ftue/Data/ftue_sections.csv", "#ID,Name,LevelLimit,SeqType,PreFtues,NextFtue\n1,S,0,0,,\n");
        loader.Put("Ftue/Data/S.csv", std::string(tuttest::kActionHeader) + rows);
        manager().InitData(false, -1);
        // The first action is entered inside this call, and so are those after it for as long as
        // they finish at once. Step() may therefore be past 1 when Run returns, with no frame
        // stepped.
        manager().CheckFirstFtue(false);
    }
    // 0 means that no section is running; the rows in these tests count from 1.
    int Step() { return manager().CurrentSection ? manager().CurrentSection->CurrentAction->ID : 0; }
    // The start parameter goes into the row unquoted, so JSON that contains quotes or commas has
    // to pass through Quoted first.
    static std::string Row(int id, const std::string& start, const std::string& startParam, const std::string& trigger,
                           const std::string& triggerParam = "") {
        return std::to_string(id) + "," + start + "," + startParam + "," + tuttest::Trigger(trigger, triggerParam) +
               ",,,3,,0,0,,0\n";
    }
    // CSV quoting: the field is wrapped in quotes and each quote inside is doubled, so {"a":1}
    // becomes "{""a"":1}".
    static std::string Quoted(const std::string& json) {
        std::string out = "\"";
        for (char c : json) out += c == '"' ? std::string("\"\"") : std::string(1, c);
        return out + "\"";
    }
};

}  // namespace

// The first frame is the Step(0) at the end of SetUp, so the helper is already attached when the
// body begins.
TEST_F(VarneloFtueHelperTest, AttachesItselfToTheManagerOnItsFirstFrame) {
    EXPECT_EQ(manager().ftueHelper(), helper);
    EXPECT_THROW(helper->SubscribeTouchScreenCallback(), std::logic_error);
    EXPECT_FALSE(helper->CheckNeedSkipAction(nullptr));
}

TEST_F(VarneloFtueHelperTest, PanelAndMaskActions) {
    Do("ShowFtuePanel");
    EXPECT_TRUE(panel->sceneObject()->activeSelf());
    EXPECT_TRUE(MaskShown());
    EXPECT_FALSE(mask->canClickThrough()) << "the panel dims everything and lets nothing through";
    EXPECT_EQ(Hole().lb, Hole().rt) << "no target: a hole of zero size";
    // The trailing space is the bridge's separator before an empty parameter.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"OnFtuePanelShowed "}));

    Do("HideFtueMask");
    EXPECT_FALSE(MaskShown());
    Do("ShowFtueMask");
    EXPECT_TRUE(MaskShown());
    Do("HideHint");
    EXPECT_TRUE(mask->canClickThrough());
    EXPECT_FALSE(cell->sceneObject()->activeSelf());
    Do("ShowMask");
    EXPECT_FALSE(mask->canClickThrough());

    Do("HideFtuePanel");
    EXPECT_FALSE(panel->sceneObject()->activeSelf());
    // Asks for the mask's own flag, because MaskShown would be false anyway under a hidden panel.
    EXPECT_FALSE(mask->sceneObject()->activeSelf());
    // The list also shows that the mask and hint commands since the last TakeCalls stayed within
    // the helper.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"OnFtuePanelHided "}));

    helper->ClearCurrentFtuePanel();
    Do("ShowMask");
    Do("ShowFtuePanel");
    EXPECT_FALSE(MaskShown()) << "without a panel the mask is left alone";
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"OnFtuePanelShowed "})) << "the scripts are told all the same";
}

TEST_F(VarneloFtueHelperTest, UnknownNamesGoToTheScriptsAndHideTheHand) {
    // Shown first, so that the unknown command has a hand to hide.
    hand->SetActive(true);
    // The parameter holds JSON, a bar and a hash, and has to reach the script in one piece; the
    // split at '#' belongs to the popups.
    Do("OpenShopPanel", R"({"Shop":3}|x#y)");
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{R"(OpenShopPanel {"Shop":3}|x#y)"}));
    EXPECT_FALSE(hand->activeSelf());
    // "DummyAction" and the empty name are the exceptions: they are dropped and not handed to the
    // scripts.
    Do("DummyAction", "ignored");
    Do("", "ignored");
    EXPECT_TRUE(Calls().empty());

    // An unbound bridge: the call goes nowhere and nothing breaks.
    varnelo::Lua::LuaFacade::Clear();
    // The Lua state and its `calls` table are still alive, so the empty list shows that the facade
    // stopped the call.
    Do("OpenShopPanel");
    EXPECT_TRUE(Calls().empty());
}

TEST_F(VarneloFtueHelperTest, PopupsSplitTheirParameterAtTheHash) {
    auto texture = std::make_shared<engine::Texture>("welcome", 64, 64);
    loader.PutAsset("Textures/Ftue/welcome", texture);
    engine::Localization::SetTerm("Ftue_Welcome", "Welcome to the shop!");
    // A known starting text makes a tip that was left alone distinguishable from one that was set.
    popup->SetTipText("old tip");

    // The part before '#' is the asset path and the part after it the localization term, so this
    // loads the texture and sets the tip to "Welcome to the shop!".
    Do("ShowPopup", "Textures/Ftue/welcome#Ftue_Welcome");
    EXPECT_TRUE(popup->sceneObject()->activeSelf());
    EXPECT_EQ(popup->m_Image.Get()->texture, texture);
    EXPECT_EQ(popup->m_TipText.Get()->text(), "Welcome to the shop!");
    EXPECT_TRUE(mask->sceneObject()->activeSelf());
    EXPECT_TRUE(mask->canClickThrough()) << "the popup above the mask gets the clicks";

    // Back to hidden with the old tip, so that the next command cannot pass on what the last one
    // left.
    popup->sceneObject()->SetActive(false);
    popup->SetTipText("old tip");
    Do("ShowPopup", "Textures/Ftue/welcome");
    EXPECT_TRUE(popup->sceneObject()->activeSelf());
    EXPECT_EQ(popup->m_TipText.Get()->text(), "old tip") << "no '#': the tip stays";
    Do("ShowPopup", "Textures/Ftue/welcome#No_Such_Term");
    EXPECT_EQ(popup->m_TipText.Get()->text(), "old tip") << "a term without a text leaves the tip";

    // The two halves are handled independently: the tip is set although the missing texture keeps
    // the popup hidden.
    Do("ShowPopup2", "Textures/Ftue/missing#Ftue_Welcome");
    EXPECT_FALSE(popup2->sceneObject()->activeSelf()) << "no texture: the popup stays hidden";
    EXPECT_EQ(popup2->m_TipText.Get()->text(), "Welcome to the shop!");
    EXPECT_TRUE(mask->sceneObject()->activeSelf());
}

TEST_F(VarneloFtueHelperTest, GuideHandReadsItsJson) {
    mask->sceneObject()->SetActive(true);
    Do("GuideHand", R"({"Angle":90,"Target":"UICanvas/ShopButton","OffsetX":10,"OffsetY":-20})");
    EXPECT_TRUE(hand->activeSelf());
    EXPECT_FALSE(mask->sceneObject()->activeSelf());
    // Local positions can be compared because the button and the hand have the same parent, the
    // canvas. The offsets are added to the target's position, here 10 to the right and 20 down.
    const Vector3 at = shopButton->transform().localPosition();
    EXPECT_EQ(hand->transform().localPosition(), (Vector3{at.x + 10, at.y - 20, 0}));
    const engine::Quaternion q = hand->transform().localRotation();
    const engine::Quaternion want = engine::Quaternion::Euler(0, 0, 90);
    // Angle turns the hand about the z axis; for 90 degrees z and w are both about 0.707, hence
    // the tolerance for rounding.
    EXPECT_NEAR(q.z, want.z, 1e-6);
    EXPECT_NEAR(q.w, want.w, 1e-6);

    // A position no target has, so any move of the hand would show.
    hand->transform().SetLocalPosition({1, 2, 3});
    Do("GuideHand", R"({"Angle":0,"Target":"UICanvas/Nowhere"})");
    EXPECT_EQ(hand->transform().localPosition(), (Vector3{1, 2, 3})) << "no target: the hand stays";

    Do("GuideHandHide");
    EXPECT_FALSE(hand->activeSelf());
    engine::LogCapture cap;
    // JSON that cannot be read logs one error and must not bring the hidden hand back.
    Do("GuideHand", "{not json");
    EXPECT_FALSE(hand->activeSelf());
    ASSERT_EQ(cap.Errors().size(), 1u);
    EXPECT_NE(cap.Errors()[0].find("[FtueHelper]"), std::string::npos);
}

TEST_F(VarneloFtueHelperTest, ShowHintFramesASceneTargetAndHoldsTheThread) {
    panel->Show();
    hand->SetActive(true);
    Do("ShowHint", R"({"HintType":1,"ArrowIndex":1,"HintTarget":"UICanvas/ShopButton"})");
    // One hold for the whole command, even though the hint is placed both before and after it.
    EXPECT_EQ(slept, (std::vector<int>{500}));
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_TRUE(mask->canClickThrough()) << "HintType 1 lets the click through to the target";
    // The hole is 95% of the target's size around the same centre. The button is 200 x 100, so the
    // half sizes 100 and 50 become 95 and 47.5, and the hole runs from (445, 552.5) to (635,
    // 647.5).
    EXPECT_EQ(Hole().lb, (Vector2{540 - 95, 600 - 47.5f}));
    EXPECT_EQ(Hole().rt, (Vector2{540 + 95, 600 + 47.5f}));
    EXPECT_TRUE(cell->sceneObject()->activeSelf());
    EXPECT_TRUE(cell->HintArrow.Get()->sceneObject()->activeSelf());
    // The arrow is moved under the anchor that ArrowIndex names, so its parent tells which one was
    // chosen.
    EXPECT_EQ(cell->HintArrow.Get()->transform().parent()->sceneObject()->name(), "Down");

    Do("ShowHint", R"({"HintType":0,"HintTarget":"UICanvas/ShopButton"})");
    EXPECT_FALSE(mask->canClickThrough()) << "JUST_CELL lets no click through";
    // The hint before the loop left click-through off, so type 2 has to switch it on.
    for (int type : {2, 3, 4}) {
        Do("ShowHint", R"({"HintType":)" + std::to_string(type) + R"(,"HintTarget":"UICanvas/ShopButton"})");
        EXPECT_TRUE(mask->canClickThrough()) << type;
    }
}

TEST_F(VarneloFtueHelperTest, HintTargetChildAndSubChild) {
    panel->Show();
    ShowHintParam p;
    p.HintTarget = "UICanvas/Slots";
    p.TargetChild = 1;
    ASSERT_TRUE(helper->ShowHintCellWithMask2(p, false));
    // B is 100 wide and centred on (740, 300): 50 * 0.95 = 47.5, so the corner is (692.5, 252.5).
    EXPECT_EQ(Hole().lb, (Vector2{740 - 47.5f, 300 - 47.5f})) << "child 1 is B";

    engine::LogCapture cap;
    // One past the last child. The error is logged, but the hint still succeeds by framing "Slots"
    // itself: 600 wide, 300 * 0.95 = 285, left edge at 255.
    p.TargetChild = 2;
    ASSERT_TRUE(helper->ShowHintCellWithMask2(p, false));
    EXPECT_EQ(cap.Errors(), (std::vector<std::string>{"[FtuePanel]Can't find obj child, indx is 2"}));
    EXPECT_EQ(Hole().lb, (Vector2{540 - 285, 300 - 47.5f})) << "the object itself is framed";

    // The error lists are compared whole, so the earlier message has to go first.
    cap.Clear();
    p.TargetChild = 1;
    // The path is looked up below the chosen child, here Slots, then B, then Deep. Deep is 50
    // wide: 25 * 0.95 = 23.75.
    p.SubChildPath = "Deep";
    ASSERT_TRUE(helper->ShowHintCellWithMask2(p, false));
    EXPECT_EQ(Hole().lb, (Vector2{740 - 23.75f, 300 - 23.75f}));
    // A path that finds nothing falls back past B to "Slots", the object named by HintTarget: the
    // left edge is 255 again and not 692.5.
    p.SubChildPath = "Nope";
    ASSERT_TRUE(helper->ShowHintCellWithMask2(p, false));
    EXPECT_EQ(cap.Errors(), (std::vector<std::string>{"[FtuePanel]Can't find obj sub child, indx is 1, subchild Nope"}));
    EXPECT_EQ(Hole().lb, (Vector2{540 - 285, 300 - 47.5f})) << "the target from the path stays";

    // A message to the target; one without a receiver is no error.
    std::vector<std::string> got;
    shopButton->GetComponent<ui::Button>()->OnMessage("Highlight", [&](const std::string&) { got.push_back("hi"); });
    // Resets the child index and the path too, which would otherwise be applied to the shop
    // button.
    p = {};
    p.HintTarget = "UICanvas/ShopButton";
    p.SendMessage = "Highlight";
    cap.Clear();
    ASSERT_TRUE(helper->ShowHintCellWithMask2(p, false));
    // "Slots" has no handler for the message, so `got` keeps its single entry and nothing is
    // logged.
    p.HintTarget = "UICanvas/Slots";
    ASSERT_TRUE(helper->ShowHintCellWithMask2(p, false));
    EXPECT_EQ(got, (std::vector<std::string>{"hi"}));
    EXPECT_TRUE(cap.Errors().empty());
}

TEST_F(VarneloFtueHelperTest, TheFreeTargetFrameAndTheScriptsPositions) {
    panel->Show();
    engine::RectTransform* frame = panel->HintTarget.Get();
    ShowHintParam p;
    // Without a HintTarget the panel's free rectangle is framed, after it takes its place and size
    // from these four numbers: position (100, 200), size 300 x 50.
    p.TargetParam = {100, 200, 300, 50};
    ASSERT_TRUE(helper->ShowHintCellWithMask2(p, false));
    EXPECT_EQ(frame->sizeDelta(), (Vector2{300, 50}));
    EXPECT_EQ(frame->anchoredPosition(), (Vector2{100, 200}));

    // The script's answer is the base, and the last two fields of the target name are added as
    // offsets: 400 + 30 = 430 and 500 - 40 = 460. The answer's z does not reach the frame, which
    // ends at 0.
    Answer("HitTargetWorld", "{ x = 400, y = 500, z = 7 }");
    p.HintTarget = "HitWorld_Door_1_30_-40";
    ASSERT_TRUE(helper->ShowHintCellWithMask2(p, false));
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"HitTargetWorld HitWorld_Door_1_30_-40"}));
    EXPECT_EQ(frame->transform().position(), (Vector3{430, 460, 0}));

    // The start of the target name selects the bridge function that is asked, and this form needs
    // no offsets.
    Answer("HitWorldChild", "{ x = 10, y = 20, z = 1 }");
    p.HintTarget = "HitWorldChild_Npc";
    ASSERT_TRUE(helper->ShowHintCellWithMask2(p, false));
    EXPECT_EQ(frame->transform().position().x, 10);
    Answer("HitFurnitureInitId", "{ x = 11, y = 21, z = 1 }");
    p.HintTarget = "HitFurnitureInitId_7";
    ASSERT_TRUE(helper->ShowHintCellWithMask2(p, false));
    EXPECT_EQ(frame->transform().position().y, 21);
    // Empties the list so that each case below counts its own calls alone.
    TakeCalls();

    // Answers that are not a found position, and targets the scripts are never asked about.
    struct Case {
        const char* target;
        const char* answer;  // to HitTargetWorld
        // Whether the target name is well formed enough for the script to be asked; false expects
        // no call at all.
        bool asked;
    };
    // An answer with x or z of 0 counts as not found, even when the other numbers are set. The
    // names that are never asked about lack an offset, or have "a" or "2.5" where a whole number
    // is needed; their answers would be usable, so it is the name that makes them fail.
    for (const Case& c : {Case{"HitWorld_Door_1_30_-40", "{ x = 0, y = 5, z = 5 }", true},
                          Case{"HitWorld_Door_1_30_-40", "{ x = 5, y = 5, z = 0 }", true},
                          Case{"HitWorld_Door_1_30_-40", "nil", true},
                          Case{"HitWorld_Door_1_30_-40", "'not a vector'", true},
                          Case{"HitWorld_Door_1_30_-40", "function() error('broken') end", true},
                          Case{"HitWorld_Door_1_30", "{ x = 1, y = 1, z = 1 }", false},
                          Case{"HitWorld_Door_1_a_2", "{ x = 1, y = 1, z = 1 }", false},
                          Case{"HitWorld_Door_1_3_2.5", "{ x = 1, y = 1, z = 1 }", false},
                          Case{"UICanvas/Nothing", "nil", false}}) {
        SCOPED_TRACE(std::string(c.target) + " " + c.answer);
        Answer("HitTargetWorld", c.answer);
        p.HintTarget = c.target;
        EXPECT_FALSE(helper->ShowHintCellWithMask2(p, false));
        EXPECT_EQ(TakeCalls().size(), c.asked ? 1u : 0u);
    }
    varnelo::Lua::LuaFacade::Clear();
    p.HintTarget = "HitWorld_Door_1_30_-40";
    EXPECT_FALSE(helper->ShowHintCellWithMask2(p, false)) << "an unbound bridge answers nothing";
}

TEST_F(VarneloFtueHelperTest, ATargetWithoutARectangleIsNoSuccess) {
    panel->Show();
    // Hidden beforehand, so that the last check can tell that the failed hint did not show it.
    cell->Hide();
    // An object without a RectTransform. It is found by its name, but there is nothing to frame,
    // so unlike a missing child this ends the hint with false.
    engine::SceneObject::Create("Plain");
    ShowHintParam p;
    p.HintTarget = "Plain";
    engine::LogCapture cap;
    EXPECT_FALSE(helper->ShowHintCellWithMask2(p, true));
    EXPECT_EQ(cap.Errors(), (std::vector<std::string>{"[FtuePanel]Can't find obj rect for hint! Plain"}));
    EXPECT_FALSE(cell->sceneObject()->activeSelf());
}

TEST_F(VarneloFtueHelperTest, AHintThatFindsNothingPassesItsActionAndAFollowingDummyOver) {
    // Quoted because the JSON's own quotes would otherwise break the CSV row.
    const std::string nowhere = Quoted(R"({"HintTarget":"HitWorld_Door_1_0_0"})");
    // x is 0, so the position counts as not found and the hint has nothing to point at.
    Answer("HitTargetWorld", "{ x = 0, y = 5, z = 5 }");
    // Action 1 finishes at once, 2 finds no target and 3 is the dummy behind it, whose own trigger
    // would wait for the scripts. Action 4 is the first that really waits.
    Run(Row(1, "ShowFtuePanel", "", "DirectFinish") + Row(2, "ShowHint", nowhere, "WaitForClickInsideHintArea") +
        Row(3, "DummyAction", "", "WaitForMoveFinish") + Row(4, "OpenShop", "", "WaitForNpcDialogFinish"));
    EXPECT_EQ(Step(), 4) << "the hint and the dummy after it passed over within the entry";
    EXPECT_EQ(slept, (std::vector<int>{500}));
    // HitTargetWorld appears twice because both placements, before and after the hold, ask for the
    // position. S_2 and S_3 show that actions passed over are still reported as finished.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"OnFtuePanelShowed ", "OnSyncFtueAction S_1",
                                                 "HitTargetWorld HitWorld_Door_1_0_0", "HitTargetWorld HitWorld_Door_1_0_0",
                                                 "OnSyncFtueAction S_2", "OnSyncFtueAction S_3", "OpenShop "}));
    // Entering action 4 armed this slot. Running it finishes the action, and the section itself
    // ends in a later tick.
    ASSERT_TRUE(helper->NpcDialogFinish);
    helper->OnNpcDialogFinish();
    EXPECT_TRUE(eng->RunUntil([&] { return !manager().CurrentSection; }, 5)) << "the next ticks end the section";
}

TEST_F(VarneloFtueHelperTest, MalformedHintJsonPassesOverAndNoSectionDoesNothing) {
    engine::LogCapture cap;
    // The text fails to parse before anything is placed, so there is one error and no hold.
    Do("ShowHint", "{broken");
    EXPECT_EQ(cap.Errors().size(), 1u);
    EXPECT_TRUE(slept.empty());
    Do("ShowHint", R"({"HintTarget":"UICanvas/Nothing"})");
    EXPECT_EQ(slept, (std::vector<int>{500})) << "outside a section the hint only places itself";

    // The trigger would wait 9 seconds. Step 2 is reached without a single frame, so the action
    // was passed over and not waited for.
    Run(Row(1, "ShowHint", "{broken", "WaitForTime", "9") + Row(2, "OpenShop", "", "WaitForMoveFinish"));
    EXPECT_EQ(Step(), 2);
}

TEST_F(VarneloFtueHelperTest, PopupClickTriggers) {
    popup->sceneObject()->SetActive(true);
    mask->sceneObject()->SetActive(true);
    panel->Show();
    // Armed twice on purpose: with two listeners on the button, the one tap below would count 2.
    helper->SetCallbackTrigger(Trigger("WaitForPopupClick"));
    helper->SetCallbackTrigger(Trigger("WaitForPopupClick"));  // the listener is replaced, not added
    EXPECT_EQ(popup->m_OkBtn.Get()->onClick.ListenerCount(), 1u);
    Tap({540, 700});
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(popup->sceneObject()->activeSelf());
    EXPECT_FALSE(mask->sceneObject()->activeSelf());

    popup2->sceneObject()->SetActive(true);
    helper->SetCallbackTrigger(Trigger("WaitForPopup2Click"));
    // Clicks the button directly, without going through the event system.
    popup2->m_OkBtn.Get()->Click();
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(popup2->sceneObject()->activeSelf());
}

TEST_F(VarneloFtueHelperTest, ScriptSignalledTriggers) {
    helper->SetCallbackTrigger(Trigger("WaitForNpcDialogFinish"));
    helper->SetCallbackTrigger(Trigger("WaitForCameraMoveFinish"));
    // The first call empties the slot before the second comes, so the second finds nothing to run.
    helper->OnNpcDialogFinish();
    helper->OnNpcDialogFinish();
    EXPECT_EQ(fired, 1) << "the completion runs once";
    ASSERT_TRUE(helper->CameraMoveFinish);
    helper->CameraMoveFinish();
    EXPECT_EQ(fired, 2);
    // The slot clears itself even when it is called directly and not through a method of the
    // helper.
    EXPECT_FALSE(helper->CameraMoveFinish);

    // Two show triggers with the same Param: one call finishes the older one only.
    auto older = Trigger("WaitForDialogShowComplete", "ShopPanel");
    // A separate counter, because `fired` alone could not tell which of the two triggers ran.
    int olderRuns = 0;
    older->Callback = [&] { ++olderRuns; };
    helper->SetCallbackTrigger(older);
    helper->SetCallbackTrigger(Trigger("WaitForDialogShowComplete", "ShopPanel"));
    // Show and hide triggers are kept in separate lists, so the same Param here is not finished by
    // a show call.
    helper->SetCallbackTrigger(Trigger("WaitForDialogHideComplete", "ShopPanel"));
    // Matches no waiting Param, so nothing runs and nothing is removed.
    helper->OnPopUpShowFinish("Other");
    helper->OnPopUpShowFinish("ShopPanel");
    EXPECT_EQ(olderRuns, 1);
    EXPECT_EQ(fired, 2);
    // One call takes one entry off the list; what remains is the newer trigger, which the next
    // call finishes.
    ASSERT_EQ(helper->DialogShowCompleteCallback.size(), 1u);
    helper->OnPopUpShowFinish("ShopPanel");
    EXPECT_EQ(fired, 3);
    helper->OnPopUpHideFinish("ShopPanel");
    EXPECT_EQ(fired, 4);
    EXPECT_TRUE(helper->DialogHideCompleteCallback.empty());

    // Names that arm nothing: the scripts finish those actions.
    for (const char* name : {"WaitForMoveFinish", "WaitForHeroUpdateLevel", "WaitForClickInside", "WaitForBattleTime",
                             "SomethingNew", ""})
        helper->SetCallbackTrigger(Trigger(name));
    // A null trigger is accepted and arms nothing.
    helper->SetCallbackTrigger(nullptr);
    // Some frames are run so that a completion delayed by a timer would show as well.
    eng->RunFrames(5);
    EXPECT_EQ(fired, 4);
}

TEST_F(VarneloFtueHelperTest, MaskClickTriggers) {
    panel->Show();
    ShowHintParam p;
    p.HintType = 1;
    p.HintTarget = "UICanvas/ShopButton";
    ASSERT_TRUE(helper->ShowHintCellWithMask2(p, true));
    helper->SetCallbackTrigger(Trigger("WaitForClickInsideHintArea"));
    // The hole spans (445, 552.5) to (635, 647.5), so this point lies outside it and the button's
    // centre inside.
    Tap({100, 1800});
    EXPECT_EQ(fired, 0) << "a click outside the hole";
    Tap(ShopCentre());
    EXPECT_EQ(fired, 1);

    // Arming this trigger replaces the callbacks of the one before it, so a tap inside the hole no
    // longer counts.
    helper->SetCallbackTrigger(Trigger("WaitForPointerDownOutside"));
    Tap(ShopCentre());
    EXPECT_EQ(fired, 1) << "both click callbacks do nothing now";

    // Only while the mask is shown; otherwise the old callbacks stay.
    helper->SetCallbackTrigger(Trigger("WaitForClickInsideHintArea"));
    // Hidden while the next trigger is armed, so that trigger changes nothing. The inside callback
    // set just before survives, and the tap raises the count to 2.
    mask->sceneObject()->SetActive(false);
    helper->SetCallbackTrigger(Trigger("WaitForPointerDownOutside"));
    mask->sceneObject()->SetActive(true);
    Tap(ShopCentre());
    EXPECT_EQ(fired, 2);
}

TEST_F(VarneloFtueHelperTest, TimedAndDirectTriggers) {
    // Switched off first, so that arming the timer has to switch it on again.
    helper->sceneObject()->SetActive(false);
    helper->SetCallbackTrigger(Trigger("WaitForTime", "1.239"));
    EXPECT_TRUE(helper->sceneObject()->activeSelf()) << "arming activates the helper's object";
    const float start = engine::Time::time();
    ASSERT_TRUE(eng->RunUntil([&] { return fired == 1; }, 200, 0.01f));
    // 1.239 is cut to 1.23. The clock moves in steps of 0.01, so the finish may come up to one
    // step late, which the tolerance covers.
    EXPECT_NEAR(engine::Time::time() - start, 1.23f, 0.015f) << "rounded down to hundredths";

    // Text that is no number does not finish while arming but in the next step, unlike the direct
    // triggers below.
    helper->SetCallbackTrigger(Trigger("WaitForTime", "soon"));
    EXPECT_EQ(fired, 1);
    eng->Step(0.01f);
    EXPECT_EQ(fired, 2) << "not a number: the next step of the routine";

    // Both complete inside SetCallbackTrigger, so the count goes from 2 to 4 without a frame.
    helper->SetCallbackTrigger(Trigger("DirectFinish"));
    helper->SetCallbackTrigger(Trigger("Battle_DirectFinish"));
    EXPECT_EQ(fired, 4);
}

TEST_F(VarneloFtueHelperTest, DirectFinishNestsAndScriptsFinishTheirActions) {
    Run(Row(1, "ShowFtuePanel", "", "DirectFinish") + Row(2, "OpenShop", "", "WaitForMoveFinish") +
        Row(3, "OpenBag", "", "WaitForNpcDialogFinish") + Row(4, "CloseBag", "", "WaitForNpcDialogFinish"));
    EXPECT_EQ(Step(), 2) << "the first action finished during its own entry";
    // The order is fixed: a finished action is reported before the next one's start command goes
    // out.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"OnFtuePanelShowed ", "OnSyncFtueAction S_1", "OpenShop "}));

    // The scripts finish a WaitForMoveFinish action through its state; the next tick moves on.
    manager().CurrentSection->CurrentAction->State.SetState(FtueActionState::FINISHED);
    EXPECT_TRUE(eng->RunUntil([&] { return Step() == 3; }, 3));

    // The completion enters action 4, which arms the same slot from inside: the new
    // callback stays armed.
    helper->OnNpcDialogFinish();
    // The slot has to be emptied before its callback runs. Cleared afterwards, it would wipe the
    // callback that action 4 has just armed, and the section would never end.
    EXPECT_EQ(Step(), 4);
    ASSERT_TRUE(helper->NpcDialogFinish) << "re-armed from inside its own run";
    helper->OnNpcDialogFinish();
    EXPECT_TRUE(eng->RunUntil([&] { return !manager().CurrentSection; }, 5));
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"OnSyncFtueAction S_2", "OpenBag ", "OnSyncFtueAction S_3",
                                                     "CloseBag ", "OnSyncFtueAction S_4"}));
}

TEST_F(VarneloFtueHelperTest, IsGuideByNameLooksAtPendingNonSequentialSections) {
    // The two rows differ in SeqType: A has 0 and is sequential, Bag has 1 and is not.
    loader.Put("Ftue/Data/ftue_sections.csv", "#ID,Name,LevelLimit,SeqType,PreFtues,NextFtue\n1,A,0,0,,\n2,Bag,0,1,,\n");
    loader.Put("Ftue/Data/A.csv", std::string(tuttest::kActionHeader) + Row(1, "DummyAction", "", "WaitForMoveFinish"));
    loader.Put("Ftue/Data/Bag.csv", std::string(tuttest::kActionHeader) + Row(1, "DummyAction", "", "WaitForMoveFinish"));
    // CheckFirstFtue is left out, so no section starts. A is refused for being sequential and not
    // because it is running, and "Nope" stands in no table.
    manager().InitData(false, -1);
    EXPECT_TRUE(helper->IsGuideByName("Bag"));
    EXPECT_FALSE(helper->IsGuideByName("A"));
    EXPECT_FALSE(helper->IsGuideByName("Nope"));
}
