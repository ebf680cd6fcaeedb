/*
 * Checks a set of free helper functions for event triggers, pointer hits, polygon colliders, line
 * gradients, tweens and bone followers. Each test builds the few scene objects its helper needs,
 * calls it and reads the changed components back. The tween tests also step the engine, because
 * values move and callbacks run only as game time passes. Inputs with nothing to work on are
 * covered beside the normal ones: a missing collider, an empty list, a zero divisor or no event
 * system.
 */
#include "presentation/ui/Extention.h"

#include <gtest/gtest.h>

#include "platform/render/Screen.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PolygonCollider2D.h"
#include "platform/ui/PostProcessVolume.h"
#include "platform/ui/Raycasters.h"
#include "platform/ui/ScreenProjection.h"
#include "platform/skeleton/BoneFollower.h"
#include "presentation/tweens/BounceTween.h"
#include "tests/platform/skeleton/SkeletonFixture.h"
#include "tests/support/VectorExpect.h"

using bxtest::ExpectNear;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

namespace {

struct ExtentionTest : ::testing::Test {
    engine::Engine eng;
};

// A new entry brings a callback of its own, so two entries can be told apart by comparing
// callbacks. Passing false clears it, for the case of an entry without one.
ui::EventTrigger::Entry EntryOf(ui::EventTriggerType id, bool withCallback = true) {
    ui::EventTrigger::Entry e;
    e.eventID = id;
    if (!withCallback) e.callback = nullptr;
    return e;
}

TEST_F(ExtentionTest, AddEntryReplacesEveryEntryWithACallbackOrAppends) {
    auto* trigger = SceneObject::Create("Surface")->AddComponent<ui::EventTrigger>();
    using T = ui::EventTriggerType;
    // An empty list: appended.
    Extention::AddEntry(*trigger, EntryOf(T::PointerClick));
    ASSERT_EQ(trigger->triggers.size(), 1u);
    // Two click entries with callbacks (a repeated entry, kept as the list has it) and a
    // down entry: a new click entry replaces both and appends nothing.
    trigger->triggers = {EntryOf(T::PointerClick), EntryOf(T::PointerDown), EntryOf(T::PointerClick)};
    // Despite its name this is a click entry. Its callback is what should turn up in both click
    // slots below.
    const ui::EventTrigger::Entry enter = EntryOf(T::PointerClick);
    Extention::AddEntry(*trigger, enter);
    ASSERT_EQ(trigger->triggers.size(), 3u);
    EXPECT_EQ(trigger->triggers[0].callback, enter.callback);
    EXPECT_EQ(trigger->triggers[2].callback, enter.callback);
    EXPECT_NE(trigger->triggers[1].callback, enter.callback);
    // An event present only without a callback: appended.
    trigger->triggers = {EntryOf(T::PointerUp, false)};
    // The entry already there has the same event but no callback, so it does not count as a match
    // and the list grows to 2.
    Extention::AddEntry(*trigger, EntryOf(T::PointerUp));
    EXPECT_EQ(trigger->triggers.size(), 2u);
    Extention::ClearEntry(*trigger);
    EXPECT_TRUE(trigger->triggers.empty());
}

TEST_F(ExtentionTest, PointerHitsByName) {
    // The probe has no event system of its own and is used both before and after one exists in the
    // scene.
    ui::PointerEventData probe(nullptr);
    probe.position = {540, 960};
    EXPECT_FALSE(Extention::IsPointerGo(probe, "Cell"));  // no event system
    EXPECT_EQ(Extention::IsPointerSubGo(probe, "Cell"), -1);

    engine::render::Screen::SetResolution(1080, 1920);
    SceneObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<ui::Canvas>();
    canvas->AddComponent<ui::GraphicRaycaster>();
    // Puts every box at the same spot under the probe, so all of them are hit and only the drawing
    // order decides the order of the hits. The Image gives the ray cast something to hit.
    auto box = [&](const char* name, SceneObject* parent) {
        SceneObject* o = SceneObject::Create(name, parent);
        o->AddComponent<engine::RectTransform>()->SetSizeDelta({200, 200});
        o->transform().SetPosition({540, 960, 0});
        o->AddComponent<engine::Image>();
        return o;
    };
    SceneObject* listA = box("ListA", canvas);
    box("Spacer", listA);
    box("Cell", listA);  // sibling index 1, drawn on top
    // Created after ListA under the same canvas, so ListB and its child are drawn over ListA and
    // come first among the hits.
    SceneObject* listB = box("ListB", canvas);
    box("Cell", listB);  // sibling index 0, on top of everything
    EXPECT_TRUE(Extention::IsPointerGo(probe, "Cell"));
    EXPECT_FALSE(Extention::IsPointerGo(probe, "cell"));
    // Hit order: ListB/Cell, ListB, ListA/Cell, ... : the last "Cell" is ListA's, index 1.
    EXPECT_EQ(Extention::IsPointerSubGo(probe, "Cell"), 1);
    EXPECT_EQ(Extention::IsPointerSubGo(probe, "Nothing"), -1);
}

TEST_F(ExtentionTest, PolygonExtentsOfTheFirstColliderBelow) {
    SceneObject* root = SceneObject::Create("Furniture");
    EXPECT_EQ(Extention::GetPolygonColliderOffsetX(*root, true), 0);
    SceneObject* child = SceneObject::Create("Shape", root);
    auto* c = child->AddComponent<ui::PolygonCollider2D>();
    // An empty collider gives the neutral 0 too.
    EXPECT_EQ(Extention::GetPolygonColliderOffsetX(*root, false), 0);
    EXPECT_EQ(Extention::GetPolygonColliderAvgX(*root), 0);
    EXPECT_EQ(Extention::GetPolygonColliderMaxY(*root), 0);
    // The points span -1 to 3 in x and -4 to 2 in y. The offset set next is chosen so that adding
    // it or leaving it out gives different results.
    c->SetPoints({{-1, 0}, {3, 2}, {1, -4}});
    c->offset = {0.5f, 7};
    // True asks for the right edge, 3 + 0.5, and false for the left edge, -1 + 0.5.
    EXPECT_FLOAT_EQ(Extention::GetPolygonColliderOffsetX(*root, true), 3.5f);
    EXPECT_FLOAT_EQ(Extention::GetPolygonColliderOffsetX(*root, false), -0.5f);
    // The x values -1, 3 and 1 average 1; with the offset it would be 1.5.
    EXPECT_FLOAT_EQ(Extention::GetPolygonColliderAvgX(*root), 1);  // without the offset
    // The highest point is at 2, and the offset of 7 is not added here either.
    EXPECT_FLOAT_EQ(Extention::GetPolygonColliderMaxY(*root), 2);
    EXPECT_EQ(Extention::GetPolygonColliderOffset(*root), (Vector2{0.5f, 7}));
}

// One row of the gradient table: the times handed in and the colour keys expected from them. The
// test divides by a current of 10, so a time of 4 becomes a key at 0.4.
struct GradientCase {
    const char* name;
    std::vector<float> times;
    std::vector<std::pair<int, float>> keys;  // palette entry and time; -1 an empty key
};

class SetColorGradientTest : public ::testing::TestWithParam<GradientCase> {};

// Each time is divided by the current, except that the last key is put at 1 so the gradient covers
// the whole line. For 2, 5 and 8 the keys land at 0.2, 0.5 and 1, not 0.8.
TEST_P(SetColorGradientTest, KeysByTheNumberOfTimes) {
    engine::Engine eng;
    auto* line = SceneObject::Create("Line")->AddComponent<ui::LineRenderer>();
    // Read before the call, because only the colour keys may change and the alpha keys must come
    // through as they were.
    const auto before = line->colorGradient().alphaKeys();
    Extention::SetColorGradient(*line, 0, 10, GetParam().times);
    const ui::Gradient g = line->colorGradient();
    EXPECT_EQ(g.mode, ui::Gradient::Mode::Fixed);
    EXPECT_EQ(g.alphaKeys(), before);
    // Must be an ASSERT: the loop below indexes the expected keys by the actual count and would
    // run past their end if the two differed.
    ASSERT_EQ(g.colorKeys().size(), GetParam().keys.size());
    for (size_t i = 0; i < g.colorKeys().size(); ++i) {
        const auto [entry, time] = GetParam().keys[i];
        // An entry of -1 stands for a key that was never filled in: transparent black at time 0.
        const engine::Color expected = entry < 0 ? engine::Color{0, 0, 0, 0} : Extention::Palette()[entry].color;
        EXPECT_EQ(g.colorKeys()[i].color, expected) << i;
        EXPECT_FLOAT_EQ(g.colorKeys()[i].time, time) << i;
    }
}

// One to five times each have their own choice of palette entries; three times, for example, use
// entries 0, 2 and 4. No times give no keys, six give six empty ones, and twelve are cut to eight.
// The case names become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, SetColorGradientTest,
    ::testing::Values(GradientCase{"One", {4}, {{0, 1}}}, GradientCase{"TwoEndsAtOne", {4, 9}, {{0, 0.4f}, {1, 1}}},
                      GradientCase{"Three", {2, 5, 8}, {{0, 0.2f}, {2, 0.5f}, {4, 1}}},
                      GradientCase{"Four", {1, 2, 3, 4}, {{0, 0.1f}, {1, 0.2f}, {2, 0.3f}, {4, 1}}},
                      GradientCase{"Five", {1, 2, 3, 4, 5}, {{0, 0.1f}, {1, 0.2f}, {2, 0.3f}, {3, 0.4f}, {4, 1}}},
                      GradientCase{"NoneEmpty", {}, {}},
                      GradientCase{"SixEmptyKeys", {1, 2, 3, 4, 5, 6}, {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}},
                      GradientCase{"TwelveCutToTheLimit",
                                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                                   {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}}),
    [](const ::testing::TestParamInfo<GradientCase>& info) { return std::string(info.param.name); });

TEST_F(ExtentionTest, GradientCallsDoNotShareThePalettesTimes) {
    auto* line = SceneObject::Create("Line")->AddComponent<ui::LineRenderer>();
    Extention::SetColorGradient(*line, 0, 10, {1, 3, 5, 7});  // would write StepTwo's time 0.3
    Extention::SetColorGradient(*line, 0, 10, {4, 9});
    // Had the first call written its times into the shared palette, this key would show 0.3
    // instead of 1.
    EXPECT_FLOAT_EQ(line->colorGradient().colorKeys()[1].time, 1);
    for (const auto& k : Extention::Palette()) EXPECT_FLOAT_EQ(k.time, 1);
    // A current of 0 would divide by zero: the gradient is left as it is.
    const ui::Gradient before = line->colorGradient();
    // Capturing starts just before the call, so the single error counted below belongs to the zero
    // current.
    engine::LogCapture log;
    Extention::SetColorGradient(*line, 0, 0, {1, 2, 3});
    EXPECT_EQ(line->colorGradient(), before);
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(ExtentionTest, TheTweensMoveTheirValueAndCallBack) {
    auto* group = SceneObject::Create("Panel")->AddComponent<engine::CanvasGroup>();
    int done = 0;
    tween::Tween fade = Extention::DoCanvasFade(*group, 0.2f, 0.8f, 0.5f, [&] { ++done; });
    EXPECT_TRUE(fade.IsActive());
    // 20 steps of 0.05 s make 1 s, twice the length of the fade, so it has surely ended.
    eng.RunFrames(20, 0.05f);
    EXPECT_FLOAT_EQ(group->alpha(), 0.8f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tween::Kill(group), 0);  // done; and it was registered under the group

    SceneObject* camObject = SceneObject::Create("MapCamera");
    auto* camera = camObject->AddComponent<engine::Camera>();
    Extention::DoCameraSize(*camera, 3, 9, 0.5f, [&] { ++done; });
    // One step is a tenth of the 0.5 s, enough to leave the start without reaching the end. The
    // exact value depends on the easing and is not checked.
    eng.Step(0.05f);
    EXPECT_GT(camera->orthographicSize, 3);
    EXPECT_LT(camera->orthographicSize, 9);
    eng.RunFrames(20, 0.05f);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 9);
    EXPECT_EQ(done, 2);

    // Without a vignette there is no tween, and a log line says why.
    engine::LogCapture log;
    // The tween returned is inactive and its callback must not run: the final count of 3 holds the
    // fade, the camera size and the second jump only.
    EXPECT_FALSE(Extention::DoJumpScene(*camera, {0.3f, 0.7f}, 0.5f, false, [&] { ++done; }).IsActive());
    EXPECT_EQ(log.Errors().size(), 1u);
    auto* vignette = camObject->AddComponent<ui::PostProcessVolume>()->profile->AddSettings<ui::Vignette>();
    EXPECT_TRUE(Extention::DoJumpScene(*camera, {0.3f, 0.7f}, 0.5f, true, [&] { ++done; }).IsActive());
    // The centre is set by the call itself, before any step, while the intensity changes over
    // time.
    EXPECT_EQ(vignette->center, (Vector2{0.3f, 0.7f}));
    eng.Step(0.05f);
    EXPECT_GT(vignette->intensity, 0.5f);  // reverted: 1 down to 0
    eng.RunFrames(20, 0.05f);
    EXPECT_FLOAT_EQ(vignette->intensity, 0);
    EXPECT_EQ(done, 3);
}

TEST_F(ExtentionTest, BounceMoveFliesACopyThatRemovesItself) {
    SceneObject* coin = SceneObject::Create("Coin");
    coin->transform().SetPosition({5, 6, 0});
    SceneObject* hud = SceneObject::Create("Hud");
    hud->transform().SetPosition({100, 0, 0});
    SceneObject* wallet = SceneObject::Create("Wallet", hud);
    wallet->transform().SetLocalPosition({-20, 30, 0});
    // The copy becomes a second child of the wallet's parent, so that start and end can be given
    // in the same local space.
    Extention::DoBounceMove(coin->transform(), wallet->transform(), 1, 0.5f, true);
    ASSERT_EQ(hud->transform().childCount(), 2u);
    SceneObject* copy = hud->transform().GetChild(1)->sceneObject();
    EXPECT_EQ(copy->name(), "Coin(Clone)");
    ExpectNear(copy->transform().position(), {5, 6, 0});
    auto* bounce = copy->GetComponent<BounceTween>();
    ASSERT_NE(bounce, nullptr);
    // The coin's world position seen from Hud at x = 100: 5 - 100 = -95, with y unchanged at 6.
    ExpectNear(bounce->from, {-95, 6, 0});
    // The end is the wallet's own local position, which needs no conversion because the copy
    // shares its parent.
    ExpectNear(bounce->to, {-20, 30, 0});
    EXPECT_FLOAT_EQ(bounce->Duration(), 1);
    EXPECT_FLOAT_EQ(bounce->Delay(), 0.5f);
    EXPECT_TRUE(bounce->isPlaying);
    // 60 steps of 0.05 s make 3 s, well past the 0.5 s delay plus the 1 s flight.
    eng.RunFrames(60, 0.05f);
    EXPECT_EQ(hud->transform().childCount(), 1u);  // the copy is gone, the original stays
    EXPECT_NE(engine::Handle<SceneObject>(coin).Get(), nullptr);
}

}  // namespace

namespace {

struct BoneFollowerTest : ::testing::Test {
    // This member has the same name as the namespace. Lookup before a :: skips variables, so
    // engine::SceneObject still names the namespace inside the tests.
    engine::Engine engine;
    skeletontest::HeroFiles files;
};

TEST_F(BoneFollowerTest, AddPutsOnePositionOnlyFollowerAndRemoveClearsAndDestroysIt) {
    auto* heroObject = engine::SceneObject::Create("hero");
    auto* hero = heroObject->AddComponent<skeleton::WorldSkeleton>(files.DataAsset(1));
    // A mix of 0 takes away the constraint's influence, so the arm rotation set by hand below is
    // not overridden.
    hero->skeleton()->ikConstraints()[0].mix = 0;
    auto* rider = engine::SceneObject::Create("rider");

    Extention::AddBoneFollower(*rider, hero, "hand");
    auto* follower = rider->GetComponent<skeleton::BoneFollower>();
    ASSERT_NE(follower, nullptr);
    EXPECT_FALSE(follower->followBoneRotation);
    EXPECT_EQ(follower->boneName(), "hand");
    Extention::AddBoneFollower(*rider, hero, "head");  // one follower: the second call does nothing
    EXPECT_EQ(rider->GetComponent<skeleton::BoneFollower>(), follower);
    EXPECT_EQ(follower->boneName(), "hand");

    hero->skeleton()->FindBone("arm")->rotation = 90;
    // The follower moves its object during a step, so the new arm rotation shows in the rider's
    // position only after this.
    engine.Step(0.02f);
    EXPECT_NEAR(rider->transform().position().y, 35, 1e-3);  // rides on the hand
    EXPECT_EQ(rider->transform().rotation(), engine::Quaternion::identity());  // bone rotation not followed

    Extention::RemoveBoneFollower(*rider);
    // The removal is checked after a step, which gives the destruction of the component time to
    // take effect.
    engine.Step(0.02f);
    EXPECT_EQ(rider->GetComponent<skeleton::BoneFollower>(), nullptr);
    Extention::RemoveBoneFollower(*rider);  // none left: nothing
}

}  // namespace
