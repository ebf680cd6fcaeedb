/*
 * Checks two small input widgets by their visible effects. The toggle test reads which of two
 * child objects is active after each change of state. The drag test collects the raised events as
 * strings in one list, so a single comparison covers their order, their data and the absence of
 * others. It calls the handlers directly, without an event system.
 */
#include "presentation/ui/BXToggle.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/ui/EventData.h"
#include "presentation/ui/RaycastItemDrag.h"

using BX::UI::BXToggle;
using BX::UI::RaycastItemDrag;

namespace {

TEST(BXToggleTest, ShowsTheObjectOfItsStateFromTheStartAndFollowsItsValue) {
    engine::Engine eng;
    engine::SceneObject* o = engine::SceneObject::Create("Music");
    engine::SceneObject* off = engine::SceneObject::Create("Off", o);
    engine::SceneObject* on = engine::SceneObject::Create("On", o);
    // The toggle is added while its object is inactive, so both references are set before it wakes
    // and first applies its state.
    o->SetActive(false);
    auto* toggle = o->AddComponent<BXToggle>();
    toggle->objIsOnFalse = off;
    toggle->objIsOnTrue = on;
    o->SetActive(true);  // wakes: on by default
    EXPECT_FALSE(off->activeSelf());
    EXPECT_TRUE(on->activeSelf());
    toggle->SetIsOn(false);
    EXPECT_TRUE(off->activeSelf());
    EXPECT_FALSE(on->activeSelf());
    toggle->SetUI(true);
    EXPECT_FALSE(off->activeSelf());
    EXPECT_TRUE(on->activeSelf());
    // A missing object is skipped.
    toggle->objIsOnFalse = nullptr;
    toggle->SetUI(false);
    EXPECT_FALSE(on->activeSelf());
}

TEST(RaycastItemDragTest, RaisesItsEventsOnlyWhileActive) {
    engine::Engine eng;
    engine::SceneObject* o = engine::SceneObject::Create("Card");
    RaycastItemDrag* drag = RaycastItemDrag::Get(o);
    EXPECT_EQ(RaycastItemDrag::Get(o), drag) << "one per object";
    std::vector<std::string> got;
    drag->onPointerDown().AddListener([&] { got.push_back("down"); });
    drag->onPointerUp().AddListener([&] { got.push_back("up"); });
    // std::to_string prints a float with six decimals, so x = 3 becomes 3.000000 in the expected
    // list.
    drag->onBeginDrag().AddListener([&](ui::PointerEventData& e) { got.push_back("begin " + std::to_string(e.position.x)); });
    drag->onDrag().AddListener([&](ui::PointerEventData&) { got.push_back("drag"); });
    drag->onEndDrag().AddListener([&](ui::PointerEventData&) { got.push_back("end"); });
    ui::PointerEventData e(nullptr);
    e.position = {3, 4};
    drag->OnPointerDown(e);
    drag->OnBeginDrag(e);
    drag->OnDrag(e);
    drag->OnEndDrag(e);
    drag->OnPointerUp(e);
    // From here the handlers are called on a disabled component and must add nothing to the list.
    drag->SetEnabled(false);
    drag->OnPointerDown(e);
    drag->OnDrag(e);
    EXPECT_EQ(got, (std::vector<std::string>{"down", "begin 3.000000", "drag", "end", "up"}));
}

}  // namespace
