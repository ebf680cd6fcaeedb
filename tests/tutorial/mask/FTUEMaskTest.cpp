// The mask on the flat screen (world x, y are pixels; a 1080 x 1920 mask centred on it),
// with a test event system whose ray cast returns the hits a row names and whose
// dispatch runs the nearest handler up the parent chain.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "tutorial/mask/FTUEMask.h"

using namespace BX::FTUE;
using engine::Vector2;
using engine::Vector3;
using MaskGeometry::Corners;

namespace {

// The flat screen, with an event system and meshes a test sets up.
class TestUi final : public FlatMaskUi {
public:
    std::vector<engine::SceneObject*> hits;
    std::map<std::string, std::set<MaskPointerEventKind>> handlers;  // object name -> events it handles
    std::vector<std::string> dispatched;
    std::vector<MaskMeshBounds> meshes;

    void RaycastAll(const MaskPointerEvent&, std::vector<MaskRaycastHit>& out) override {
        for (auto* o : hits) out.push_back({o});
    }
    engine::SceneObject* ExecuteHierarchy(engine::SceneObject& object, MaskPointerEventKind kind,
                                          const MaskPointerEvent&) override {
        for (engine::Transform* t = &object.transform(); t; t = t->parent()) {
            auto it = handlers.find(t->sceneObject()->name());
            if (it != handlers.end() && it->second.count(kind)) {
                static const char* names[] = {"down", "up", "click"};
                dispatched.push_back(std::string(names[static_cast<int>(kind)]) + " " + t->sceneObject()->name());
                return t->sceneObject();
            }
        }
        return nullptr;
    }
    void CollectMeshes(engine::SceneObject&, std::vector<MaskMeshBounds>& out) override {
        out.insert(out.end(), meshes.begin(), meshes.end());
    }
};

engine::RectTransform* MakeRect(const std::string& name, Vector2 lowerLeft, Vector2 size, engine::SceneObject* parent = nullptr) {
    auto* o = engine::SceneObject::Create(name, parent);
    auto* r = o->AddComponent<engine::RectTransform>();
    r->SetPivot({0, 0});
    r->SetSizeDelta(size);
    o->transform().SetPosition({lowerLeft.x, lowerLeft.y, 0});
    return r;
}

class FTUEMaskTest : public ::testing::Test {
protected:
    engine::Engine eng;
    TestUi ui;
    FTUEMask* mask = nullptr;
    std::vector<std::string> calls;

    void SetUp() override {
        FTUEMask::SetUi(&ui);
        auto* o = engine::SceneObject::Create("MaskPanel");
        auto* r = o->AddComponent<engine::RectTransform>();
        r->SetSizeDelta({1080, 1920});
        o->transform().SetPosition({540, 960, 0});
        mask = o->AddComponent<FTUEMask>();
        mask->SetCallback([this] { calls.push_back("outside"); }, [this] { calls.push_back("inside"); });
        mask->SetPointerDownCallback([this] { calls.push_back("outside down"); }, [this] { calls.push_back("inside down"); });
    }
    void TearDown() override { FTUEMask::SetUi(nullptr); }

    std::vector<Corners> Rectangles() {
        std::vector<Corners> out;
        const auto& p = mask->positions();
        for (size_t i = 0; i + 3 < p.size(); i += 4) out.push_back({{p[i].x, p[i].y}, {p[i + 2].x, p[i + 2].y}});
        return out;
    }
    const BX::Math::Rectangle& Area(size_t i) { return dynamic_cast<const BX::Math::Rectangle&>(*mask->clickAreas()[i]); }
};

}  // namespace

// The golden example: a target from screen (100, 200) to (300, 300) at scale 1.
TEST_F(FTUEMaskTest, GoldenHoleOnAFullScreenMask) {
    auto* target = MakeRect("Target", {100, 200}, {200, 100});
    mask->SetEnabled(false);
    mask->SetRectangleMask(target, nullptr, true, nullptr, false, 1);
    EXPECT_TRUE(mask->enabled()) << "a hole operation enables the mask";
    EXPECT_TRUE(mask->meshDirty());
    ASSERT_EQ(mask->positions().size(), 16u);
    ASSERT_EQ(mask->indices().size(), 24u);
    EXPECT_EQ(Rectangles(), (std::vector<Corners>{{{-550, -970}, {-440, 970}},
                                                  {{-240, -970}, {550, 970}},
                                                  {{-440, -660}, {-240, 970}},
                                                  {{-440, -970}, {-240, -760}}}));
    ASSERT_EQ(mask->clickAreas().size(), 1u);
    EXPECT_EQ(Area(0).lb, (Vector2{100, 200}));
    EXPECT_EQ(Area(0).rt, (Vector2{300, 300}));
    EXPECT_EQ(Area(0).targetPath(), "/Target");

    MaskMesh mesh;
    mask->color = {0, 0, 0, 0.5f};
    mask->FillMesh(mesh);
    EXPECT_FALSE(mask->meshDirty());
    ASSERT_EQ(mesh.vertices.size(), 16u);
    EXPECT_EQ(mesh.triangles, mask->indices());
    EXPECT_EQ(mesh.vertices[5].position, (Vector3{-240, 970, 0}));
    EXPECT_EQ(mesh.vertices[5].a, 128);
    EXPECT_EQ(mesh.vertices[5].r, 0);
    EXPECT_EQ(mesh.vertices[5].uv, (Vector2{0, 0}));
}

TEST_F(FTUEMaskTest, ScaleShrinksTheHoleAboutItsCentre) {
    auto* target = MakeRect("Target", {100, 200}, {100, 40});
    mask->SetRectangleMask(target);  // defaults: click-through on, scale 0.95
    EXPECT_TRUE(mask->canClickThrough());
    EXPECT_FLOAT_EQ(Area(0).rt.x - Area(0).lb.x, 95);
    EXPECT_FLOAT_EQ(Area(0).rt.y - Area(0).lb.y, 38);
    EXPECT_FLOAT_EQ(Area(0).lb.x + Area(0).rt.x, 300);
    EXPECT_FLOAT_EQ(Area(0).lb.y + Area(0).rt.y, 440);
}

// No target: a zero hole at screen (0, 0), the mask's lower-left corner, so it all dims;
// the only click area is that point, with an empty path.
TEST_F(FTUEMaskTest, WithoutATargetTheWholeScreenDims) {
    mask->SetRectangleMask(nullptr, nullptr, false);
    EXPECT_EQ(Rectangles(), (std::vector<Corners>{{{-550, -970}, {-540, 970}}, {{-540, -970}, {550, 970}}}));
    ASSERT_EQ(mask->clickAreas().size(), 1u);
    EXPECT_EQ(Area(0).lb, (Vector2{0, 0}));
    EXPECT_EQ(Area(0).targetPath(), "");
    // A rectangle with no canvas above it on the UI layer counts as no target.
    struct NoCanvas final : FlatMaskUi {
        std::optional<Corners> ScreenCorners(engine::RectTransform&) override { return std::nullopt; }
    } none;
    FTUEMask::SetUi(&none);
    mask->SetRectangleMask(MakeRect("Floating", {100, 100}, {50, 50}), nullptr, true, nullptr, false, 0.5f);
    EXPECT_EQ(Area(0).lb, (Vector2{0, 0}));
    EXPECT_EQ(Area(0).rt, (Vector2{0, 0})) << "no scaling either";
}

// Hint cells: each hole adds its area and bands to the earlier ones.
TEST_F(FTUEMaskTest, HintCellHolesAccumulate) {
    auto* a = MakeRect("A", {100, 100}, {100, 100});
    auto* b = MakeRect("B", {600, 1000}, {100, 100});
    mask->SetRectangleMask(a, nullptr, true, nullptr, false, 1);
    mask->SetRectangleMask(b, nullptr, true, nullptr, true, 1);
    ASSERT_EQ(mask->clickAreas().size(), 2u);
    EXPECT_EQ(mask->positions().size(), 32u);
    for (Vector2 p : {Vector2{150, 150}, Vector2{650, 1050}}) mask->OnPointerClick({p});
    mask->OnPointerClick({{400, 400}});
    EXPECT_EQ(calls, (std::vector<std::string>{"inside", "inside", "outside"}));
    mask->SetRectangleMask(a, nullptr, true, nullptr, false, 1);
    EXPECT_EQ(mask->clickAreas().size(), 1u) << "a plain hole starts over";
    EXPECT_EQ(mask->positions().size(), 16u);
}

// The hint is moved under the mask and laid over the hole, in mask-local units.
TEST_F(FTUEMaskTest, HintPlacement) {
    auto* target = MakeRect("Target", {100, 200}, {200, 100});
    auto* cellsHolder = engine::SceneObject::Create("Cells");
    auto* hint = MakeRect("Hint", {5, 5}, {10, 10}, cellsHolder);
    hint->SetPivot({0.5f, 0.5f});
    mask->SetRectangleMask(target, hint, true, nullptr, false, 1);
    EXPECT_EQ(hint->transform().parent(), &mask->transform());
    EXPECT_EQ(hint->sizeDelta(), (Vector2{200, 100}));
    EXPECT_EQ(hint->anchoredPosition(), (Vector2{-340, -710}));
    EXPECT_TRUE(hint->sceneObject()->activeSelf()) << "its own flag given back";

    hint->sceneObject()->SetActive(false);
    mask->SetRectangleMask(target, hint, true, nullptr, false, 1);
    EXPECT_FALSE(hint->sceneObject()->activeSelf());
    mask->SetRectangleMaskNoHollow(target, hint, true, nullptr, false, 1);
    EXPECT_FALSE(hint->sceneObject()->activeSelf()) << "left alone";
    EXPECT_EQ(hint->anchoredPosition(), (Vector2{-340, -710}));
}

// Full dimming, the click area over the target.
TEST_F(FTUEMaskTest, NoHollow) {
    auto* target = MakeRect("Target", {100, 200}, {200, 100});
    mask->SetRectangleMask(target, nullptr, true, nullptr, false, 1);
    mask->SetRectangleMaskNoHollow(target, nullptr, true, nullptr, true, 0.7f);
    EXPECT_EQ(Rectangles(), (std::vector<Corners>{{{-550, -970}, {550, 970}}})) << "the mesh is always cleared";
    ASSERT_EQ(mask->clickAreas().size(), 2u) << "areas kept for a hint-cell area";
    EXPECT_FLOAT_EQ(Area(1).rt.x - Area(1).lb.x, 140);
    mask->OnPointerClick({{200, 250}});
    EXPECT_EQ(calls, (std::vector<std::string>{"inside"}));
}

TEST_F(FTUEMaskTest, DiamondHole) {
    auto* target = MakeRect("Tile", {100, 200}, {200, 100});
    mask->SetDiamondMask(target, nullptr, true, nullptr, 1);
    ASSERT_EQ(mask->clickAreas().size(), 1u);
    const auto& d = dynamic_cast<const BX::Math::Diamond&>(*mask->clickAreas()[0]);
    EXPECT_EQ(d.top, (Vector2{200, 300}));
    EXPECT_EQ(d.left, (Vector2{100, 250}));
    EXPECT_EQ(d.targetPath(), "/Tile");
    ASSERT_EQ(mask->positions().size(), 16u + 12u) << "four bands around the box, four corner triangles";
    EXPECT_EQ(mask->positions()[16], (Vector3{-340, -760, 0})) << "bottom, in mask-local units";
    EXPECT_EQ(mask->positions()[17], (Vector3{-440, -760, 0})) << "lower-left";
    EXPECT_EQ(mask->indices().back(), 27);
    mask->OnPointerClick({{105, 205}});   // the box's corner, outside the diamond
    mask->OnPointerClick({{200, 250}});
    EXPECT_EQ(calls, (std::vector<std::string>{"outside", "inside"}));
}

// The screen rectangle of an object's meshes; a mesh without mesh data is skipped.
TEST_F(FTUEMaskTest, SceneObjectHole) {
    auto* shelf = engine::SceneObject::Create("Shelf");
    auto* part = engine::SceneObject::Create("Part", shelf);
    shelf->transform().SetPosition({100, 200, 0});
    part->transform().SetLocalPosition({300, 0, 0});
    ui.meshes = {{shelf, std::pair{Vector3{0, 0, 0}, Vector3{100, 100, 0}}},
                 {part, std::nullopt},
                 {part, std::pair{Vector3{-50, 50, 0}, Vector3{0, 150, 0}}}};
    mask->SetSceneObjectMask(shelf, nullptr, true, false, 1);
    ASSERT_EQ(mask->clickAreas().size(), 1u);
    EXPECT_EQ(Area(0).lb, (Vector2{100, 200}));
    EXPECT_EQ(Area(0).rt, (Vector2{400, 350}));
    EXPECT_EQ(Area(0).targetPath(), "/Shelf");
    EXPECT_EQ(mask->positions().size(), 16u);

    mask->SetSceneObjectMask(shelf, nullptr, true, false, 0.5f);
    EXPECT_EQ(Area(0).lb, (Vector2{175, 237.5f}));
    EXPECT_EQ(Area(0).rt, (Vector2{325, 312.5f}));

    ui.meshes = {{part, std::nullopt}};
    mask->SetSceneObjectMask(shelf, nullptr, false, false, 1);
    EXPECT_EQ(Area(0).lb, (Vector2{0, 0})) << "no bounds: the empty rectangle";
    EXPECT_FALSE(mask->canClickThrough());
}

TEST_F(FTUEMaskTest, VisibilityAndDisabling) {
    mask->SetRectangleMask(MakeRect("T", {10, 10}, {10, 10}));
    MaskMesh mesh;
    mask->SetMaskVisible(false);
    EXPECT_TRUE(mask->meshDirty());
    mask->FillMesh(mesh);
    EXPECT_TRUE(mesh.vertices.empty()) << "hidden dimming draws nothing";
    EXPECT_TRUE(mask->enabled());
    mask->OnPointerClick({{15, 15}});
    EXPECT_EQ(calls, (std::vector<std::string>{"inside"})) << "areas and callbacks stay";

    mask->SetMaskVisible(true);
    mask->DisableMask();
    EXPECT_FALSE(mask->IsMaskVisible);
    EXPECT_FALSE(mask->enabled());
    mask->FillMesh(mesh);
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_EQ(mask->clickAreas().size(), 1u);

    auto* fresh = engine::SceneObject::Create("Fresh")->AddComponent<FTUEMask>();
    fresh->FillMesh(mesh);
    EXPECT_TRUE(mesh.vertices.empty()) << "empty lists draw nothing";
}

// Click, press and release through the event system: click-through x inside/outside x hits.
TEST_F(FTUEMaskTest, PointerEventsTable) {
    auto* target = MakeRect("Target", {100, 100}, {100, 100});
    auto* button = engine::SceneObject::Create("Button");
    auto* icon = engine::SceneObject::Create("Icon", button);  // no handler; its parent has
    auto* plain = engine::SceneObject::Create("Plain");          // no handler anywhere
    auto* other = engine::SceneObject::Create("Other");
    ui.handlers = {{"Button", {MaskPointerEventKind::Click, MaskPointerEventKind::Down, MaskPointerEventKind::Up}},
                   {"Other", {MaskPointerEventKind::Click, MaskPointerEventKind::Down, MaskPointerEventKind::Up}}};
    engine::SceneObject* self = mask->sceneObject();
    using K = MaskPointerEventKind;
    struct Case {
        const char* why;
        K kind;
        bool through, inside;
        std::vector<engine::SceneObject*> hits;
        std::vector<std::string> calls, dispatched;
    } cases[] = {
        {"click inside: the first other hit", K::Click, true, true, {self, icon, other}, {"inside"}, {"click Button"}},
        {"click: only the mask is hit", K::Click, true, true, {self}, {"inside"}, {}},
        {"click: only one hit is tried", K::Click, true, true, {plain, other}, {"inside"}, {}},
        {"click outside", K::Click, true, false, {self, other}, {"outside"}, {}},
        {"click inside, click-through off", K::Click, false, true, {self, other}, {"outside"}, {}},
        {"click outside, click-through off", K::Click, false, false, {self, other}, {"outside"}, {}},
        {"press inside: from the second hit", K::Down, true, true, {other, icon}, {"inside down"}, {"down Button"}},
        {"press: the mask as second hit ends it", K::Down, true, true, {other, self, icon}, {"inside down"}, {}},
        {"press: a hit without handler, then the next", K::Down, true, true, {self, plain, other}, {"inside down"}, {"down Other"}},
        {"press: stops at the first that handles it", K::Down, true, true, {self, other, icon}, {"inside down"}, {"down Other"}},
        {"press outside", K::Down, true, false, {self, other}, {"outside down"}, {}},
        {"press inside, click-through off: nothing", K::Down, false, true, {self, other}, {}, {}},
        {"press outside, click-through off: nothing", K::Down, false, false, {self, other}, {}, {}},
        {"release inside", K::Up, true, true, {self, plain, icon}, {}, {"up Button"}},
        {"release: the mask as second hit", K::Up, true, true, {other, self, icon}, {}, {}},
        {"release outside: nothing", K::Up, true, false, {self, other}, {}, {}},
        {"release inside, click-through off", K::Up, false, true, {self, other}, {}, {}},
    };
    for (const auto& c : cases) {
        mask->SetRectangleMask(target, nullptr, c.through, nullptr, false, 1);
        ui.hits = c.hits;
        ui.dispatched.clear();
        calls.clear();
        MaskPointerEvent e{c.inside ? Vector2{150, 150} : Vector2{500, 500}};
        if (c.kind == K::Click) mask->OnPointerClick(e);
        if (c.kind == K::Down) mask->OnPointerDown(e);
        if (c.kind == K::Up) mask->OnPointerUp(e);
        EXPECT_EQ(calls, c.calls) << c.why;
        EXPECT_EQ(ui.dispatched, c.dispatched) << c.why;
    }
}

// A callback that re-arms the mask from inside itself: the running one finishes, the new
// one answers the next click.
TEST_F(FTUEMaskTest, CallbacksReArmedFromInside) {
    mask->SetRectangleMask(MakeRect("T", {10, 10}, {10, 10}));
    mask->SetCallback(nullptr, [this] {
        mask->SetCallback(nullptr, [this] { calls.push_back("second"); });
        calls.push_back("first");
    });
    mask->OnPointerClick({{15, 15}});
    mask->OnPointerClick({{15, 15}});
    // Cleared from inside itself: it stays cleared.
    mask->SetCallback(nullptr, [this] {
        calls.push_back("clearing");
        mask->SetCallback();
    });
    mask->OnPointerClick({{15, 15}});
    mask->OnPointerClick({{15, 15}});
    mask->OnPointerClick({{0, 0}});
    // Left alone: it answers again.
    mask->SetPointerDownCallback(nullptr, [this] { calls.push_back("down"); });
    mask->OnPointerDown({{15, 15}});
    mask->OnPointerDown({{15, 15}});
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "clearing", "down", "down"}))
        << "missing callbacks are skipped";
}

// Long press on the driven clock.
class FTUEMaskLongPress : public FTUEMaskTest {
protected:
    int presses = 0;
    void SetUp() override {
        FTUEMaskTest::SetUp();
        mask->SetRectangleMask(MakeRect("T", {100, 100}, {100, 100}), nullptr, true, nullptr, false, 1);
        mask->onLongPress().AddListener([this] { ++presses; });
        eng.Step(0);
    }
    void Press() { mask->OnPointerDown({{150, 150}}); }
    void RunFor(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) eng.Step(0.05f);
    }
};

TEST_F(FTUEMaskLongPress, OnceRaisesOnce) {
    mask->longPressStatus = LongPressStatus::ONCE;
    Press();
    RunFor(0.15f);
    EXPECT_EQ(presses, 0);
    RunFor(0.1f);
    EXPECT_EQ(presses, 1);
    RunFor(1);
    EXPECT_EQ(presses, 1);
}

TEST_F(FTUEMaskLongPress, MultiplyRepeatsUntilReleased) {
    mask->longPressStatus = LongPressStatus::MULTIPLY;
    mask->timeThreshold = 0.25f;
    Press();
    RunFor(1.1f);
    EXPECT_EQ(presses, 4) << "at 0.25, 0.5, 0.75 and 1.0 s";
    mask->OnPointerUp({{150, 150}});
    RunFor(1);
    EXPECT_EQ(presses, 4);
}

TEST_F(FTUEMaskLongPress, DisabledPressesNothing) {
    Press();
    RunFor(1);
    EXPECT_EQ(presses, 0);
}

// Every release, disable or hide ends a repeating long press; a release outside the areas
// used to leave it running for ever.
TEST_F(FTUEMaskLongPress, EveryReleaseDisableOrHideEndsTheRepeat) {
    mask->longPressStatus = LongPressStatus::MULTIPLY;
    struct Case {
        const char* why;
        std::function<void()> end;
    } cases[] = {
        {"release outside every area", [this] { mask->OnPointerUp({{900, 900}}); }},
        {"release with click-through off", [this] {
             mask->SetRectangleMask(MakeRect("T2", {100, 100}, {100, 100}), nullptr, false, nullptr, false, 1);
             mask->OnPointerUp({{150, 150}});
         }},
        {"CanelAllInvoke", [this] { mask->CanelAllInvoke(); }},
        {"DisableMask", [this] { mask->DisableMask(); }},
        {"the component disabled", [this] { mask->SetEnabled(false); }},
        {"the mask hidden", [this] { mask->sceneObject()->SetActive(false); }},
    };
    for (const auto& c : cases) {
        mask->sceneObject()->SetActive(true);
        mask->SetRectangleMask(MakeRect("T", {100, 100}, {100, 100}), nullptr, true, nullptr, false, 1);
        presses = 0;
        Press();
        RunFor(0.45f);
        ASSERT_EQ(presses, 2) << c.why;
        c.end();
        mask->sceneObject()->SetActive(true);
        mask->SetEnabled(true);
        RunFor(1);
        EXPECT_EQ(presses, 2) << c.why;
    }
}
