/*
 * Checks that UI components can be built from a JSON object tree and that copying an object keeps
 * their settings. Both tests register the UI types first, then compare fields on the resulting
 * components with the values put in. A last test covers the colour gradient by itself: its key
 * limit and its two ways of evaluating between keys.
 */
#include "platform/ui/UITypes.h"

#include <gtest/gtest.h>

#include "platform/engine/Image.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectTree.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LineRenderer.h"
#include "platform/ui/PolygonCollider2D.h"
#include "platform/ui/PostProcessVolume.h"
#include "platform/ui/ScrollRect.h"
#include "tests/platform/ui/UITestSupport.h"

using namespace engine;

namespace {

TEST(UITypesTest, ObjectTreesBuildTheUIComponents) {
    Engine e;
    // Registration comes before the tree is built, because the tree names its component types by
    // string.
    ui::RegisterUITypes();
    // The scroll view refers to "Content" by name, though that child is described only later in
    // the tree, so the reference has to be resolved once the children exist. Enumerations are
    // given as numbers: movementType 2 is Clamped and imageType 3 is Filled.
    SceneObject* root = InstantiateTree(std::string_view(R"({
        "name": "Root",
        "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 4},
                       {"type": "GraphicRaycaster"},
                       {"type": "ScrollRect", "content": "Content", "horizontal": false, "movementType": 2}],
        "children": [
            {"name": "Content", "components": [{"type": "RectTransform"},
                {"type": "VerticalLayoutGroup", "padding": [1, 2, 3, 4], "spacing": 6}]},
            {"name": "Ok", "components": [{"type": "RectTransform"}, {"type": "Image", "fillAmount": 0.25, "imageType": 3},
                                          {"type": "Button", "interactable": false}]},
            {"name": "Shape", "components": [{"type": "PolygonCollider2D", "offset": [1, 2],
                                              "points": [[0, 0], [1, 0], [0, 1]]},
                                             {"type": "PostProcessVolume", "vignette": {"intensity": 0.5}}]}]
    })"));
    // A fatal check, as the lines after it dereference root.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetComponent<ui::Canvas>()->sortingOrder, 4);
    auto* scroll = root->GetComponent<ui::ScrollRect>();
    EXPECT_EQ(scroll->content.Get(), root->transform().Find("Content")->sceneObject()->GetComponent<RectTransform>());
    EXPECT_EQ(scroll->movementType, ui::ScrollRect::MovementType::Clamped);
    // Padding is listed as left, right, top, bottom, so the fourth number is the bottom.
    EXPECT_EQ(root->transform().Find("Content")->sceneObject()->GetComponent<ui::VerticalLayoutGroup>()->padding.bottom, 4);
    SceneObject* ok = root->transform().Find("Ok")->sceneObject();
    // "Button" makes the UI's button, still found as the engine's.
    ASSERT_NE(ok->GetComponent<ui::Button>(), nullptr);
    EXPECT_FALSE(ok->GetComponent<Button>()->interactable);
    EXPECT_FLOAT_EQ(ok->GetComponent<Image>()->fillAmount(), 0.25f);
    EXPECT_EQ(ok->GetComponent<Image>()->type, Image::Type::Filled);
    SceneObject* shape = root->transform().Find("Shape")->sceneObject();
    EXPECT_EQ(shape->GetComponent<ui::PolygonCollider2D>()->points().size(), 3u);
    // The nested "vignette" object becomes a setting inside the volume's profile, not a field of
    // the volume itself.
    EXPECT_FLOAT_EQ(shape->GetComponent<ui::PostProcessVolume>()->profile->GetSetting<ui::Vignette>()->intensity, 0.5f);
}

TEST(UITypesTest, CopiesKeepTheUISettings) {
    Engine e;
    ui::RegisterUITypes();
    SceneObject* o = SceneObject::Create("Icon");
    o->AddComponent<RectTransform>();
    auto* image = o->AddComponent<Image>();
    image->color = {1, 0, 0, 0.5f};
    // Both plain fields, such as color, and values set through methods, such as the fill amount,
    // the text and the line's positions, have to survive the copy.
    image->SetFillAmount(0.3f);
    o->AddComponent<Text>()->SetText("x");
    auto* line = o->AddComponent<ui::LineRenderer>();
    line->SetPositions({{1, 2, 3}});
    SceneObject* copy = Instantiate(*o);
    ASSERT_NE(copy->GetComponent<Image>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Image>()->color, (Color{1, 0, 0, 0.5f}));
    EXPECT_FLOAT_EQ(copy->GetComponent<Image>()->fillAmount(), 0.3f);
    EXPECT_EQ(copy->GetComponent<Text>()->text(), "x");
    EXPECT_EQ(copy->GetComponent<ui::LineRenderer>()->positions().size(), 1u);
}

TEST(GradientTest, KeysAreLimitedAndFixedModeSteps) {
    Engine e;
    ui::Gradient g;
    // Without any keys a gradient evaluates to white.
    EXPECT_EQ(g.Evaluate(0.5f), Color::white());
    std::vector<ui::GradientColorKey> keys;
    // Ten keys exceed the limit, with times spread evenly from 0 to 1.
    for (int i = 0; i < 10; ++i) keys.push_back({Color{i / 10.0f, 0, 0}, i / 9.0f});
    // The capture has to exist before the keys are set in order to see the warning.
    LogCapture log;
    g.SetColorKeys(keys);
    EXPECT_EQ(g.colorKeys().size(), ui::Gradient::kMaxKeys);
    // One warning covers the whole call, however many keys were dropped.
    EXPECT_EQ(log.Warnings().size(), 1u);
    // Setting keys replaces the earlier ones, so just these three count from here on.
    g.SetColorKeys({{Color{1, 0, 0}, 0.2f}, {Color{0, 1, 0}, 0.5f}, {Color{0, 0, 1}, 1}});
    g.mode = ui::Gradient::Mode::Fixed;
    // Fixed mode takes the first key whose time is not before the asked one: 0.1 gives the red key
    // at 0.2, 0.3 the green one at 0.5 and 0.7 the blue one at 1. A time exactly on a key, such as
    // 0.5, still belongs to that key. Alpha is 1 as no alpha keys were set.
    EXPECT_EQ(g.Evaluate(0.1f), (Color{1, 0, 0, 1}));
    EXPECT_EQ(g.Evaluate(0.3f), (Color{0, 1, 0, 1}));
    EXPECT_EQ(g.Evaluate(0.5f), (Color{0, 1, 0, 1}));
    EXPECT_EQ(g.Evaluate(0.7f), (Color{0, 0, 1, 1}));
    g.mode = ui::Gradient::Mode::Blend;
    // 0.35 is halfway between the red key at 0.2 and the green one at 0.5, so red has faded to
    // 0.5. The tolerance allows for rounding in the interpolation.
    EXPECT_NEAR(g.Evaluate(0.35f).r, 0.5f, 1e-5f);
}

}  // namespace
