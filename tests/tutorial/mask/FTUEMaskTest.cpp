// The mask on a 1080 x 1920 screen: a full-screen mask under an overlay canvas with a
// graphic ray caster and an event system (the UI layer's test scene).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Mesh.h"
#include "tests/platform/ui/UITestSupport.h"
#include "tutorial/mask/FTUEMask.h"

using namespace BX::FTUE;
using engine::Vector2;
using engine::Vector3;
using MaskGeometry::Corners;

namespace {

using Journal = std::vector<std::string>;

// Writes "<event> <object>" for the pointer events it is sent.
class Recorder final : public engine::Component,
                       public ui::IPointerDownHandler,
                       public ui::IPointerUpHandler,
                       public ui::IPointerClickHandler {
public:
    // The journal belongs to the fixture and is held as a bare pointer, so it must outlive the
    // recorder. Several recorders can write to one journal, which puts their events in one common
    // order.
    explicit Recorder(Journal* journal) : journal_(journal) {}
    void OnPointerDown(ui::PointerEventData&) override { journal_->push_back("down " + name()); }
    void OnPointerUp(ui::PointerEventData&) override { journal_->push_back("up " + name()); }
    void OnPointerClick(ui::PointerEventData&) override { journal_->push_back("click " + name()); }

private:
    Journal* journal_;
};

// Each test drives the mask and then compares two journals: one for what the mask told its owner,
// one for what objects under it received. Keeping them apart lets a test show that an event was
// reported, passed on, both or neither.
class FTUEMaskTest : public ui_test::UIScene {
protected:
    FTUEMask* mask = nullptr;
    Journal calls;    // the mask's callbacks
    Journal handled;  // what the objects under it were sent

    // The base set-up comes first, because the mask is placed under its canvas. The panel is
    // centred at (540, 960), so a mask-local point is the screen point minus (540, 960). That
    // offset explains the negative coordinates expected further down.
    void SetUp() override {
        UIScene::SetUp();
        // The last argument leaves out the image, as in Rect: the mask component itself is what
        // ray casts meet on this panel.
        mask = Box("MaskPanel", {540, 960}, {1080, 1920}, nullptr, false)->AddComponent<FTUEMask>();
        mask->SetCallback([this] { calls.push_back("outside"); }, [this] { calls.push_back("inside"); });
        mask->SetPointerDownCallback([this] { calls.push_back("outside down"); }, [this] { calls.push_back("inside down"); });
    }
    // A UI rectangle from screen point lb to rt (no image: nothing to hit).
    engine::RectTransform* Rect(const std::string& name, Vector2 lb, Vector2 rt, engine::SceneObject* parent = nullptr) {
        // Box takes a centre and a size, so the corners are converted: (100, 200) to (300, 300)
        // becomes centre (200, 250) and size (200, 100).
        return Box(name, (lb + rt) * 0.5f, rt - lb, parent, false)->GetComponent<engine::RectTransform>();
    }
    // Drawn on top of its siblings.
    void Raise(engine::SceneObject* o) {
        // The last sibling index is the top place. The object must have a parent, since the parent
        // is used without a check.
        o->transform().SetSiblingIndex(static_cast<int>(o->transform().parent()->childCount()) - 1);
    }
    // The handlers take the event by non-const reference, so callers store the result in a named
    // variable before passing it on.
    ui::PointerEventData At(Vector2 p) {
        ui::PointerEventData e(events);
        e.position = p;
        return e;
    }
    // Reads each group of four vertices as a quad and keeps vertex 0 (lower left) and vertex 2
    // (upper right). It suits meshes made only of rectangular bands; the corner triangles of a
    // diamond hole would be grouped wrongly.
    std::vector<Corners> Rectangles() {
        std::vector<Corners> out;
        const auto& p = mask->positions();
        // Adding 3 to the index, instead of subtracting it from the unsigned size, keeps the test
        // right for an empty list, where the subtraction would wrap round to a huge number.
        for (size_t i = 0; i + 3 < p.size(); i += 4) out.push_back({{p[i].x, p[i].y}, {p[i + 2].x, p[i + 2].y}});
        return out;
    }
    // The cast is to a reference, so an area of another shape throws std::bad_cast and fails the
    // test. The result refers to the mask's own area; fetch it again after each hole operation,
    // because a plain one starts the list over.
    const BX::Math::Rectangle& Area(size_t i) { return dynamic_cast<const BX::Math::Rectangle&>(*mask->clickAreas()[i]); }
};

}  // namespace

// The golden example: a target from screen (100, 200) to (300, 300) at scale 1.
TEST_F(FTUEMaskTest, GoldenHoleOnAFullScreenMask) {
    auto* target = Rect("Target", {100, 200}, {300, 300});
    // Switched off first, so that the check below proves the hole operation switched it on.
    mask->SetEnabled(false);
    // After the target and the hint come the click-through flag, an argument these tests leave
    // null, the hint-cell flag that keeps earlier holes, and the scale. Scale 1 keeps the hole at
    // the target's exact size.
    mask->SetRectangleMask(target, nullptr, true, nullptr, false, 1);
    EXPECT_TRUE(mask->enabled()) << "a hole operation enables the mask";
    EXPECT_TRUE(mask->verticesDirty());
    ASSERT_EQ(mask->positions().size(), 16u);
    ASSERT_EQ(mask->indices().size(), 24u);
    // In mask-local units the target is (-440, -760) to (-240, -660). The bands come in the order
    // left, right, top, bottom. Left and right run the full height, while top and bottom fill only
    // the hole's width, so no two overlap and dim twice. The outer edges lie 10 beyond the mask's
    // own ±540 and ±960.
    EXPECT_EQ(Rectangles(), (std::vector<Corners>{{{-550, -970}, {-440, 970}},
                                                  {{-240, -970}, {550, 970}},
                                                  {{-440, -660}, {-240, 970}},
                                                  {{-440, -970}, {-240, -760}}}));
    ASSERT_EQ(mask->clickAreas().size(), 1u);
    // Click areas stay in screen units, unlike the vertices, because they are compared with
    // pointer positions.
    EXPECT_EQ(Area(0).lb, (Vector2{100, 200}));
    EXPECT_EQ(Area(0).rt, (Vector2{300, 300}));
    EXPECT_EQ(Area(0).targetPath(), "/Canvas/Target");

    mask->color = {0, 0, 0, 0.5f};
    // The colour is a plain field, so the mesh is marked for rebuilding by hand after the change.
    mask->SetVerticesDirty();
    // Fetching the mesh rebuilds it when it is marked and clears the mark, so the dirty flag has
    // to be checked before this call if it is to be seen set.
    const ui::VertexHelper& mesh = mask->mesh();
    EXPECT_FALSE(mask->verticesDirty());
    ASSERT_EQ(mesh.vertices().size(), 16u);
    EXPECT_EQ(mesh.indices(), mask->indices());
    // Vertex 5 is the second corner of the second quad, the upper left of the right band. Corners
    // therefore run lower left, upper left, upper right, lower right.
    EXPECT_EQ(mesh.vertices()[5].position, (Vector3{-240, 970, 0}));
    // Half alpha is 127.5 of 255 and is rounded up to 128.
    EXPECT_EQ(mesh.vertices()[5].color, (ui::Color32{0, 0, 0, 128}));
    EXPECT_EQ(mesh.vertices()[5].uv0, (Vector2{0, 0}));
}

TEST_F(FTUEMaskTest, ScaleShrinksTheHoleAboutItsCentre) {
    mask->SetRectangleMask(Rect("Target", {100, 200}, {200, 240}));  // defaults: click-through, 0.95
    EXPECT_TRUE(mask->canClickThrough());
    // The target is 100 by 40, and 0.95 of that is 95 by 38. The sums of opposite corners are
    // twice the centre (150, 220), so they show that the hole shrank evenly on both sides.
    EXPECT_FLOAT_EQ(Area(0).rt.x - Area(0).lb.x, 95);
    EXPECT_FLOAT_EQ(Area(0).rt.y - Area(0).lb.y, 38);
    EXPECT_FLOAT_EQ(Area(0).lb.x + Area(0).rt.x, 300);
    EXPECT_FLOAT_EQ(Area(0).lb.y + Area(0).rt.y, 440);
}

// No target, or one under no canvas: a zero hole at screen (0, 0), the mask's lower-left
// corner, so everything dims; the only click area is that point.
TEST_F(FTUEMaskTest, WithoutATargetTheWholeScreenDims) {
    mask->SetRectangleMask(nullptr, nullptr, false);
    // The hole is the local point (-540, -960). The left band is the 10 unit margin and the right
    // band covers the rest. The top and bottom bands would have no width and are left out, which
    // is why there are two quads and not four.
    EXPECT_EQ(Rectangles(), (std::vector<Corners>{{{-550, -970}, {-540, 970}}, {{-540, -970}, {550, 970}}}));
    ASSERT_EQ(mask->clickAreas().size(), 1u);
    EXPECT_EQ(Area(0).lb, (Vector2{0, 0}));
    EXPECT_EQ(Area(0).targetPath(), "");

    auto* floating = engine::SceneObject::Create("Floating")->AddComponent<engine::RectTransform>();
    // Moved away from the origin so that an area at (0, 0) can't come from the object's own
    // position.
    floating->transform().SetPosition({300, 300, 0});
    mask->SetRectangleMask(floating, nullptr, true, nullptr, false, 0.5f);
    EXPECT_EQ(Area(0).lb, (Vector2{0, 0}));
    EXPECT_EQ(Area(0).rt, (Vector2{0, 0})) << "no canvas: no corners, no scaling";
    EXPECT_EQ(Area(0).targetPath(), "/Floating");
}

// A target on a world canvas reaches the screen through the main camera.
TEST_F(FTUEMaskTest, TargetsOnAWorldCanvasAreProjectedByTheMainCamera) {
    auto* cameraObject = engine::SceneObject::Create("MainCamera");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographicSize = 480;  // half a world unit per pixel
    // The camera stands back along z so that the sign, at z 0, is in front of it.
    cameraObject->transform().SetPosition({0, 0, -10});
    auto* world = engine::SceneObject::Create("WorldCanvas");
    world->AddComponent<engine::RectTransform>();
    world->AddComponent<ui::Canvas>()->renderMode = ui::RenderMode::WorldSpace;
    auto* target = Rect("Sign", {-10, -20}, {10, 20}, world);
    mask->SetRectangleMask(target, nullptr, true, nullptr, false, 1);
    // The world origin lands on the screen centre (540, 960). At half a unit per pixel, 10 units
    // are 20 pixels and 20 units are 40, giving 540 ± 20 and 960 ± 40.
    EXPECT_EQ(Area(0).lb, (Vector2{520, 920}));
    EXPECT_EQ(Area(0).rt, (Vector2{560, 1000}));
}

// Hint cells: each hole adds its area and bands to the earlier ones.
TEST_F(FTUEMaskTest, HintCellHolesAccumulate) {
    auto* a = Rect("A", {100, 100}, {200, 200});
    auto* b = Rect("B", {600, 1000}, {700, 1100});
    mask->SetRectangleMask(a, nullptr, true, nullptr, false, 1);
    mask->SetRectangleMask(b, nullptr, true, nullptr, true, 1);
    ASSERT_EQ(mask->clickAreas().size(), 2u);
    EXPECT_EQ(mask->positions().size(), 32u);
    // One point in the first hole, one in the second and one in neither: the first hole must still
    // answer after the second was added.
    for (Vector2 p : {Vector2{150, 150}, Vector2{650, 1050}, Vector2{400, 400}}) {
        auto e = At(p);
        mask->OnPointerClick(e);
    }
    EXPECT_EQ(calls, (Journal{"inside", "inside", "outside"}));
    mask->SetRectangleMask(a, nullptr, true, nullptr, false, 1);
    EXPECT_EQ(mask->clickAreas().size(), 1u) << "a plain hole starts over";
    EXPECT_EQ(mask->positions().size(), 16u);
}

// The hint is moved under the mask and laid over the hole, in mask-local units.
TEST_F(FTUEMaskTest, HintPlacement) {
    auto* target = Rect("Target", {100, 200}, {300, 300});
    // The hint starts under another parent with another size, so the parent, size and position
    // checked below all have to come from the mask.
    auto* hint = Rect("Hint", {0, 0}, {10, 10}, engine::SceneObject::Create("Cells"));
    mask->SetRectangleMask(target, hint, true, nullptr, false, 1);
    EXPECT_EQ(hint->transform().parent(), &mask->transform());
    EXPECT_EQ(hint->sizeDelta(), (Vector2{200, 100}));
    // The hole's centre (200, 250) minus the mask's centre (540, 960).
    EXPECT_EQ(hint->anchoredPosition(), (Vector2{-340, -710}));
    EXPECT_TRUE(hint->sceneObject()->activeSelf()) << "its own flag given back";

    // The hint is placed again while inactive: placement must not leave it switched on.
    hint->sceneObject()->SetActive(false);
    mask->SetRectangleMask(target, hint, true, nullptr, false, 1);
    EXPECT_FALSE(hint->sceneObject()->activeSelf());
    mask->SetRectangleMaskNoHollow(target, hint, true, nullptr, false, 1);
    EXPECT_FALSE(hint->sceneObject()->activeSelf()) << "left alone";
    EXPECT_EQ(hint->anchoredPosition(), (Vector2{-340, -710}));
}

// Full dimming, the click area over the target.
TEST_F(FTUEMaskTest, NoHollow) {
    auto* target = Rect("Target", {100, 200}, {300, 300});
    mask->SetRectangleMask(target, nullptr, true, nullptr, false, 1);
    // The hint-cell flag keeps the area of the hole before, so the new one is at index 1. Its
    // width is 0.7 of 200, which is 140.
    mask->SetRectangleMaskNoHollow(target, nullptr, true, nullptr, true, 0.7f);
    EXPECT_EQ(Rectangles(), (std::vector<Corners>{{{-550, -970}, {550, 970}}})) << "the mesh is always cleared";
    ASSERT_EQ(mask->clickAreas().size(), 2u) << "areas kept for a hint-cell area";
    EXPECT_FLOAT_EQ(Area(1).rt.x - Area(1).lb.x, 140);
    // The point lies in both areas, yet the callback is expected once: areas are tested for a
    // match, not reported one by one.
    auto e = At({200, 250});
    mask->OnPointerClick(e);
    EXPECT_EQ(calls, (Journal{"inside"}));
}

// The diamond joins the midpoints of the target box's sides. The mesh leaves the whole box open
// and then fills its four corners with triangles, so that drawing and clicking agree on the shape.
TEST_F(FTUEMaskTest, DiamondHole) {
    mask->SetDiamondMask(Rect("Tile", {100, 200}, {300, 300}), nullptr, true, nullptr, 1);
    ASSERT_EQ(mask->clickAreas().size(), 1u);
    const auto& d = dynamic_cast<const BX::Math::Diamond&>(*mask->clickAreas()[0]);
    EXPECT_EQ(d.top, (Vector2{200, 300}));
    EXPECT_EQ(d.left, (Vector2{100, 250}));
    EXPECT_EQ(d.targetPath(), "/Canvas/Tile");
    // The triangles share no vertices: four of them add 12 to the 16 of the bands, for 28 in all,
    // so the highest index is 27.
    ASSERT_EQ(mask->positions().size(), 16u + 12u) << "four bands around the box, four corner triangles";
    EXPECT_EQ(mask->positions()[16], (Vector3{-340, -760, 0})) << "bottom, in mask-local units";
    EXPECT_EQ(mask->positions()[17], (Vector3{-440, -760, 0})) << "lower-left";
    EXPECT_EQ(mask->indices().back(), 27);
    // (105, 205) is in the box but not in the diamond: it is 0.95 of the half width and 0.9 of the
    // half height from the centre, and a diamond point needs a sum of at most 1.
    for (Vector2 p : {Vector2{105, 205}, Vector2{200, 250}}) {  // the box's corner, then the middle
        auto e = At(p);
        mask->OnPointerClick(e);
    }
    EXPECT_EQ(calls, (Journal{"outside", "inside"}));
}

// The screen rectangle of an object's meshes by the main camera; a mesh component without
// mesh data is skipped.
TEST_F(FTUEMaskTest, SceneObjectHole) {
    auto* cameraObject = engine::SceneObject::Create("MainCamera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<engine::Camera>()->orthographicSize = 960;  // a world unit per pixel
    // Centred on (540, 960), the camera makes world x and y equal to screen pixels, so the bounds
    // below can be read as screen positions.
    cameraObject->transform().SetPosition({540, 960, -10});
    auto mesh = [](Vector3 min, Vector3 max) {
        auto m = std::make_shared<engine::Mesh>();
        m->boundsMin = min;
        m->boundsMax = max;
        return m;
    };
    auto* shelf = engine::SceneObject::Create("Shelf");
    shelf->transform().SetPosition({100, 200, 0});
    shelf->AddComponent<engine::MeshFilter>()->sharedMesh = mesh({0, 0, 0}, {100, 100, 0});
    auto* part = engine::SceneObject::Create("Part", shelf);
    part->transform().SetLocalPosition({300, 0, 0});
    // The empty filter sits beside a renderer that has a mesh on the same object. Skipping the one
    // must not lose the other.
    part->AddComponent<engine::MeshFilter>();  // no mesh data
    part->AddComponent<engine::SkinnedMeshRenderer>()->sharedMesh = mesh({-50, 50, 0}, {0, 150, 0});
    auto* hidden = engine::SceneObject::Create("Hidden", shelf);
    hidden->AddComponent<engine::MeshFilter>()->sharedMesh = mesh({0, 0, 0}, {5000, 5000, 0});
    // Its 5000 unit bounds would show in the result at once if inactive children were counted.
    hidden->SetActive(false);

    mask->SetSceneObjectMask(shelf, nullptr, true, false, 1);
    ASSERT_EQ(mask->clickAreas().size(), 1u);
    // The shelf's mesh covers (100, 200) to (200, 300). The part stands at (400, 200), so its mesh
    // covers (350, 250) to (400, 350). The area is the rectangle round both.
    EXPECT_EQ(Area(0).lb, (Vector2{100, 200}));
    EXPECT_EQ(Area(0).rt, (Vector2{400, 350}));
    EXPECT_EQ(Area(0).targetPath(), "/Shelf");
    EXPECT_EQ(mask->positions().size(), 16u);

    mask->SetSceneObjectMask(shelf, nullptr, true, false, 0.5f);
    // The 300 by 150 rectangle is halved to 150 by 75 about its centre (250, 275).
    EXPECT_EQ(Area(0).lb, (Vector2{175, 237.5f}));
    EXPECT_EQ(Area(0).rt, (Vector2{325, 312.5f}));

    auto* bare = engine::SceneObject::Create("Bare");
    bare->AddComponent<engine::MeshFilter>();
    bare->transform().SetPosition({300, 300, 0});
    mask->SetSceneObjectMask(bare, nullptr, false, false, 1);
    EXPECT_EQ(Area(0).lb, (Vector2{0, 0})) << "no mesh data: the empty rectangle";
    EXPECT_EQ(Area(0).rt, (Vector2{0, 0}));
    EXPECT_FALSE(mask->canClickThrough());
}

// Hiding affects drawing alone, while disabling also switches the component off. Neither drops the
// click areas.
TEST_F(FTUEMaskTest, VisibilityAndDisabling) {
    mask->SetRectangleMask(Rect("T", {10, 10}, {20, 20}));
    mask->SetMaskVisible(false);
    EXPECT_TRUE(mask->verticesDirty());
    EXPECT_TRUE(mask->mesh().vertices().empty()) << "hidden dimming draws nothing";
    EXPECT_TRUE(mask->enabled());
    auto e = At({15, 15});
    mask->OnPointerClick(e);
    EXPECT_EQ(calls, (Journal{"inside"})) << "areas and callbacks stay";

    mask->SetMaskVisible(true);
    EXPECT_FALSE(mask->mesh().vertices().empty());
    mask->DisableMask();
    EXPECT_FALSE(mask->IsMaskVisible);
    EXPECT_FALSE(mask->enabled());
    EXPECT_TRUE(mask->mesh().vertices().empty());
    EXPECT_EQ(mask->clickAreas().size(), 1u);

    auto* fresh = Box("Fresh", {540, 960}, {100, 100}, nullptr, false)->AddComponent<FTUEMask>();
    EXPECT_TRUE(fresh->mesh().vertices().empty()) << "empty lists draw nothing";
}

// Click, press and release handled by the mask: click-through x inside/outside x what the
// ray cast hits (top first, the mask included).
TEST_F(FTUEMaskTest, PointerEventsTable) {
    auto* target = Rect("Target", {100, 100}, {200, 200});
    using Fn = void (FTUEMask::*)(ui::PointerEventData&);
    // Member pointers let one table drive the three handlers with the same scene building and the
    // same checks.
    const Fn click = &FTUEMask::OnPointerClick, down = &FTUEMask::OnPointerDown, up = &FTUEMask::OnPointerUp;
    // "Button" takes every event through its child "Icon" (Icon itself handles none);
    // "Plain" takes ray casts and handles nothing; "Other" handles every event.
    struct Case {
        const char* why;
        Fn event;
        // Whether the event lies in the hole is set apart from the hits, because the boxes cover
        // the whole screen and are hit at either position.
        bool through, inside;
        std::vector<std::string> hits;  // top first
        Journal calls, handled;
    } cases[] = {
        {"click inside: the first other hit", click, true, true, {"Mask", "Icon", "Other"}, {"inside"}, {"click Button"}},
        {"click: only the mask is hit", click, true, true, {"Mask"}, {"inside"}, {}},
        {"click: only one hit is tried", click, true, true, {"Mask", "Plain", "Other"}, {"inside"}, {}},
        {"click outside", click, true, false, {"Mask", "Other"}, {"outside"}, {}},
        {"click inside, click-through off", click, false, true, {"Mask", "Other"}, {"outside"}, {}},
        {"click outside, click-through off", click, false, false, {"Mask", "Other"}, {"outside"}, {}},
        {"press inside: from the second hit", down, true, true, {"Other", "Icon"}, {"inside down"}, {"down Button"}},
        {"press: the mask as second hit ends it", down, true, true, {"Other", "Mask", "Icon"}, {"inside down"}, {}},
        {"press: a hit without handler, then the next", down, true, true, {"Mask", "Plain", "Other"}, {"inside down"}, {"down Other"}},
        {"press: stops at the first that handles it", down, true, true, {"Mask", "Other", "Icon"}, {"inside down"}, {"down Other"}},
        {"press outside", down, true, false, {"Mask", "Other"}, {"outside down"}, {}},
        {"press inside, click-through off: nothing", down, false, true, {"Mask", "Other"}, {}, {}},
        {"press outside, click-through off: nothing", down, false, false, {"Mask", "Other"}, {}, {}},
        {"release inside", up, true, true, {"Mask", "Plain", "Icon"}, {}, {"up Button"}},
        {"release: the mask as second hit", up, true, true, {"Other", "Mask", "Icon"}, {}, {}},
        {"release outside: nothing", up, true, false, {"Mask", "Other"}, {}, {}},
        {"release inside, click-through off", up, false, true, {"Mask", "Other"}, {}, {}},
    };
    std::vector<engine::SceneObject*> layer;
    for (const auto& c : cases) {
        // Removed at once, not at the end of a frame, so that boxes of the row before can't turn
        // up in this row's ray cast. Destroying a Button takes its Icon along.
        for (auto* o : layer) engine::DestroyImmediate(o);
        layer.clear();
        // Later siblings are drawn on top: build bottom first, the mask at its place.
        mask->raycastTarget = std::find(c.hits.begin(), c.hits.end(), "Mask") != c.hits.end();
        // Walking the list backwards creates the lowest object first. When the mask's turn comes
        // it is raised above what exists so far, and boxes made afterwards go on top of it.
        for (auto it = c.hits.rbegin(); it != c.hits.rend(); ++it) {
            if (*it == "Mask") {
                Raise(mask->sceneObject());
                continue;
            }
            bool button = *it == "Icon";
            // Button gets no image and so is not hit itself; its child Icon is. An event recorded
            // for Button therefore shows that the mask looked for a handler up the hit object's
            // parents.
            engine::SceneObject* o = Box(button ? "Button" : *it, {540, 960}, {1080, 1920}, nullptr, !button);
            if (button) Box("Icon", {540, 960}, {1080, 1920}, o);
            if (button || *it == "Other") o->AddComponent<Recorder>(&handled);
            layer.push_back(o);
        }
        mask->SetRectangleMask(target, nullptr, c.through, nullptr, false, 1);
        handled.clear();
        calls.clear();
        std::vector<ui::RaycastResult> hits;
        // Checks the set-up before the result: a wrong stacking order would otherwise look like a
        // wrong choice by the mask.
        events->RaycastAll(Vector2{150, 150}, hits);
        std::vector<std::string> names;
        for (const auto& h : hits) names.push_back(h.sceneObject->name() == "MaskPanel" ? "Mask" : h.sceneObject->name());
        ASSERT_EQ(names, c.hits) << c.why << ": the scene is not as the row says";
        // The target covers 100 to 200 on both axes, so (500, 500) is outside it.
        auto e = At(c.inside ? Vector2{150, 150} : Vector2{500, 500});
        (mask->*c.event)(e);
        EXPECT_EQ(calls, c.calls) << c.why;
        EXPECT_EQ(handled, c.handled) << c.why;
    }
}

// Through the event system: a tap in the hole reaches the button under the mask, a tap
// elsewhere only tells the owner.
TEST_F(FTUEMaskTest, TapsThroughTheEventSystem) {
    engine::SceneObject* shop = Box("ShopButton", {150, 150}, {100, 100});
    shop->AddComponent<Recorder>(&handled);
    // The panel was made before the button and would lie under it. Without raising it the button
    // would take the press directly, and the test would not pass through the mask.
    Raise(mask->sceneObject());
    mask->SetRectangleMask(shop->GetComponent<engine::RectTransform>(), nullptr, true, nullptr, false, 1);
    events->PointerDown(0, {150, 150});
    events->PointerUp(0, {150, 150});
    events->PointerDown(0, {700, 700});
    events->PointerUp(0, {700, 700});
    // Releasing has no callback of its own, so each tap gives two entries here, whereas the button
    // records three events.
    EXPECT_EQ(calls, (Journal{"inside down", "inside", "outside down", "outside"}));
    EXPECT_EQ(handled, (Journal{"down ShopButton", "up ShopButton", "click ShopButton"}))
        << "the mask takes the press and passes each event to the button under the hole";

    mask->SetRectangleMask(shop->GetComponent<engine::RectTransform>(), nullptr, false, nullptr, false, 1);
    calls.clear();
    events->PointerDown(0, {150, 150});
    events->PointerUp(0, {150, 150});
    // A press with click-through off calls nothing; the click that follows counts as outside even
    // over the hole.
    EXPECT_EQ(calls, (Journal{"outside"})) << "click-through off: the hole takes nothing";
    EXPECT_EQ(handled.size(), 3u);
}

// A hint frame with an image, placed in the hole, lies over the target and under the
// mask's own object: the events skip it and reach the target (they used to climb back to
// the mask and be passed on again until the stack ran out).
TEST_F(FTUEMaskTest, AHintWithAnImageInTheHoleIsNotPassedTo) {
    engine::SceneObject* shop = Box("ShopButton", {150, 150}, {100, 100});
    shop->AddComponent<Recorder>(&handled);
    Raise(mask->sceneObject());
    // Box is used with its image left on, so the hint can be hit by ray casts, unlike the hints
    // made with Rect.
    auto* hint = Box("HintCell", {0, 0}, {10, 10})->GetComponent<engine::RectTransform>();
    mask->SetRectangleMask(shop->GetComponent<engine::RectTransform>(), hint, true, nullptr, false, 1);
    ASSERT_EQ(hint->transform().parent(), &mask->transform());
    events->PointerDown(0, {150, 150});
    events->PointerUp(0, {150, 150});
    EXPECT_EQ(calls, (Journal{"inside down", "inside"}));
    EXPECT_EQ(handled, (Journal{"down ShopButton", "up ShopButton", "click ShopButton"}));
}

// A callback that sets the callbacks from inside itself keeps what it set.
TEST_F(FTUEMaskTest, CallbacksSetFromInside) {
    mask->SetRectangleMask(Rect("T", {10, 10}, {20, 20}));
    auto tap = [this](Vector2 p, bool press = false) {
        auto e = At(p);
        if (press)
            mask->OnPointerDown(e);
        else
            mask->OnPointerClick(e);
    };
    mask->SetCallback(nullptr, [this] {
        // The running callback replaces itself and then goes on using its captured pointer. The
        // closure has to stay alive until it returns, even though the mask already holds another.
        mask->SetCallback(nullptr, [this] { calls.push_back("second"); });
        calls.push_back("first");
    });
    tap({15, 15});
    tap({15, 15});
    mask->SetCallback(nullptr, [this] {
        calls.push_back("clearing");
        mask->SetCallback();
    });
    tap({15, 15});
    tap({15, 15});
    // The outside callback is empty by now, so this covers the other branch with nothing to call.
    tap({0, 0});
    mask->SetPointerDownCallback(nullptr, [this] { calls.push_back("down"); });
    // Pressed twice, because a callback stays set after it has been called.
    tap({15, 15}, true);
    tap({15, 15}, true);
    EXPECT_EQ(calls, (Journal{"first", "second", "clearing", "down", "down"})) << "missing callbacks are skipped";
}

// Long press on the driven clock.
class FTUEMaskLongPress : public FTUEMaskTest {
protected:
    int presses = 0;
    void SetUp() override {
        FTUEMaskTest::SetUp();
        Arm();
        mask->onLongPress().AddListener([this] { ++presses; });
        // A frame of zero length before the first press: it adds nothing to the press time.
        eng.Step(0);
    }
    // Each call makes a new target without an image, so the older ones don't get in the way of ray
    // casts. As a plain hole operation it also starts the areas over and enables the mask again.
    void Arm(bool through = true) { mask->SetRectangleMask(Rect("T", {100, 100}, {200, 200}), nullptr, through, nullptr, false, 1); }
    void Press() {
        auto e = At({150, 150});
        mask->OnPointerDown(e);
    }
    void Release(Vector2 p) {
        auto e = At(p);
        mask->OnPointerUp(e);
    }
    void RunFor(float seconds) {
        // The small tolerance absorbs float rounding in the summed steps. Without it a sum just
        // under the limit could run one step too many and reach the next long press.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) eng.Step(0.05f);
    }
};

TEST_F(FTUEMaskLongPress, OnceRaisesOnce) {
    // The threshold is left at its default: the press must still be pending after 0.15 s and
    // raised by 0.25 s.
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
    // The fifth would be due at 1.25 s, so stopping at 1.1 s leaves room on both sides of the
    // count.
    EXPECT_EQ(presses, 4) << "at 0.25, 0.5, 0.75 and 1.0 s";
    Release({150, 150});
    RunFor(1);
    EXPECT_EQ(presses, 4);
}

// The status is not set here, so this also fixes the default: a held press raises nothing until a
// test or owner chooses a mode.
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
        {"release outside every area", [this] { Release({900, 900}); }},
        {"release with click-through off", [this] {
             Arm(false);
             Release({150, 150});
         }},
        {"a release through the event system, outside", [this] { events->PointerUp(0, {900, 900}); }},
        {"CanelAllInvoke", [this] { mask->CanelAllInvoke(); }},
        {"DisableMask", [this] { mask->DisableMask(); }},
        {"the component disabled", [this] { mask->SetEnabled(false); }},
        {"the mask hidden", [this] { mask->sceneObject()->SetActive(false); }},
    };
    Raise(mask->sceneObject());
    for (const auto& c : cases) {
        mask->sceneObject()->SetActive(true);
        Arm();
        presses = 0;
        // The label decides how the press is made, so its wording matters. A release through the
        // event system needs a press through it too, since that is how the mask becomes the object
        // the release is sent to, even at a point outside the hole.
        if (std::string(c.why).find("event system") != std::string::npos)
            events->PointerDown(0, {150, 150});
        else
            Press();
        RunFor(0.45f);
        // Two intervals fit into 0.45 s and the third does not. This proves the repeat was running
        // before it is ended.
        ASSERT_EQ(presses, 2) << c.why;
        c.end();
        // The mask is switched on again before the clock runs on. A repeat that was merely paused
        // would resume in the next second and raise the count.
        mask->sceneObject()->SetActive(true);
        mask->SetEnabled(true);
        RunFor(1);
        EXPECT_EQ(presses, 2) << c.why;
    }
}
