/*
 * Checks where layout groups place their children and which sizes they ask for, comparing exact
 * numbers. Tests build rectangles on the fixture's canvas, give the children preferred and
 * flexible sizes, run a layout rebuild and read the rectangles back in the parent's space. A
 * rebuild is either forced on one rectangle or left to an engine step, so a test that changes a
 * group or child rebuilds again before it looks. The table of cases at the end measures text
 * straight from a string, without a scene.
 */
#include "platform/ui/Layout.h"

#include <gtest/gtest.h>

#include "platform/engine/Image.h"
#include "platform/engine/RichText.h"
#include "platform/engine/UI.h"
#include "platform/ui/TextLayout.h"
#include "tests/platform/ui/UITestSupport.h"

using namespace engine;
using ui::LayoutUtility;

namespace {

struct LayoutTest : ui_test::UIScene {
    // A child with a layout element of the given preferred size (-1: unset).
    RectTransform* Child(SceneObject* parent, const std::string& name, Vector2 preferred, float flexibleWidth = -1) {
        SceneObject* o = SceneObject::Create(name, parent);
        auto* r = o->AddComponent<RectTransform>();
        auto* e = o->AddComponent<ui::LayoutElement>();
        e->preferredWidth = preferred.x;
        e->preferredHeight = preferred.y;
        e->flexibleWidth = flexibleWidth;
        return r;
    }
    // The child's rectangle in its parent's space: (left, top) and size.
    static Vector4 Placed(const RectTransform& child) {
        // Corner 0 is the bottom left, 1 the top left and 2 the top right. With y growing upwards,
        // top minus bottom gives a positive height.
        const ui::Corners c = ui::RectTransformUtility::CornersIn(child, child.transform().parent()->sceneObject()->transform());
        return {c[1].x, c[1].y, c[2].x - c[1].x, c[1].y - c[0].y};
    }
};

TEST_F(LayoutTest, AVerticalGroupStacksItsChildrenAndFitsAroundThem) {
    SceneObject* list = Box("List", {540, 960}, {300, 100}, nullptr, false);
    auto* group = list->AddComponent<ui::VerticalLayoutGroup>();
    // The order is left, right, top, bottom. Left 10 moves children from x -150 to -140, and 10 +
    // 20 leave 270 of the 300 width.
    group->padding = {10, 20, 5, 15};
    group->spacing = 4;
    group->childForceExpandWidth = false;
    group->childForceExpandHeight = false;
    auto* fitter = list->AddComponent<ui::ContentSizeFitter>();
    fitter->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
    RectTransform* a = Child(list, "A", {100, 30});
    RectTransform* b = Child(list, "B", {-1, 50});
    // An inactive child takes neither room nor spacing: a third gap of 4 would make the height 132
    // instead of 128.
    SceneObject::Create("Inactive", list)->AddComponent<RectTransform>()->sceneObject()->SetActive(false);
    RectTransform* c = Child(list, "C", {500, 20});
    auto* listRect = list->GetComponent<RectTransform>();
    // One rebuild has to resize the list and also place the children against its new top edge. A's
    // top is 64 - 5 = 59; measured from the old height of 100 it would be 50 - 5 = 45.
    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*listRect);
    // 5 + 30 + 4 + 50 + 4 + 20 + 15: the fitter takes the preferred height.
    EXPECT_EQ(listRect->size(), (Vector2{300, 128}));
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(*listRect), 530);  // the widest child and the padding
    // Top-left from (-150, 64): the padding, then each child below the one before.
    EXPECT_EQ(Placed(*a), (Vector4{-140, 59, 100, 30}));
    EXPECT_EQ(Placed(*b), (Vector4{-140, 25, 0, 50}));
    // Without flexible space a child is not wider than the room it has.
    EXPECT_EQ(Placed(*c), (Vector4{-140, -29, 270, 20}));
}

TEST_F(LayoutTest, AHorizontalGroupSharesTheSpaceLeftByFlexibleSize) {
    SceneObject* row = Box("Row", {540, 960}, {400, 50}, nullptr, false);
    auto* group = row->AddComponent<ui::HorizontalLayoutGroup>();
    group->childForceExpandWidth = false;
    group->childAlignment = ui::TextAnchor::MiddleCenter;
    RectTransform* a = Child(row, "A", {100, 20}, 1);
    RectTransform* b = Child(row, "B", {100, 20}, 3);
    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*row->GetComponent<RectTransform>());
    // 200 left over: a quarter to A, three quarters to B.
    EXPECT_EQ(Placed(*a), (Vector4{-200, 25, 150, 50}));
    // The extra 200 splits by weights 1 and 3 into 50 and 150, so A is 150 wide and B starts at
    // -200 + 150 = -50 with a width of 250. Height expansion was left on, so both fill the row's
    // 50 rather than keep their preferred 20.
    EXPECT_EQ(Placed(*b), (Vector4{-50, 25, 250, 50}));
    // Nothing flexible: the row is centred.
    a->sceneObject()->GetComponent<ui::LayoutElement>()->flexibleWidth = -1;
    b->sceneObject()->GetComponent<ui::LayoutElement>()->flexibleWidth = -1;
    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*row->GetComponent<RectTransform>());
    // Two widths of 100 leave 100 free on each side of the 400, so A starts at -200 + 100.
    EXPECT_EQ(Placed(*a), (Vector4{-100, 25, 100, 50}));
}

TEST_F(LayoutTest, AGridFillsRowsFromItsCorner) {
    SceneObject* grid = Box("Grid", {540, 960}, {330, 100}, nullptr, false);
    auto* g = grid->AddComponent<ui::GridLayoutGroup>();
    g->cellSize = {100, 40};
    g->spacing = {10, 5};
    g->constraint = ui::GridLayoutGroup::Constraint::FixedColumnCount;
    g->constraintCount = 3;
    std::vector<RectTransform*> cells;
    // Seven cells in three columns give rows of 3, 3 and 1. The children state no size of their
    // own, since the grid's cellSize decides it.
    for (int i = 0; i < 7; ++i) cells.push_back(Child(grid, "Cell" + std::to_string(i), {-1, -1}));
    auto* gridRect = grid->GetComponent<RectTransform>();
    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*gridRect);
    EXPECT_EQ(Placed(*cells[0]), (Vector4{-165, 50, 100, 40}));
    // Cell 4 is in column 1, row 1: x is -165 + (100 + 10) and y is 50 - (40 + 5). Cell 6 opens
    // row 2, at y 50 - 2 * 45.
    EXPECT_EQ(Placed(*cells[4]), (Vector4{-55, 5, 100, 40}));
    EXPECT_EQ(Placed(*cells[6]), (Vector4{-165, -40, 100, 40}));
    // Three heights of 40 and two gaps of 5 make 130. The grid itself stays 100 high, as no fitter
    // is attached, so the last row hangs below its bottom edge at -50.
    EXPECT_EQ(LayoutUtility::GetPreferredHeight(*gridRect), 130);  // three rows
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(*gridRect), 320);
    // From the upper right corner the first cell is on the right.
    g->startCorner = ui::GridLayoutGroup::Corner::UpperRight;
    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(*gridRect);
    // The columns keep their places and only the filling order is reversed: the first cell takes
    // the third column, at -165 + 2 * 110. Its right edge is at 155, not flush with the grid's
    // 165.
    EXPECT_EQ(Placed(*cells[0]).x, 55);
}

TEST_F(LayoutTest, TheCanvasRebuildsItsLayoutsEveryFrame) {
    SceneObject* list = Box("List", {540, 960}, {200, 200}, nullptr, false);
    list->AddComponent<ui::VerticalLayoutGroup>()->childForceExpandHeight = false;
    RectTransform* a = Child(list, "A", {-1, 40});
    // No rebuild is forced in this test, so the step alone has to lay the list out.
    eng.Step(0.02f);
    EXPECT_EQ(Placed(*a), (Vector4{-100, 100, 200, 40}));
    // Added after the first layout, B must be picked up by the next step without the test marking
    // anything as changed. It lands below A, at 100 - 40.
    RectTransform* b = Child(list, "B", {-1, 40});
    eng.Step(0.02f);
    EXPECT_EQ(Placed(*b), (Vector4{-100, 60, 200, 40}));
}

TEST_F(LayoutTest, LabelsAndImagesHavePreferredSizes) {
    SceneObject* o = Box("Label", {540, 960}, {60, 10}, nullptr, false);
    auto* text = o->AddComponent<Text>();
    text->fontSize = 20;
    // At size 20 a narrow character is 10 wide and a wide one 20, so the width is 3 * 10 + 20 =
    // 50. The last character is three UTF-8 bytes but counts once.
    text->SetText("ab \xe4\xb8\xad");  // "ab 中": three narrow, one wide
    auto* r = o->GetComponent<RectTransform>();
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(*r), 50);
    EXPECT_EQ(LayoutUtility::GetPreferredHeight(*r), 20);
    // Wider than its 30-unit rectangle: it wraps at the space.
    r->SetSizeDelta({30, 10});
    EXPECT_EQ(LayoutUtility::GetPreferredHeight(*r), 40);
    // A layout element of higher priority wins.
    o->AddComponent<ui::LayoutElement>()->preferredHeight = 7;
    EXPECT_EQ(LayoutUtility::GetPreferredHeight(*r), 7);

    SceneObject* pic = Box("Picture", {540, 960}, {10, 10});
    auto tex = std::make_shared<Texture2D>("t", 64, 64);
    pic->GetComponent<Image>()->sprite = std::make_shared<Sprite>("s", tex, Rect{0, 0, 64, 32});
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(*pic->GetComponent<RectTransform>()), 64);
    // The sprite's width counts for the image's initial type; once Sliced, this image asks for no
    // width.
    pic->GetComponent<Image>()->type = Image::Type::Sliced;
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(*pic->GetComponent<RectTransform>()), 0);
}

// One row of the table below. A wrap of 0 means no width limit, and size is the expected width and
// height.
struct TextCase {
    const char* name;
    const char* text;
    float wrap;
    bool rich;
    Vector2 size;
};

// No engine or scene is set up, because the measurement needs only its arguments.
class TextLayoutTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextLayoutTest, PreferredSize) {
    const TextCase& c = GetParam();
    EXPECT_EQ(ui::TextLayout::PreferredSize(c.text, 10, 1.5f, c.wrap, c.rich), c.size);
}

// A trailing line break opens one more line, hence 45 for two lines of text. Wrapping changes the
// height but not the reported width: "aa bb cc" stays 8 * 5 = 40 wide, yet takes three lines
// because "aa bb" needs 25 of the allowed 20. The malformed-byte literal is split in two since a
// hex escape would otherwise take the following "a" as another digit. The lambda names each test
// after its case, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, TextLayoutTest,
    ::testing::Values(TextCase{"Empty", "", 0, true, {0, 0}},
                      TextCase{"NarrowCharacters", "abcd", 0, true, {20, 15}},
                      TextCase{"WideCharacters", "\xe4\xb8\xad\xe6\x96\x87", 0, true, {20, 15}},
                      TextCase{"LineBreaks", "ab\nabcd\n", 0, true, {20, 45}},
                      TextCase{"TagsTakeNoRoom", "a<b>c</b><alpha=#00>d", 0, true, {15, 15}},
                      TextCase{"TagsAsTextWhenPlain", "<b>", 0, false, {15, 15}},
                      TextCase{"UnclosedTagIsText", "a<b", 0, true, {15, 15}},
                      TextCase{"WrapAtTheLastSpace", "aa bb cc", 20, true, {40, 45}},
                      TextCase{"WrapInsideALongWord", "abcdefgh", 20, true, {40, 30}},
                      TextCase{"MalformedByteIsNarrow", "\xff" "a", 0, true, {10, 15}}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

}  // namespace
