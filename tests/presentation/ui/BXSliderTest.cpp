/*
 * Checks how a slider turns its value into the look of its fill, either through the anchors of a
 * child rect or through the fill amount of an Image. The fixture supplies a bar with one fill
 * child and a range of 0 to 10, so a value of 5 means 0.5. The tests then change the value, range,
 * direction or fill and read back the rect, the image and the slider.
 */
#include "presentation/ui/BXSlider.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"

using BX::UI::BXSlider;
using Direction = BX::UI::BXSlider::Direction;

namespace {

// A slider whose fill is a child of its "Bar" container.
struct SliderTest : ::testing::Test {
    // Members are built in declaration order, so the engine exists before the initialiser of bar
    // creates an object, and it is destroyed last.
    engine::Engine eng;
    engine::SceneObject* bar = engine::SceneObject::Create("Bar");
    BXSlider* slider = nullptr;
    engine::RectTransform* fill = nullptr;

    void SetUp() override {
        bar->AddComponent<engine::RectTransform>();
        engine::SceneObject* f = engine::SceneObject::Create("Fill", bar);
        fill = f->AddComponent<engine::RectTransform>();
        slider = bar->AddComponent<BXSlider>();
        slider->SetFillRect(fill);
        slider->SetMaxValue(10);
    }
};

TEST_F(SliderTest, TheFillsAnchorsFollowTheDirection) {
    struct Case {
        const char* name;
        Direction direction;
        engine::Vector2 anchorMin, anchorMax;
    } cases[] = {
        {"left to right", Direction::LeftToRight, {0, 0}, {0.5f, 1}},
        {"right to left", Direction::RightToLeft, {0.5f, 0}, {1, 1}},
        {"bottom to top", Direction::BottomToTop, {0, 0}, {1, 0.5f}},
        {"top to bottom", Direction::TopToBottom, {0, 0.5f}, {1, 1}},
    };
    // 5 in 0 to 10 normalises to 0.5, the coordinate of the moving edge in each case above.
    slider->SetValue(5);
    // Run through the directions twice: each resets the anchor it does not move.
    for (int pass = 0; pass < 2; ++pass)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            slider->SetDirection(c.direction);
            EXPECT_EQ(fill->anchorMin(), c.anchorMin);
            EXPECT_EQ(fill->anchorMax(), c.anchorMax);
        }
}

TEST_F(SliderTest, AFilledImageTakesTheNormalisedValueAsItsFillAmount) {
    auto* image = fill->sceneObject()->AddComponent<engine::Image>();
    image->type = engine::Image::Type::Filled;
    const engine::Vector2 anchorMax = fill->anchorMax();
    slider->SetEnabled(false);
    slider->SetEnabled(true);  // the image is found when the slider is enabled
    slider->SetValue(2.5f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.25f);
    EXPECT_EQ(fill->anchorMax(), anchorMax) << "the anchors stay";
}

TEST_F(SliderTest, ValuesAreClampedAndTheRangeReclampsThem) {
    slider->SetValue(12);
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(slider->normalizedValue(), 1);
    // The stored 10 is above the new maximum, so it drops to 4; 4/4 = 1 keeps the fill full.
    slider->SetMaxValue(4);
    EXPECT_EQ(slider->value(), 4);
    EXPECT_EQ(fill->anchorMax(), (engine::Vector2{1, 1}));
    slider->SetNormalizedValue(0.25f);
    EXPECT_EQ(slider->value(), 1);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.25f);
    // The range is now 4 to 4: the value rises from 1 to 4, and the normalised value must be 0
    // rather than the result of 0/0.
    slider->SetMinValue(4);
    EXPECT_EQ(slider->value(), 4);
    EXPECT_EQ(slider->normalizedValue(), 0) << "min and max equal";
}

TEST_F(SliderTest, WithoutAContainerNothingIsDrawn) {
    engine::SceneObject* lone = engine::SceneObject::Create("Lone");
    auto* rect = lone->AddComponent<engine::RectTransform>();
    rect->SetAnchorMax({0.3f, 0.3f});
    // Lone has no parent and so no container: its anchors must keep the 0.3 set above while the
    // value still changes.
    slider->SetFillRect(rect);
    slider->SetValue(5);
    EXPECT_EQ(rect->anchorMax(), (engine::Vector2{0.3f, 0.3f}));
    EXPECT_EQ(slider->value(), 5);
    slider->SetFillRect(nullptr);
    slider->SetValue(6);  // no fill: the value only
    EXPECT_EQ(slider->value(), 6);
}

}  // namespace
