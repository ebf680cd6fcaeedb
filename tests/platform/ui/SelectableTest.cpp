/*
 * Checks how buttons, toggles and event triggers answer to pointer input. Each test puts a control
 * on the canvas, feeds pointer events to the event system at the control's centre and looks at the
 * callbacks and state. No engine step is run in between, so the reactions must happen within the
 * event calls themselves.
 */
#include <gtest/gtest.h>

#include "platform/engine/Canvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Toggle.h"
#include "tests/platform/ui/UITestSupport.h"

using namespace engine;

namespace {

using SelectableTest = ui_test::UIScene;

// Press and release at the same point with the same pointer id, which together make a click.
void Tap(ui::EventSystem* es, Vector2 at) {
    es->PointerDown(0, at);
    es->PointerUp(0, at);
}

TEST_F(SelectableTest, AButtonClicksWhileItTakesInput) {
    SceneObject* o = Box("Button", {540, 960}, {300, 100});
    auto* button = o->AddComponent<ui::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Tap(events, {540, 960});
    EXPECT_EQ(clicks, 1);
    // Pressing selected it.
    EXPECT_EQ(events->currentSelectedObject(), o);
    // A canvas group above that forbids interaction stops it; so does its own flag.
    auto* group = canvasObject->AddComponent<CanvasGroup>();
    group->interactable = false;
    Tap(events, {540, 960});
    EXPECT_EQ(button->currentSelectionState(), ui::SelectionState::Disabled);
    group->interactable = true;
    button->interactable = false;
    Tap(events, {540, 960});
    // Press() reports whether it took effect. With the button's own flag off it returns false, and
    // the count stays at 1 through both blocked taps and this call.
    EXPECT_FALSE(button->Press());
    EXPECT_EQ(clicks, 1);
    // The engine's Click() still works for code that presses it.
    button->interactable = true;
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(clicks, 2);
}

TEST_F(SelectableTest, TheSelectionStateFollowsThePointer) {
    auto* button = Box("Button", {540, 960}, {300, 100})->AddComponent<ui::Button>();
    EXPECT_EQ(button->currentSelectionState(), ui::SelectionState::Normal);
    // The pointer id is 3 throughout, since the states must not depend on pointer 0.
    events->PointerMove(3, {540, 960});
    EXPECT_EQ(button->currentSelectionState(), ui::SelectionState::Highlighted);
    events->PointerDown(3, {540, 960});
    EXPECT_EQ(button->currentSelectionState(), ui::SelectionState::Pressed);
    events->PointerUp(3, {540, 960});
    // The press also selected the button, and that selection outlasts the release.
    EXPECT_EQ(button->currentSelectionState(), ui::SelectionState::Selected);
    events->SetSelectedObject(nullptr);
    // Clearing the selection gives Normal, not Highlighted, although the pointer never moved away:
    // the release ended the hover too.
    EXPECT_EQ(button->currentSelectionState(), ui::SelectionState::Normal);
}

TEST_F(SelectableTest, AToggleFlipsAndTells) {
    auto* toggle = Box("Toggle", {540, 960}, {100, 100})->AddComponent<ui::Toggle>();
    std::vector<bool> told;
    toggle->onValueChanged.AddListener([&](bool on) { told.push_back(on); });
    Tap(events, {540, 960});
    Tap(events, {540, 960});
    toggle->SetIsOn(true);  // unchanged: nothing told
    toggle->SetIsOnWithoutNotify(false);
    // The toggle starts on, so the first tap tells false and the second true. The silent change to
    // false is missing from the list but shows in isOn().
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    EXPECT_FALSE(toggle->isOn());
    toggle->interactable = false;
    Tap(events, {540, 960});
    EXPECT_FALSE(toggle->isOn());
}

TEST_F(SelectableTest, EventTriggerEntriesRunByKind) {
    auto* trigger = Box("Target", {540, 960}, {100, 100})->AddComponent<ui::EventTrigger>();
    std::vector<std::string> ran;
    ui::EventTrigger::Entry click;
    click.eventID = ui::EventTriggerType::PointerClick;
    // A new entry already owns a callback object, so listeners can be added without assigning one.
    click.callback->AddListener([&](ui::BaseEventData&) { ran.push_back("click"); });
    ui::EventTrigger::Entry down;
    down.eventID = ui::EventTriggerType::PointerDown;
    down.callback->AddListener([&](ui::BaseEventData& e) {
        // The listener receives the base type; the cast shows that a pointer event arrives with
        // its full pointer data.
        ran.push_back(dynamic_cast<ui::PointerEventData*>(&e) ? "down with pointer data" : "down");
    });
    ui::EventTrigger::Entry empty;
    empty.callback = nullptr;
    // Entries are picked by event kind first, so "down" runs before the click listed ahead of it.
    // The click entry is listed twice and runs twice, and the one with a null callback is skipped.
    trigger->triggers = {click, down, empty, click};
    Tap(events, {540, 960});
    EXPECT_EQ(ran, (std::vector<std::string>{"down with pointer data", "click", "click"}));
}

}  // namespace
