/*
 * Plays effects on a real panel and reads what they do to its position, scale and alpha. A test
 * calls PlayEffect, checks the start pose before a frame has run, then steps the engine and checks
 * the end pose and the number of callbacks. The fixture holds the panel and the shared counter, so
 * a test that plays several effects must reset the counter or count on from its last value.
 */
#include "presentation/ui/UIPanelUtility.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/tween/Tween.h"
#include "tests/support/VectorExpect.h"

using bxtest::ExpectNear;
using engine::Vector3;

namespace {

// A panel at anchored (10, 20, 0) under a 1000 x 1000 parent, with default settings.
struct UIPanelUtilityTest : ::testing::Test {
    // Declared first because members are initialised in order: the engine exists by the time the
    // lines below create scene objects.
    engine::Engine eng;
    engine::SceneObject* root = engine::SceneObject::Create("Root");
    engine::SceneObject* panelObject = engine::SceneObject::Create("Panel", root);
    engine::RectTransform* rect = nullptr;
    UIPanelUtility* panel = nullptr;
    int calls = 0;

    void SetUp() override {
        root->AddComponent<engine::RectTransform>()->SetSizeDelta({1000, 1000});
        rect = panelObject->AddComponent<engine::RectTransform>();
        rect->SetAnchoredPosition3D({10, 20, 0});
        panel = panelObject->AddComponent<UIPanelUtility>();
    }
    UIPanelUtility::Callback Count() {
        return [this] { ++calls; };
    }
    // Steps 0.05 s frames. The small tolerance keeps rounding in the float sum from adding a
    // frame: Run(0.2f) makes four steps, not five.
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) eng.Step(0.05f);
    }
};

TEST_F(UIPanelUtilityTest, SlideInFromTheLeftReturnsToTheOriginAndCallsBackOnce) {
    panel->PlayEffect(EffectType::SLIDE_IN_X_LEFT, Count());
    // The start position is set inside PlayEffect, with no frame in between: 10 - 1000 = -990,
    // which is one parent width to the left.
    ExpectNear(rect->anchoredPosition3D(), {-990, 20, 0});
    Run(0.2f);
    EXPECT_GT(rect->anchoredPosition().x, -990);
    EXPECT_LT(rect->anchoredPosition().x, 10);
    EXPECT_EQ(calls, 0);
    // Brings the total to 0.45 s, enough for the default duration to end.
    Run(0.25f);
    ExpectNear(rect->anchoredPosition3D(), {10, 20, 0});
    EXPECT_EQ(calls, 1);
    // A further second shows that the callback does not come again after the end.
    Run(1);
    EXPECT_EQ(calls, 1);
}

// One panel goes through all the cases, so each round first undoes what the last one left, such as
// the 1020 that SLIDE_OUT_Y_UP ends on.
TEST_F(UIPanelUtilityTest, EveryEffectStartsAndEndsWhereTheTableSays) {
    struct Case {
        EffectType effect;
        Vector3 start, end;        // anchored positions
        Vector3 startScale, endScale;
        float startAlpha, endAlpha;  // -1: no fade group
    };
    const Vector3 one{1, 1, 1};
    // Slides move by 1000 along one axis, for example 20 - 1000 = -980 for SLIDE_IN_Y_DOWN. The
    // scaling effects run x and y between 1000 and 1 and leave z at 0, not 1.
    const Case cases[] = {
        {EffectType::SLIDE_IN_X_RIGHT, {1010, 20, 0}, {10, 20, 0}, one, one, -1, -1},
        {EffectType::SLIDE_IN_Y_DOWN, {10, -980, 0}, {10, 20, 0}, one, one, -1, -1},
        {EffectType::SLIDE_IN_Y_UP, {10, 1020, 0}, {10, 20, 0}, one, one, -1, -1},
        {EffectType::SLIDE_OUT_Y_UP, {10, 20, 0}, {10, 1020, 0}, one, one, -1, -1},
        {EffectType::SCALE, {10, 20, 0}, {10, 20, 0}, {1000, 1000, 0}, {1, 1, 0}, -1, -1},
        {EffectType::FadeIn, {10, 20, 0}, {10, 20, 0}, one, one, 0, 1},
        {EffectType::FadeOut, {10, 20, 0}, {10, 20, 0}, one, one, 1, 0},
        {EffectType::FADE_IN_WITH_SCALE, {10, 20, 0}, {10, 20, 0}, {1000, 1000, 0}, {1, 1, 0}, 0, 1},
        {EffectType::FADE_OUT_WITH_SCALE, {10, 20, 0}, {10, 20, 0}, {1, 1, 0}, {1000, 1000, 0}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.effect));
        rect->SetAnchoredPosition3D({10, 20, 0});
        panelObject->transform().SetLocalScale(one);
        calls = 0;
        panel->PlayEffect(c.effect, Count());
        ExpectNear(rect->anchoredPosition3D(), c.start);
        ExpectNear(panelObject->transform().localScale(), c.startScale);
        // Looked up after PlayEffect because the fixture adds no CanvasGroup itself. The alpha
        // checks below are skipped for -1, so a null group is not read in the slide and scale
        // cases.
        auto* group = panelObject->GetComponent<engine::CanvasGroup>();
        if (c.startAlpha >= 0) {
            EXPECT_FLOAT_EQ(group->alpha(), c.startAlpha);
        }
        Run(0.45f);
        ExpectNear(rect->anchoredPosition3D(), c.end);
        ExpectNear(panelObject->transform().localScale(), c.endScale);
        if (c.endAlpha >= 0) {
            EXPECT_FLOAT_EQ(group->alpha(), c.endAlpha);
        }
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(UIPanelUtilityTest, NoneCallsBackAtOnceAndAFadeWithoutCallbackCallsNothing) {
    panel->PlayEffect(EffectType::NONE, Count());
    EXPECT_EQ(calls, 1);
    // A value outside the tested effects acts like NONE: the callback runs at once, within the
    // call.
    panel->PlayEffect(static_cast<EffectType>(42), Count());
    EXPECT_EQ(calls, 2);
    panel->PlayEffect(EffectType::FadeIn, nullptr);
    EXPECT_FLOAT_EQ(panelObject->GetComponent<engine::CanvasGroup>()->alpha(), 0);
    Run(0.5f);
    EXPECT_FLOAT_EQ(panelObject->GetComponent<engine::CanvasGroup>()->alpha(), 1);
    EXPECT_EQ(calls, 2);
}

TEST_F(UIPanelUtilityTest, TheOriginIsTakenOnceAtTheFirstPlay) {
    panel->PlayEffect(EffectType::NONE, nullptr);
    EXPECT_TRUE(panel->inited);
    rect->SetAnchoredPosition3D({300, 300, 0});  // moved between two plays
    // The slide still starts from the stored origin: 10 - 1000 = -990, where the moved position
    // would have given 300 - 1000 = -700.
    panel->PlayEffect(EffectType::SLIDE_IN_X_LEFT, nullptr);
    ExpectNear(rect->anchoredPosition3D(), {-990, 20, 0});
    Run(0.5f);
    ExpectNear(rect->anchoredPosition3D(), {10, 20, 0});
}

TEST_F(UIPanelUtilityTest, FadeWithScaleCallsBackWhenTheFadeEndsAndBothLastTime) {
    panel->time = 0.3f;
    panel->PlayEffect(EffectType::FADE_IN_WITH_SCALE, Count());
    // Five steps make 0.25 s, short of the 0.3 s set above, so the scale must still be above 1.
    // Two more steps reach 0.35 s, and the two parallel changes give one callback between them.
    Run(0.25f);
    EXPECT_EQ(calls, 0);
    EXPECT_GT(panelObject->transform().localScale().x, 1);
    Run(0.1f);
    EXPECT_EQ(calls, 1);
    ExpectNear(panelObject->transform().localScale(), {1, 1, 0});
}

TEST_F(UIPanelUtilityTest, ADestroyedPanelEndsItsTweensWithoutTheCallback) {
    panel->PlayEffect(EffectType::SLIDE_IN_X_LEFT, Count());
    Run(0.1f);
    engine::DestroyImmediate(panelObject);
    Run(1);
    EXPECT_EQ(calls, 0);
    // A silent callback alone would not show that the tween is gone; the count shows that none is
    // left running.
    EXPECT_EQ(tween::ActiveCount(), 0);
}

}  // namespace
