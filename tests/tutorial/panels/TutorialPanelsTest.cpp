// The tutorial panel, its hint cell and the dialogue panels on the game's tutorial scene,
// with a dialogue panel, its typewriter, anchors, title and voice clips added.
#include "tests/tutorial/game/GameTutorialFixture.h"

#include "platform/audio/AudioClip.h"
#include "presentation/audio/AudioManager.h"
#include "tutorial/panels/IntroPanelMultiView.h"
#include "tutorial/panels/IntroPanelView.h"
#include "tutorial/panels/IntroPanelViewExtention.h"

using namespace gametest;
using varnelo::IntroPanelMultiView;
using varnelo::IntroPanelViewExtention;

namespace {

// Frame length that each call stepping the engine here passes, so thirty frames make one second of
// game time.
constexpr float kFrame = 1.0f / 30;

// The dialogue panel is built inactive under the tutorial panel, so a test's first ShowIntroPanel
// both binds and enables it. Later calls in the same test find it active unless it was hidden, and
// the two cases behave differently.
class TutorialPanelsTest : public GameTutorialWorld {
protected:
    IntroPanelViewExtention* intro = nullptr;
    BX::UI::UITextTypeWriter* typer = nullptr;
    engine::SceneObject* introAnchors = nullptr;
    engine::SceneObject* titleRoot = nullptr;
    engine::SceneObject* holder = nullptr;

    void SetUp() override {
        // The base must run first: the panel it leaves behind is the parent of the objects built
        // below.
        GameTutorialWorld::SetUp();
        // The keys serve both as dialogue lines and as voice clip names. No term "Missing" is set,
        // which the test of the three typed lines relies on.
        for (auto [term, text] : {std::pair{"L1", "One."}, {"L2", "Two two."}, {"L3", "Three three three."},
                                  {"Title_Shopkeeper", "Shopkeeper"}})
            engine::Localization::SetTerm(term, text);
        // The dialogue panel is built inactive, so it wakes with its fields set.
        engine::SceneObject* o = Box("IntroPanel", {540, 300}, {1000, 300}, panel->sceneObject(), false);
        o->SetActive(false);
        intro = o->AddComponent<IntroPanelViewExtention>();
        engine::SceneObject* textObject = Box("Text", {540, 300}, {900, 200}, o, false);
        textObject->AddComponent<engine::RichText>();
        typer = textObject->AddComponent<BX::UI::UITextTypeWriter>();
        intro->IntroText = typer;
        intro->IntroBg = Box("Bg", {540, 300}, {1000, 300}, o)->GetComponent<engine::Image>();
        engine::SceneObject* titleHolder = Box("TitleHolder", {540, 450}, {300, 60}, o, false);
        intro->TitleText = Box("Title", {540, 450}, {300, 60}, titleHolder, false)->AddComponent<engine::Text>();
        intro->IntroCharactor = Box("Charactor", {100, 300}, {200, 300}, o)->GetComponent<engine::Image>();
        // Anchors are chosen by child index, so the order of creation matters: Left is 0 and Right
        // is 1.
        engine::SceneObject* charAnchors = Box("CharPos", {540, 300}, {1, 1}, o, false);
        Box("Left", {100, 300}, {1, 1}, charAnchors, false);
        Box("Right", {980, 300}, {1, 1}, charAnchors, false);
        intro->IntroCharactorPosObj = charAnchors;
        holder = Box("Root", {100, 300}, {1, 1}, o, false);
        intro->IntroCharactorRoot = holder;
        intro->FinishTagImg = Box("Finish", {1000, 200}, {20, 20}, o)->GetComponent<engine::Image>();
        // Hidden at the start, so Finished() turns true only when the dialogue itself shows the
        // marker.
        intro->FinishTagImg.Get()->sceneObject()->SetActive(false);
        titleRoot = Box("TitleRoot", {540, 450}, {1, 1}, o, false);
        // T0 and T1 are the title's anchors 0 and 1, again by order of creation.
        Box("T0", {200, 450}, {1, 1}, titleRoot, false);
        Box("T1", {880, 450}, {1, 1}, titleRoot, false);
        intro->TitleRoot = titleRoot;
        intro->TitleBg = Box("TitleBg", {540, 450}, {300, 60}, titleHolder)->GetComponent<engine::Image>();
        intro->directFinishBtn = Box("Skip", {1000, 1800}, {80, 80}, o)->AddComponent<ui::Button>();
        // Must match the folder under which Voice() stores its clips.
        intro->SOUNDFOLDER = "Voice/";
        panel->IntroPanel = intro;
        introAnchors = Box("IntroPos", {540, 960}, {1, 1}, panel->sceneObject(), false);
        Box("Bottom", {540, 300}, {1, 1}, introAnchors, false);
        Box("Top", {540, 1600}, {1, 1}, introAnchors, false);
        panel->IntroPanelPosObj = introAnchors;
        // Comes last, when every field of the dialogue panel and its anchors is assigned.
        panel->Show();
    }
    void TearDown() override {
        // A static outlives the scene, so without this the last voice name of one test would be
        // seen by the next.
        BX::FTUE::IntroPanelView::prevoiusEffectName.clear();
        GameTutorialWorld::TearDown();
    }
    // The text is a list of terms split at "|". Title and IconID keep their defaults, and tests
    // that need them set them on the result.
    ShowIntroParam Entry(const std::string& text, int pos = 0, int iconPos = 0) {
        ShowIntroParam p;
        p.IntroText = text;
        p.PosIndex = pos;
        p.IconPosIndex = iconPos;
        return p;
    }
    bool Finished() { return intro->FinishTagImg.Get()->sceneObject()->activeSelf(); }
    // What the text component holds, as opposed to typer->line(), the line given to the
    // typewriter. Tests compare only its beginning.
    const std::string& Shown() { return typer->CurrentText()->text(); }
    // A failed ASSERT leaves only this helper. The calling test goes on, so its later checks may
    // then fail as a consequence.
    void TypeOut() { ASSERT_TRUE(eng->RunUntil([&] { return typer->IsDisplayFinished(); }, 2000, kFrame)); }
    // Puts one clip of the given length under both folders, so a lookup through either finds it.
    // The key is the term of the line to be voiced.
    void Voice(const std::string& key, float seconds) {
        audio::WavFormat f;
        f.length = seconds;
        auto clip = std::make_shared<audio::AudioClip>(key, f);
        loader.PutAsset("Voice/" + key + ".mp3", clip);
        loader.PutAsset("Sound/Effect/" + key + ".mp3", clip);
    }
};

}  // namespace

// The frame has two switches: its object may be active or not, and its Image may be enabled or
// not. Types 0 to 3 and unknown ones change only the objects; type 4 shows frame and arrow but
// disables the Image.
TEST_F(TutorialPanelsTest, HintCellTypes) {
    struct Case {
        int type;
        bool frame, arrow;
    };
    engine::Image* frameImage = cell->HintCell.Get()->sceneObject()->GetComponent<engine::Image>();
    auto frameShown = [&] { return cell->HintCell.Get()->sceneObject()->activeSelf(); };
    auto arrowShown = [&] { return cell->HintArrow.Get()->sceneObject()->activeSelf(); };
    // These types run before type 4. After it the Image stays disabled, and the enabled() check in
    // this loop would fail.
    for (const Case& c : {Case{0, true, false}, Case{1, true, true}, Case{2, false, true}, Case{3, false, false},
                          Case{5, false, false}, Case{-1, false, false}}) {
        SCOPED_TRACE(c.type);
        ShowHintParam p;
        p.HintType = c.type;
        cell->BindData(p);
        EXPECT_EQ(frameShown(), c.frame);
        EXPECT_EQ(arrowShown(), c.arrow);
        EXPECT_TRUE(frameImage->enabled());
    }
    // Type 4 goes through the panel instead of the cell, which also covers the panel activating
    // the cell.
    ShowHintParam p;
    p.HintType = 4;
    p.ArrowIndex = 1;
    panel->ShowHintCell(p);
    EXPECT_TRUE(cell->sceneObject()->activeSelf());
    EXPECT_TRUE(frameShown());
    EXPECT_TRUE(arrowShown());
    EXPECT_FALSE(frameImage->enabled());
    p.HintType = 0;
    cell->BindData(p);
    EXPECT_TRUE(frameShown());
    EXPECT_FALSE(frameImage->enabled()) << "no type enables the image again";
    panel->HideHintCell();
    EXPECT_FALSE(cell->sceneObject()->activeSelf());
}

TEST_F(TutorialPanelsTest, ArrowAnchorsAndTheArrowHolder) {
    engine::Transform& arrow = cell->HintArrow.Get()->transform();
    cell->SetArrowPos(1);
    EXPECT_EQ(arrow.parent()->sceneObject()->name(), "Down");
    EXPECT_EQ(arrow.localPosition(), (engine::Vector3{0, 0, 0}));
    // A bad index leaves the arrow under its last parent instead of detaching it or clamping to
    // the nearest anchor.
    for (int bad : {2, -1, 99}) {
        cell->SetArrowPos(bad);
        EXPECT_EQ(arrow.parent()->sceneObject()->name(), "Down") << bad;
    }

    // Starts at another place and with size 1 x 1, so equal position and size below can only come
    // from the alignment call.
    auto* holderRect = Box("ArrowParent", {0, 0}, {1, 1}, cell->sceneObject(), false)->GetComponent<engine::RectTransform>();
    cell->ArrowParent = holderRect;
    auto* target = shopButton->GetComponent<engine::RectTransform>();
    cell->SetArrowParentAligh(target);
    EXPECT_EQ(holderRect->transform().position(), target->transform().position());
    EXPECT_EQ(holderRect->sizeDelta(), target->sizeDelta());
    engine::RectTransform* frame = cell->HintCell.Get();
    // The frame moves under the holder and stretches with it: anchors (0,0) and (1,1) with a zero
    // sizeDelta give it the holder's size, which is now the target's.
    EXPECT_EQ(frame->transform().parent(), &holderRect->transform());
    EXPECT_EQ(frame->anchorMin(), (Vector2{0, 0}));
    EXPECT_EQ(frame->anchorMax(), (Vector2{1, 1}));
    EXPECT_EQ(frame->sizeDelta(), (Vector2{0, 0}));
}

TEST_F(TutorialPanelsTest, AnchorIndicesOutOfRangeAreLoggedWithTheirTexts) {
    engine::LogCapture cap;
    panel->ShowIntroPanel(Entry("L1", 1));
    EXPECT_EQ(intro->transform().parent()->sceneObject()->name(), "Top");
    EXPECT_TRUE(cap.Errors().empty());
    // Both anchor lists have two children, so 2 is the first index past the end. The same value
    // goes in as PosIndex and IconPosIndex, and three separate lookups each log one line, in this
    // order.
    for (int bad : {2, -1}) {
        // Errors pile up in the capture. Without clearing, the second round would compare six
        // lines with three.
        cap.Clear();
        panel->ShowIntroPanel(Entry("L1", bad, bad));
        EXPECT_EQ(cap.Errors(), (std::vector<std::string>{
                                    "[FtuePanelView] Wrong parent index for IntroPanel! " + std::to_string(bad),
                                    "[IntroPanelView] Wrong parent index for IntroCharactor! " + std::to_string(bad),
                                    "[IntroPanelView] Wrong parent index for TitleBg! " + std::to_string(bad)}));
        EXPECT_EQ(intro->transform().parent()->sceneObject()->name(), "Top") << "the panel stays where it is";
        EXPECT_TRUE(intro->sceneObject()->activeSelf()) << "and is still bound and shown";
    }
    cap.Clear();
    // The holder moves to child 1 of the character anchors, the one named Right. The exact list
    // compared below also proves that this valid call logged nothing.
    intro->SetCharatorRootPos(1);
    EXPECT_EQ(holder->transform().parent()->sceneObject()->name(), "Right");
    intro->SetCharatorRootPos(-3);
    EXPECT_EQ(cap.Errors(),
              (std::vector<std::string>{"[IntroPanelView] Wrong parent index for IntroCharactorRoot! -3"}));
    intro->SetCharatorRelatedPos(1);
    EXPECT_EQ(intro->TitleBg.Get()->transform().parent()->sceneObject()->name(), "T1");
}

// DisplayText is the single "advance" step: it speeds up a running line, or else starts the next
// one. It returns false while lines remain and true once all have been displayed.
TEST_F(TutorialPanelsTest, ThreeLinesTypedOneAfterAnother) {
    panel->ShowIntroPanel(Entry("L1|L2|L3"));
    EXPECT_EQ(intro->TextToBeDisplayed, (std::vector<std::string>{"L1", "L2", "L3"}));
    EXPECT_EQ(typer->line(), "One.") << "enabling the panel types its first line";
    EXPECT_FALSE(intro->DisplayText()) << "an advance while typing";
    EXPECT_FLOAT_EQ(typer->currentPause, 0.01f) << "speeds the line up";
    TypeOut();
    // The index counts lines fully displayed, not lines started: it reaches 1 when "One." has been
    // typed out, and 3 only after the third line.
    EXPECT_EQ(intro->currentDislayIndex, 1);
    EXPECT_FALSE(Finished());
    EXPECT_FALSE(intro->DisplayText());
    EXPECT_EQ(typer->line(), "Two two.");
    TypeOut();
    EXPECT_FALSE(intro->DisplayText());
    TypeOut();
    EXPECT_EQ(intro->currentDislayIndex, 3);
    EXPECT_TRUE(Finished()) << "the marker shows once the third line is fully shown";
    EXPECT_TRUE(Shown().starts_with("Three three three."));
    EXPECT_TRUE(intro->DisplayText());
    EXPECT_TRUE(Finished());

    // A term without a text is passed over at once; DirectFinish shows the marker.
    panel->ShowIntroPanel(Entry("L1|Missing|L3"));
    // The panel is still active from the first dialogue, so no enabling takes place and the first
    // line waits for the DisplayText below.
    EXPECT_TRUE(typer->line().empty()) << "an active panel binds without typing";
    intro->DisplayText();
    TypeOut();
    EXPECT_EQ(intro->currentDislayIndex, 1);
    // One call moves the index from 1 to 2 with no typing in between, as there is nothing to show
    // for the term.
    intro->DisplayText();
    EXPECT_EQ(intro->currentDislayIndex, 2) << "the missing term counts as displayed";
    // Jumps from 2 to 3 without typing L3, so the marker does not depend on the typewriter here.
    intro->DirectFinish();
    EXPECT_EQ(intro->currentDislayIndex, 3);
    EXPECT_TRUE(Finished());

    // An empty text has no lines.
    panel->ShowIntroPanel(Entry(""));
    EXPECT_TRUE(intro->TextToBeDisplayed.empty());
    // With no lines, finishing at once must still be possible, and the next advance reports the
    // dialogue as done.
    intro->DirectFinish();
    EXPECT_TRUE(intro->DisplayText());
}

TEST_F(TutorialPanelsTest, VoicesLowerTheMusicUntilTheyEnd) {
    BX::AudioManager* audio = BX::AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    // L1 lasts 1 second and L2 half a second. L3 gets no clip on purpose.
    Voice("L1", 1.0f);
    Voice("L2", 0.5f);
    audio->SetMusicVolume(1);
    panel->ShowIntroPanel(Entry("L1|L2|L3"));
    // Starting the first voice halves the music, from 1 to 0.5.
    EXPECT_FLOAT_EQ(audio->GetMusicVolume(), 0.5f);
    EXPECT_EQ(BX::FTUE::IntroPanelView::prevoiusEffectName, "L1");
    ASSERT_EQ(intro->playAudioEffect.size(), 1u);
    // Expected false with L1's voice just started, and true further down once the music is back.
    // Callers must read the result in that sense.
    EXPECT_FALSE(intro->IsPlayingEffect());
    TypeOut();
    intro->DisplayText();
    EXPECT_EQ(BX::FTUE::IntroPanelView::prevoiusEffectName, "L2");
    // Starting L2 adds a second entry; the one of L1 is still in the list.
    ASSERT_EQ(intro->playAudioEffect.size(), 2u);
    // Three frames are 0.1 seconds, less than the 0.5 seconds of L2, so the music must still be
    // low.
    eng->RunFrames(3, kFrame);
    EXPECT_FLOAT_EQ(audio->GetMusicVolume(), 0.5f);
    // Sixty frames are 2 seconds, more than both clips together (1.5 seconds).
    ASSERT_TRUE(eng->RunUntil([&] { return audio->GetMusicVolume() == 1; }, 60, kFrame));
    EXPECT_TRUE(intro->IsPlayingEffect());

    // A line without a clip leaves the music alone; disabling brings it back at once.
    TypeOut();
    intro->DisplayText();
    EXPECT_FLOAT_EQ(audio->GetMusicVolume(), 1);
    panel->ShowIntroPanel(Entry("L1"));
    // The panel is already active, so the line and its voice start here and not in ShowIntroPanel.
    intro->DisplayText();
    EXPECT_FLOAT_EQ(audio->GetMusicVolume(), 0.5f);
    // No frame has run since the voice began, so the volume can only return through the hiding
    // itself.
    intro->Hide();
    EXPECT_FLOAT_EQ(audio->GetMusicVolume(), 1);
}

TEST_F(TutorialPanelsTest, TitlesAndTheNicknameFromTheScripts) {
    // The answer is written as a script literal, hence the inner quotes; nil further down means
    // the script gives no value.
    Answer("GetNickName", "'Mei'");
    ShowIntroParam p = Entry("L1");
    // This title is answered by the script function GetNickName, while an ordinary title such as
    // Title_Shopkeeper is looked up as a localization term.
    p.TitleText = "Npc_Name_0";
    p.IconID = "npc_3";
    panel->ShowIntroPanel(p);
    EXPECT_EQ(intro->TitleText.Get()->text(), "Mei");
    EXPECT_TRUE(intro->TitleText.Get()->transform().parent()->sceneObject()->activeSelf());
    EXPECT_TRUE(intro->TitleBg.Get()->sceneObject()->activeSelf());
    EXPECT_TRUE(intro->IntroCharactor.Get()->sceneObject()->activeSelf());
    // Takes the recorded calls away, so the empty list checked after the second title speaks for
    // that title alone.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"GetNickName "}));

    p.TitleText = "Title_Shopkeeper";
    p.IconID = "noUnderscore";
    panel->ShowIntroPanel(p);
    EXPECT_EQ(intro->TitleText.Get()->text(), "Shopkeeper");
    EXPECT_TRUE(Calls().empty());

    Answer("GetNickName", "nil");
    p.TitleText = "Npc_Name_0";
    p.IconID = "";
    panel->ShowIntroPanel(p);
    EXPECT_EQ(intro->TitleText.Get()->text(), "") << "no answer: empty text";
    EXPECT_FALSE(intro->TitleBg.Get()->sceneObject()->activeSelf());
    EXPECT_FALSE(intro->IntroCharactor.Get()->sceneObject()->activeSelf());

    // An empty title hides the parent of the text, not just the text.
    p.TitleText = "";
    panel->ShowIntroPanel(p);
    EXPECT_FALSE(intro->TitleText.Get()->transform().parent()->sceneObject()->activeSelf());
}

TEST_F(TutorialPanelsTest, CharactersUnderTheHolderGoBackEvenWhenNoPoolLentThem) {
    // Plain scene objects placed straight under the holder, which no character pool handed out.
    for (int i = 0; i < 3; ++i) engine::SceneObject::Create("Stray" + std::to_string(i), holder);
    ShowIntroParam p = Entry("L1");
    p.IconID = "npc_1";
    // Animated characters use the holder, so it is shown and the still picture is hidden.
    intro->IsAnimatedCharactor = true;
    panel->ShowIntroPanel(p);  // returns at once: the loop does not wait for the strays to go
    EXPECT_TRUE(holder->activeSelf());
    EXPECT_FALSE(intro->IntroCharactor.Get()->sceneObject()->activeSelf());
    eng->Step(kFrame);
    EXPECT_EQ(holder->transform().childCount(), 0u);
}

TEST_F(TutorialPanelsTest, MultiEntryDialogue) {
    engine::SceneObject* viewObject = Box("Multi", {540, 960}, {1080, 1920}, canvas, false);
    viewObject->SetActive(false);
    auto* view = viewObject->AddComponent<IntroPanelMultiView>();
    view->IntroPanel = intro;
    auto* theater = Box("Theater", {540, 960}, {1080, 1920}, viewObject, false);
    view->TheaterNode = theater;
    auto* skip = Box("Skip", {1000, 1850}, {80, 80}, viewObject)->AddComponent<ui::Button>();
    view->DirectFinishBtn = skip;
    auto* click = Box("Click", {540, 960}, {1080, 1920}, viewObject, false)->AddComponent<BX::UI::Empty4RaycastWithClick>();
    view->ClickableMask = click;
    int finished = 0;
    std::vector<std::string> built;
    // Two entries with three lines in all: L1 and L2 for npc_1, then L3 for npc_2. Finishing
    // empties the list, so each new showing needs a fresh bind.
    auto bind = [&] {
        view->BindDataWithString(
            R"({"IntroParam":[{"IntroText":"L1|L2","IconPosIndex":0,"IconID":"npc_1"},{"IntroText":"L3","IconPosIndex":1,"IconID":"npc_2"}]})");
        view->SetFinishCallback([&] { ++finished; });
        // Records which object is handed over and for which id, one record per entry started.
        view->SetCharacterCallback([&](engine::SceneObject* pic, const std::string& id) {
            built.push_back(pic->name() + " " + id);
        });
    };
    engine::Transform& picture = intro->IntroCharactor.Get()->transform();

    // Theatre mode waits for the scripts.
    bind();
    view->SetTheaterVisible(true);
    view->Show();
    EXPECT_TRUE(theater->activeSelf());
    // The view places the dialogue by mode: y is 405 in theatre mode and 115 in normal mode below.
    EXPECT_EQ(intro->sceneObject()->GetComponent<engine::RectTransform>()->anchoredPosition(), (Vector2{0, 405}));
    EXPECT_FALSE(view->theaterReady);
    EXPECT_FALSE(skip->sceneObject()->activeSelf());
    view->OnMaskClick();
    EXPECT_TRUE(built.empty()) << "clicks wait for the theatre";
    for (int i = 0; i < 3; ++i) engine::SceneObject::Create("Old" + std::to_string(i), picture.sceneObject());
    // Stands for the scripts' call that ends the wait: it starts the first entry, which the
    // earlier click could not.
    view->ShowTheaterDialog();
    EXPECT_TRUE(view->theaterReady);
    EXPECT_EQ(built, (std::vector<std::string>{"Charactor npc_1"}));
    EXPECT_EQ(picture.localScale().x, -1) << "IconPosIndex 0 mirrors the character";
    ASSERT_EQ(picture.childCount(), 1u) << "the three old characters went, a fresh holder came";
    EXPECT_EQ(picture.GetChild(0)->sceneObject()->name(), "Character");
    EXPECT_EQ(typer->line(), "One.");

    ASSERT_EQ(click->onClick().ListenerCount(), 1u);
    // Five clicks run the whole dialogue: end L1, show L2 whole, start L3 of the second entry, end
    // L3, finish.
    click->onClick().Invoke();
    EXPECT_TRUE(typer->IsDisplayFinished()) << "a click ends the running line at once";
    view->OnMaskClick();
    EXPECT_TRUE(typer->IsDisplayFinished()) << "the next line starts and is shown whole";
    EXPECT_TRUE(Shown().starts_with("Two two."));
    // L2 was the last line of its entry, so this click moves on and the character callback runs a
    // second time.
    view->OnMaskClick();
    EXPECT_EQ(built.size(), 2u);
    EXPECT_EQ(picture.localScale().x, 1);
    EXPECT_EQ(typer->line(), "Three three three.") << "the next entry's first line types as usual";
    EXPECT_FALSE(typer->IsDisplayFinished());
    view->OnMaskClick();
    EXPECT_TRUE(typer->IsDisplayFinished());
    // A fully shown last line does not finish by itself; the callback waits for one more click.
    EXPECT_EQ(finished, 0);
    view->OnMaskClick();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(viewObject->activeSelf());
    EXPECT_TRUE(view->IntroParamList.empty());
    eng->Step(kFrame);
    EXPECT_EQ(picture.childCount(), 0u);

    // Normal mode, enabled twice; the skip button finishes once.
    bind();
    view->SetTheaterVisible(false);
    view->Show();
    EXPECT_EQ(intro->sceneObject()->GetComponent<engine::RectTransform>()->anchoredPosition(), (Vector2{0, 115}));
    EXPECT_FALSE(theater->activeSelf());
    // Hiding is not finishing: the count is still 1 here, and the skip button alone brings it to
    // 2.
    view->Hide();
    bind();
    view->Show();
    // The view has now been enabled several times. Wiring the button on each enabling would add
    // listeners, and one click would run the finish more than once.
    EXPECT_EQ(skip->onClick.ListenerCount(), 1u) << "wired once";
    skip->onClick.Invoke();
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(viewObject->activeSelf());

    engine::LogCapture cap;
    // An array cut short cannot be parsed. The view logs one error and is left with no entries.
    view->BindDataWithString("[1,2");
    EXPECT_TRUE(view->IntroParamList.empty());
    EXPECT_EQ(cap.Errors().size(), 1u);
}
