/*
 * Checks how a dropdown's row passes clicks and cancels on to its dropdown, and how the bridge
 * passes a row's data to a Lua instance. SetData gives the row an index, a header flag and an
 * IDropdown, and a later click uses them to choose between opening the list and picking the index.
 * The native tests read the outcome from a fake dropdown's call log, so no real list opens. The
 * bridge test reads it from the Lua global `got`, which the script's own SetData fills.
 */
#include "presentation/ui/BXDropdownItem.h"

#include <gtest/gtest.h>

#include "platform/ui/EventSystem.h"
#include "tests/shell/components/LuaComponentFixture.h"

using BX::UI::BXDropdownItem;
using BX::UI::BXDropdownItemBridge;

namespace {

// A dropdown that records what its rows ask of it.
class FakeDropdown : public engine::Component, public BX::UI::IDropdown {
public:
    // One list for all three calls, so a test can check their order as well as their number.
    std::vector<std::string> calls;
    int value = 0;
    void Show() override { calls.push_back("Show"); }
    void Hide() override { calls.push_back("Hide"); }
    void SetValue(int v) override {
        value = v;
        calls.push_back("SetValue " + std::to_string(v));
    }
};

struct DropdownItemTest : ::testing::Test {
    engine::Engine eng;
    FakeDropdown* dropdown = engine::SceneObject::Create("Dropdown")->AddComponent<FakeDropdown>();
    BXDropdownItem* item = engine::SceneObject::Create("Row")->AddComponent<BXDropdownItem>();
    ui::PointerEventData pointer{nullptr};
    ui::BaseEventData base{nullptr};
};

TEST_F(DropdownItemTest, AHeaderOpensTheListAndARowPicksItsIndex) {
    item->SetData(-1, true, dropdown);
    item->OnPointerClick(pointer);
    item->SetData(3, false, dropdown);
    EXPECT_EQ(item->idx, 3);
    EXPECT_FALSE(item->isHeader);
    // A row sets the value before it hides the list. The cancel that follows adds only a second
    // Hide and leaves the value alone.
    item->OnPointerClick(pointer);
    item->OnCancel(base);
    EXPECT_EQ(dropdown->calls, (std::vector<std::string>{"Show", "SetValue 3", "Hide", "Hide"}));
}

TEST_F(DropdownItemTest, WithoutADropdownNothingHappens) {
    item->OnPointerClick(pointer);  // never given one
    item->SetData(1, false, dropdown);
    // The row must notice that its dropdown is gone: it reports null, and the click and cancel
    // below do nothing.
    engine::DestroyImmediate(dropdown->sceneObject());
    EXPECT_EQ(item->dropdown(), nullptr);
    item->OnPointerClick(pointer);
    item->OnCancel(base);
}

TEST_F(DropdownItemTest, EnteringARowSelectsIt) {
    auto* es = engine::SceneObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
    item->OnPointerEnter(pointer);
    EXPECT_EQ(es->currentSelectedObject(), item->sceneObject());
    EXPECT_EQ(item->currentSelectionState(), ui::SelectionState::Selected);
}

class DropdownBridgeTest : public testcomp::LuaComponentTest {};

TEST_F(DropdownBridgeTest, TheLuaInstanceGetsTheRowsData) {
    ASSERT_TRUE(Run(R"(
        Row = {}
        Row.__index = Row
        function Row.new() return setmetatable({}, Row) end
        function Row:SetData(idx, header, dropdown)
            got = {self == nil, idx, header, dropdown and dropdown.sceneObject.name or "none"}
        end
    )"));
    auto* dropdown = engine::SceneObject::Create("Dropdown")->AddComponent<FakeDropdown>();
    BxLuaComponent* lua = MakeActive("Item", "Row");
    auto* bridge = lua->sceneObject()->AddComponent<BXDropdownItemBridge>();
    bridge->SetData(3, false, dropdown);
    EXPECT_EQ(bridge->idx, 3);
    // `got[1]` is false when the method received its instance as `self`, so the bridge calls it as
    // a method and not as a plain function.
    EXPECT_TRUE(Run(R"(assert(got[1] == false and got[2] == 3 and got[3] == false and got[4] == "Dropdown"))"));
    bridge->SetData(0, true, nullptr);
    EXPECT_TRUE(Run(R"(assert(got[2] == 0 and got[3] == true and got[4] == "none"))"));
    // A row without a Lua component keeps its data and calls nothing.
    auto* plain = engine::SceneObject::Create("Plain")->AddComponent<BXDropdownItemBridge>();
    plain->SetData(2, false, dropdown);
    EXPECT_EQ(plain->idx, 2);
}

}  // namespace
