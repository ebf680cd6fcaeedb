/*
 * Types texts into a rich text component and compares the exact markup after each step. The shown
 * part is followed by an alpha tag that hides the rest, so the whole text stays in the component
 * from the first step on. StartPlay makes the first step itself and engine frames make the others,
 * which is why tests read the text once before calling Frame.
 */
#include "presentation/ui/UITextTypeWriter.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/RectTransform.h"

using BX::UI::UITextTypeWriter;

namespace {

struct TypeWriterTest : ::testing::Test {
    engine::Engine eng;
    engine::SceneObject* o = engine::SceneObject::Create("Intro");
    engine::RichText* text = o->AddComponent<engine::RichText>();
    UITextTypeWriter* writer = o->AddComponent<UITextTypeWriter>();
    int done = 0;
    std::vector<std::string> shown;

    void SetUp() override {
        writer->DisplayCallback = [this] { ++done; };
    }
    // Frames until the text changes, recording each text shown; with currentPause 0
    // every frame is one step.
    void Frame() {
        eng.Step(0.02f);
        // Frames that leave the text as it was add nothing, so `shown` lists the steps and not the
        // frames.
        if (shown.empty() || shown.back() != text->text()) shown.push_back(text->text());
    }
};

TEST_F(TypeWriterTest, TagsGoWholeWithTheCharacterAfterThem) {
    // Three visible characters make three steps, and the tags between them cost none. The hiding
    // tag is repeated after each hidden tag.
    writer->StartPlay("a<b>c</b>d");
    shown.push_back(text->text());  // the first step ran inside StartPlay
    EXPECT_FALSE(writer->IsDisplayFinished());
    Frame();
    Frame();
    EXPECT_EQ(shown, (std::vector<std::string>{"a<alpha=#00><b><alpha=#00>c</b><alpha=#00>d",
                                                "a<b>c<alpha=#00></b><alpha=#00>d", "a<b>c</b>d<alpha=#00>"}));
    EXPECT_EQ(done, 0);
    Frame();  // one wait after the third step
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(writer->IsDisplayFinished());
    // The index counts tag characters too: a, <b>, c, </b> and d take 1 + 3 + 1 + 4 + 1 = 10.
    EXPECT_EQ(writer->strIndex, 10);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(done, 1);
}

TEST_F(TypeWriterTest, AdjacentTagsAreNeverCutInTwo) {
    // Both opening tags go out with x and both closing tags with y, so two steps show everything.
    writer->StartPlay("<b><i>x</i></b>y");
    shown.push_back(text->text());
    Frame();
    EXPECT_EQ(shown, (std::vector<std::string>{"<b><i>x<alpha=#00></i><alpha=#00></b><alpha=#00>y",
                                                "<b><i>x</i></b>y<alpha=#00>"}));
}

TEST_F(TypeWriterTest, CjkTextIsTypedByCharacter) {
    writer->StartPlay("\xe4\xbd\xa0\xe5\xa5\xbd\xe5\x90\x97");  // 你好吗
    // The length counts characters, not bytes: nine UTF-8 bytes give 3. Each cut must fall on a
    // multiple of three bytes here, or the text would hold a broken character.
    EXPECT_EQ(writer->lineLength(), 3);
    EXPECT_EQ(text->text(), "\xe4\xbd\xa0<alpha=#00>\xe5\xa5\xbd\xe5\x90\x97");
    Frame();
    EXPECT_EQ(text->text(), "\xe4\xbd\xa0\xe5\xa5\xbd<alpha=#00>\xe5\x90\x97");
}

TEST_F(TypeWriterTest, FinishingStates) {
    EXPECT_TRUE(writer->IsDisplayFinished());  // idle after construction
    writer->StartPlay("abc");
    EXPECT_FALSE(writer->IsDisplayFinished());
    // FinishDisplay drops the text and stays silent, while ForceFinish below shows the full text,
    // tags included, and calls back.
    writer->FinishDisplay();
    EXPECT_TRUE(writer->IsDisplayFinished());
    EXPECT_EQ(text->text(), "");
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(done, 0);  // the stopped routine never calls back

    writer->StartPlay("a<b>bc</b>");
    writer->ForceFinish();
    EXPECT_TRUE(writer->IsDisplayFinished());
    EXPECT_EQ(text->text(), "a<b>bc</b>");
    EXPECT_EQ(done, 1);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(done, 1);  // once: the routine was stopped

    // A callback that finishes again from inside is not called back twice.
    writer->DisplayCallback = [this] {
        // The counter goes from 1 to 2 and no further. The writer must count as finished before it
        // calls back, or this nested ForceFinish would recurse without end.
        ++done;
        writer->ForceFinish();
    };
    writer->StartPlay("ab");
    writer->ForceFinish();
    EXPECT_EQ(done, 2);
}

TEST_F(TypeWriterTest, StartPlayRestartsAndThePauseCarriesOver) {
    writer->SetSpeed(0.1f);
    writer->StartPlay("abcdef");
    eng.Step(0.1f);
    eng.Step(0.1f);
    writer->StartPlay("xyz");
    // The index starts again at 0 even though x is already on show, while the pause of 0.1 set
    // before the first play is kept.
    EXPECT_EQ(writer->strIndex, 0);
    EXPECT_EQ(text->text(), "x<alpha=#00>yz");
    EXPECT_FLOAT_EQ(writer->currentPause, 0.1f);
    writer->SpeedUpDisplay();
    EXPECT_FLOAT_EQ(writer->currentPause, 0.01f);
}

TEST_F(TypeWriterTest, TheBackgroundGrowsWithTheText) {
    engine::SceneObject* bgObject = engine::SceneObject::Create("Bg");
    auto* bgRect = bgObject->AddComponent<engine::RectTransform>();
    bgRect->SetSizeDelta({300, 50});
    auto* bg = bgObject->AddComponent<engine::Image>();
    // The width of 100 makes the text wrap: ten characters of 10 units fit a line, so 25
    // characters need three lines, and three lines of 20 give the height of 60.
    o->AddComponent<engine::RectTransform>()->SetSizeDelta({100, 10});
    text->fontSize = 20;
    writer->SetInfoBg(bg, true);
    writer->StartPlay("aaaaaaaaaaaaaaaaaaaaaaaaa");  // 25 narrow characters: 250 units, 3 lines
    // The size from before the growth is kept here, although the background itself is already
    // taller.
    EXPECT_EQ(writer->oldInfoBgSize, (engine::Vector2{300, 50}));
    EXPECT_FLOAT_EQ(writer->CurrentTextHeight, 60);  // the hidden rest is laid out too
    EXPECT_EQ(bgRect->sizeDelta(), (engine::Vector2{300, 150}));
    // Not variable: no background at all.
    writer->SetInfoBg(bg, false);
    EXPECT_EQ(writer->InfoBg.Get(), nullptr);
}

}  // namespace
