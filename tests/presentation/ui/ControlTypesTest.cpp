/*
 * Checks that the UI controls can be authored as JSON and come out working. The test registers the
 * types, builds one panel holding a button, a toggle, a slider and a dropdown, and reads each
 * control back through its child's name. It then copies the button to see that its settings and
 * its generated child survive.
 */
#include "presentation/ui/ControlTypes.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/ObjectTree.h"
#include "platform/ui/UITypes.h"
#include "presentation/ui/BXButton.h"
#include "presentation/ui/BXDropdown.h"
#include "presentation/ui/BXSlider.h"
#include "presentation/ui/BXToggle.h"
#include "presentation/ui/UIWidgetTypes.h"

using namespace BX::UI;

namespace {

// Authored controls come out of a tree with their fields, references resolved below the
// object, and keep them through a copy.
TEST(ControlTypesTest, TreesMakeTheControlsAndCopiesKeepTheirSettings) {
    engine::Engine eng;
    // Both registrations must come before the tree is built, because the component names in the
    // JSON are looked up among the registered types.
    ui::RegisterUITypes();
    BX::Presentation::RegisterUIWidgetTypes();
    engine::SceneObject* panel = engine::InstantiateTree(R"({"name": "Panel", "children": [
        {"name": "Buy", "components": [{"type": "RectTransform"}, {"type": "BXButton", "pressScale": 0.8,
            "buttonEffect": "coin", "timeThreshold": 0.3, "longPressStatus": 2, "clickCooldown": 0.5,
            "raycastAreaDelta": [10, 20, 30, 40]}]},
        {"name": "Music", "components": [{"type": "BXToggle", "isOn": false, "objIsOnFalse": "Off",
            "objIsOnTrue": "On"}], "children": [{"name": "Off"}, {"name": "On"}]},
        {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "BXSlider", "fillRect": "Fill",
            "direction": 2, "maxValue": 10, "value": 5}],
            "children": [{"name": "Fill", "components": [{"type": "RectTransform"}]}]},
        {"name": "Sort", "components": [{"type": "RectTransform"}, {"type": "BXDropdown", "content": "List",
            "dropdownItem": "Item", "totalCount": 4}], "children": [
            {"name": "Item", "components": [{"type": "RectTransform"}, {"type": "BXDropdownItem"}]},
            {"name": "List", "active": false, "components": [{"type": "RectTransform"}]}]}
    ]})");
    ASSERT_NE(panel, nullptr);
    auto* button = panel->transform().Find("Buy")->sceneObject()->GetComponent<BXButton>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->pressScale, 0.8f);
    EXPECT_EQ(button->buttonEffect, "coin");
    // Enum fields are authored as numbers: the 2 in the tree reads back as MULTIPLY.
    EXPECT_EQ(button->longPressStatus, LongPressStatus::MULTIPLY);
    EXPECT_EQ(button->raycastAreaDelta, (engine::Vector4{10, 20, 30, 40}));
    EXPECT_NE(button->raycastAreaRectTransform.Get(), nullptr) << "made when enabled";

    auto* toggle = panel->transform().Find("Music")->sceneObject()->GetComponent<BXToggle>();
    ASSERT_NE(toggle, nullptr);
    // The authored isOn of false has already been applied, so the Off child is the one shown.
    EXPECT_TRUE(toggle->objIsOnFalse->activeSelf());
    EXPECT_FALSE(toggle->objIsOnTrue->activeSelf());

    auto* slider = panel->transform().Find("Bar")->sceneObject()->GetComponent<BXSlider>();
    ASSERT_NE(slider, nullptr);
    // The value 5 survives only if it is clamped against the authored maximum of 10.
    EXPECT_EQ(slider->value(), 5);
    ASSERT_NE(slider->fillRect(), nullptr);
    // The authored direction 2 fills from the bottom up: full width, and 5/10 = 0.5 of the height.
    EXPECT_EQ(slider->fillRect()->anchorMax(), (engine::Vector2{1, 0.5f}));

    auto* dropdown = panel->transform().Find("Sort")->sceneObject()->GetComponent<BXDropdown>();
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(dropdown->totalCount, 4);
    // List is authored inactive, and a reference to it must resolve all the same.
    EXPECT_NE(dropdown->content.Get(), nullptr);
    EXPECT_NE(dropdown->dropdownItem.Get(), nullptr);

    // Only the Buy button is copied, together with the touch area child that it made when it was
    // enabled.
    engine::SceneObject* copy = engine::Instantiate(*button->sceneObject());
    auto* copied = copy->GetComponent<BXButton>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->pressScale, 0.8f);
    EXPECT_EQ(copied->clickCooldown, 0.5f);
    EXPECT_EQ(copied->timeThreshold, 0.3f);
    // A copy that made its own touch area beside the copied one would have two children here.
    EXPECT_EQ(copy->transform().childCount(), 1u) << "the touch area came along and is reused";
}

}  // namespace
