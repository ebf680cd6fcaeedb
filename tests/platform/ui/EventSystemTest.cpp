#include "platform/ui/EventSystem.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Canvas.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/ui/ExecuteEvents.h"
#include "tests/platform/ui/UITestSupport.h"

using namespace engine;
using ui::PointerEventData;

namespace {

// Writes "<object>.<event>" into a shared journal for every pointer event it gets.
class Recorder : public Component,
                 public ui::IPointerEnterHandler,
                 public ui::IPointerExitHandler,
                 public ui::IPointerDownHandler,
                 public ui::IPointerUpHandler,
                 public ui::IPointerClickHandler,
                 public ui::IInitializePotentialDragHandler,
                 public ui::IBeginDragHandler,
                 public ui::IDragHandler,
                 public ui::IEndDragHandler,
                 public ui::IDropHandler,
                 public ui::IScrollHandler,
                 public ui::ISelectHandler,
                 public ui::IDeselectHandler {
public:
    explicit Recorder(std::vector<std::string>* journal) : journal_(journal) {}
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData& e) override { Note("click" + std::to_string(e.clickCount)); }
    void OnInitializePotentialDrag(PointerEventData&) override { Note("potential"); }
    void OnBeginDrag(PointerEventData&) override { Note("begin"); }
    void OnDrag(PointerEventData&) override { Note("drag"); }
    void OnEndDrag(PointerEventData&) override { Note("end"); }
    void OnDrop(PointerEventData&) override { Note("drop"); }
    void OnScroll(PointerEventData& e) override { Note("scroll" + std::to_string(static_cast<int>(e.scrollDelta.y))); }
    void OnSelect(ui::BaseEventData&) override { Note("select"); }
    void OnDeselect(ui::BaseEventData&) override { Note("deselect"); }

private:
    void Note(const std::string& what) { journal_->push_back(name() + "." + what); }
    std::vector<std::string>* journal_;
};

// Only takes clicks.
class ClickOnly : public Component, public ui::IPointerClickHandler {
public:
    int clicks = 0;
    void OnPointerClick(PointerEventData&) override { ++clicks; }
};

struct EventSystemTest : ui_test::UIScene {
    std::vector<std::string> journal;
    std::vector<ui::RaycastResult> hits;

    std::vector<std::string> HitNames(Vector2 at) {
        events->RaycastAll(at, hits);
        std::vector<std::string> names;
        for (const auto& h : hits) names.push_back(h.sceneObject->name());
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(EventSystemTest, RaycastAllPutsWhatIsDrawnOnTopFirst) {
    Box("Back", {540, 960}, {400, 400});
    SceneObject* front = Box("Front", {540, 960}, {200, 200});
    Box("Label", {540, 960}, {50, 50}, front);
    Box("Elsewhere", {100, 100}, {50, 50});
    // Later siblings and children draw over earlier ones.
    EXPECT_EQ(HitNames({540, 960}), (Names{"Label", "Front", "Back"}));
    EXPECT_EQ(HitNames({540 + 150, 960}), (Names{"Back"}));
    // Minimum edges are in, maximum edges out.
    EXPECT_EQ(HitNames({440, 860}), (Names{"Front", "Back"}));
    EXPECT_EQ(HitNames({640, 1060}), (Names{"Back"}));
    EXPECT_TRUE(HitNames({1000, 1900}).empty());
}

TEST_F(EventSystemTest, RaycastAllSkipsWhatCannotBeHit) {
    Box("Back", {540, 960}, {400, 400});
    Box("NotATarget", {540, 960}, {400, 400})->GetComponent<Image>()->raycastTarget = false;
    Box("Hidden", {540, 960}, {400, 400})->SetActive(false);
    Box("Plain", {540, 960}, {400, 400}, nullptr, false);
    SceneObject* group = Box("Group", {540, 960}, {400, 400}, nullptr, false);
    group->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Box("InGroup", {540, 960}, {100, 100}, group);
    // A transparent image still takes ray casts (a blocker is one).
    Box("Clear", {540, 960}, {400, 400})->GetComponent<Image>()->color = Color::clear();
    EXPECT_EQ(HitNames({540, 960}), (Names{"Clear", "Back"}));
}

TEST_F(EventSystemTest, RaycastAllOrdersCanvasesBySorting) {
    Box("Low", {540, 960}, {400, 400});
    // A nested canvas that overrides sorting draws above its parent canvas's content,
    // and needs a ray caster of its own.
    SceneObject* popup = Box("Popup", {540, 960}, {300, 300}, nullptr, false);
    auto* popupCanvas = popup->AddComponent<ui::Canvas>();
    popupCanvas->overrideSorting = true;
    popupCanvas->sortingOrder = 5;
    Box("Row", {540, 960}, {100, 100}, popup);
    EXPECT_EQ(HitNames({540, 960}), (Names{"Low"}));
    popup->AddComponent<ui::GraphicRaycaster>();
    EXPECT_EQ(HitNames({540, 960}), (Names{"Row", "Low"}));
    // Without overriding, the nested canvas sorts with its parent: depth decides.
    popupCanvas->overrideSorting = false;
    EXPECT_EQ(popupCanvas->renderOrder(), 0);
    // A second overlay canvas with a higher order comes first.
    SceneObject* top = SceneObject::Create("TopCanvas");
    top->AddComponent<RectTransform>();
    top->AddComponent<ui::Canvas>()->sortingOrder = 10;
    top->AddComponent<ui::GraphicRaycaster>();
    Box("Mask", {540, 960}, {1080, 1920}, top);
    EXPECT_EQ(HitNames({540, 960}).front(), "Mask");
}

TEST_F(EventSystemTest, ATapClicksTheObjectThatTookThePress) {
    SceneObject* button = Box("Button", {540, 960}, {300, 100});
    button->AddComponent<Recorder>(&journal);
    Box("Label", {540, 960}, {100, 50}, button);  // no handlers: the events go up to the button
    events->PointerDown(0, {540, 960});
    events->PointerUp(0, {540, 960});
    EXPECT_EQ(journal,
              (Names{"Button.enter", "Button.down", "Button.potential", "Button.up", "Button.click1", "Button.exit"}));
}

TEST_F(EventSystemTest, AReleaseElsewhereIsNoClick) {
    Box("A", {300, 960}, {200, 200})->AddComponent<Recorder>(&journal);
    Box("B", {800, 960}, {200, 200})->AddComponent<Recorder>(&journal);
    events->PointerDown(0, {300, 960});
    events->PointerUp(0, {800, 960});
    // The release goes to the object that took the press; B never took part.
    EXPECT_EQ(journal, (Names{"A.enter", "A.down", "A.potential", "A.up", "A.exit"}));
}

TEST_F(EventSystemTest, ADragPastTheThresholdBeginsADragInsteadOfAClick) {
    SceneObject* list = Box("List", {540, 960}, {800, 800});
    list->AddComponent<Recorder>(&journal);
    events->PointerDown(0, {540, 960});
    events->PointerMove(0, {540, 965});  // 5 px: still a press
    events->PointerMove(0, {540, 975});  // 15 px: the drag begins
    events->PointerMove(0, {540, 990});
    events->PointerUp(0, {540, 990});
    // The list took both the press and the drag, so the release on it still clicks (a
    // click handler that minds drags reads `dragging`), and nothing is dropped.
    EXPECT_EQ(journal, (Names{"List.enter", "List.down", "List.potential", "List.begin", "List.drag", "List.drag",
                              "List.up", "List.click1", "List.end", "List.exit"}));
}

// Takes presses and clicks, not drags.
class Presser : public Component, public ui::IPointerDownHandler, public ui::IPointerUpHandler, public ui::IPointerClickHandler {
public:
    explicit Presser(std::vector<std::string>* journal) : journal_(journal) {}
    void OnPointerDown(PointerEventData&) override { journal_->push_back(name() + ".down"); }
    void OnPointerUp(PointerEventData&) override { journal_->push_back(name() + ".up"); }
    void OnPointerClick(PointerEventData&) override { journal_->push_back(name() + ".click"); }

private:
    std::vector<std::string>* journal_;
};

TEST_F(EventSystemTest, ADragAwayFromAButtonReleasesItAndDragsTheList) {
    SceneObject* list = Box("List", {540, 960}, {800, 800});
    list->AddComponent<Recorder>(&journal);
    Box("Cell", {540, 960}, {200, 100}, list)->AddComponent<Presser>(&journal);
    events->PointerDown(0, {540, 960});
    events->PointerMove(0, {540, 1000});
    events->PointerUp(0, {540, 960});
    // The cell took the press, the list the drag: once the drag began the cell was let go,
    // so the release back on the cell is no click but a drop on the list.
    EXPECT_EQ(journal, (Names{"List.enter", "Cell.down", "List.potential", "List.begin", "Cell.up", "List.drag",
                              "List.drop", "List.end", "List.exit"}));
}

TEST_F(EventSystemTest, EnterAndExitFollowThePointerUpToTheSharedParent) {
    SceneObject* panel = Box("Panel", {540, 960}, {800, 800});
    panel->AddComponent<Recorder>(&journal);
    Box("Left", {340, 960}, {200, 200}, panel)->AddComponent<Recorder>(&journal);
    Box("Right", {740, 960}, {200, 200}, panel)->AddComponent<Recorder>(&journal);
    events->PointerMove(1, {340, 960});
    events->PointerMove(1, {740, 960});
    events->PointerMove(1, {50, 50});
    // Leaving everything exits what is hovered in the order it was entered.
    EXPECT_EQ(journal, (Names{"Left.enter", "Panel.enter", "Left.exit", "Right.enter", "Panel.exit", "Right.exit"}));
    EXPECT_FALSE(events->IsPointerOverObject());
}

TEST_F(EventSystemTest, ScrollGoesToTheNearestScrollHandler) {
    SceneObject* list = Box("List", {540, 960}, {800, 800});
    list->AddComponent<Recorder>(&journal);
    Box("Cell", {540, 960}, {200, 100}, list);
    events->Scroll({540, 960}, {0, -3});
    EXPECT_EQ(journal, (Names{"List.scroll-3"}));
}

TEST_F(EventSystemTest, APressSelectsAndAPressElsewhereDeselects) {
    SceneObject* a = Box("A", {300, 960}, {200, 200});
    a->AddComponent<Recorder>(&journal);
    events->SetSelectedObject(a);
    EXPECT_EQ(events->currentSelectedObject(), a);
    events->PointerDown(0, {900, 100});  // nothing there
    EXPECT_EQ(events->currentSelectedObject(), nullptr);
    EXPECT_EQ(journal, (Names{"A.select", "A.deselect"}));
}

TEST_F(EventSystemTest, QuickPressesOnOneTargetCountClicks) {
    Box("Button", {540, 960}, {300, 100})->AddComponent<Recorder>(&journal);
    for (int i = 0; i < 2; ++i) {
        events->PointerDown(0, {540, 960});
        events->PointerUp(0, {540, 960});
        eng.Step(0.1f);
    }
    eng.Step(0.5f);
    events->PointerDown(0, {540, 960});
    events->PointerUp(0, {540, 960});
    std::vector<std::string> clicks;
    for (const auto& j : journal)
        if (j.find("click") != std::string::npos) clicks.push_back(j);
    EXPECT_EQ(clicks, (Names{"Button.click1", "Button.click2", "Button.click1"}));
}

// Throws from its click handler.
class Throwing : public Component, public ui::IPointerClickHandler {
public:
    void OnPointerClick(PointerEventData&) override { throw std::runtime_error("broken handler"); }
};

TEST_F(EventSystemTest, AFailingHandlerIsLoggedAndTheOthersStillRun) {
    SceneObject* button = Box("Button", {540, 960}, {300, 100});
    button->AddComponent<Throwing>();
    auto* after = button->AddComponent<ClickOnly>();
    LogCapture log;
    ui::PointerEventData data(events);
    EXPECT_TRUE(ui::ExecuteEvents::Execute(button, data, &ui::IPointerClickHandler::OnPointerClick));
    EXPECT_EQ(after->clicks, 1);
    EXPECT_TRUE(log.ContainsFragment("broken handler"));
}

// Destroys the object it sits on from its click handler.
class SelfDestroying : public Component, public ui::IPointerClickHandler {
public:
    void OnPointerClick(PointerEventData&) override { DestroyImmediate(sceneObject()); }
};

TEST_F(EventSystemTest, AHandlerMayDestroyItsObject) {
    SceneObject* button = Box("Button", {540, 960}, {300, 100});
    button->AddComponent<SelfDestroying>();
    button->AddComponent<ClickOnly>();
    Handle<SceneObject> h(button);
    events->PointerDown(0, {540, 960});
    events->PointerUp(0, {540, 960});
    EXPECT_EQ(h.Get(), nullptr);
    events->PointerDown(0, {540, 960});  // the pointer's old targets are gone: nothing breaks
    events->PointerUp(0, {540, 960});
}

TEST_F(EventSystemTest, ExecuteHierarchyFindsTheNearestHandlerAbove) {
    SceneObject* button = Box("Button", {540, 960}, {300, 100});
    auto* click = button->AddComponent<ClickOnly>();
    SceneObject* label = Box("Label", {540, 960}, {100, 50}, button);
    ui::PointerEventData data(events);
    EXPECT_EQ(ui::ExecuteEvents::ExecuteHierarchy(label, data, &ui::IPointerClickHandler::OnPointerClick), button);
    EXPECT_EQ(click->clicks, 1);
    // A disabled handler does not count.
    click->SetEnabled(false);
    EXPECT_EQ(ui::ExecuteEvents::ExecuteHierarchy(label, data, &ui::IPointerClickHandler::OnPointerClick), nullptr);
}

}  // namespace

namespace {

TEST_F(EventSystemTest, TouchesAndTheMouseOfTheEngineInputArePointers) {
    auto* click = Box("Button", {540, 960}, {300, 100})->AddComponent<ClickOnly>();
    SceneObject* list = Box("List", {200, 400}, {300, 600});
    list->AddComponent<Recorder>(&journal);
    engine::Input::BeginTouch(7, {540, 960});
    eng.Step(0.02f);
    EXPECT_TRUE(events->IsPointerDown(7));
    engine::Input::EndTouch(7);
    eng.Step(0.02f);
    eng.Step(0.02f);
    EXPECT_EQ(click->clicks, 1);
    // A finger dragging the list, frame by frame.
    engine::Input::BeginTouch(1, {200, 400});
    eng.Step(0.02f);
    engine::Input::MoveTouch(1, {200, 450});
    eng.Step(0.02f);
    engine::Input::EndTouch(1);
    eng.Step(0.02f);
    EXPECT_EQ(journal, (Names{"List.enter", "List.down", "List.potential", "List.begin", "List.drag", "List.up",
                              "List.click1", "List.end", "List.exit"}));
    // The mouse, with no finger down.
    engine::Input::SetMousePosition({540, 960});
    engine::Input::PressMouseButton(0);
    eng.Step(0.02f);
    engine::Input::ReleaseMouseButton(0);
    eng.Step(0.02f);
    EXPECT_EQ(click->clicks, 2);
    // An event system told not to read the input takes only what is fed to it.
    events->readsEngineInput = false;
    engine::Input::BeginTouch(2, {540, 960});
    eng.Step(0.02f);
    engine::Input::EndTouch(2);
    eng.Step(0.02f);
    eng.Step(0.02f);
    EXPECT_EQ(click->clicks, 2);
}

}  // namespace
