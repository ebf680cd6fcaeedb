// Furniture objects from the demo's own bundles: the map component loads the demo tables,
// makes furniture objects from the pooled template and shows, turns and clears their
// sprites; a press on a sprite reaches the scripts; the placement outline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/pools/PoolManager.h"
#include "map/furniture/DragingArrowContoller.h"
#include "map/furniture/FurnitureArrangeStateManager.h"
#include "map/furniture/FurniturePointEventListener.h"
#include "map/furniture/MapFurnitureController.h"
#include "map/furniture/MapManager.h"
#include "platform/engine/Log.h"
#include "platform/ui/Raycasters.h"
#include "tests/map/furniture/FurnitureFixture.h"
#include "tests/support/VectorExpect.h"

using BX::PoolManager;
using BX::Map::DragingArrowContoller;
using BX::Map::FurnitureInfo;
using BX::Map::FurniturePointEventListener;
using BX::Map::MapFurnitureController;
using BX::Map::MapManager;
using bxtest::ExpectNear;
using engine::Input;
using engine::SceneObject;
using engine::Vector3;

namespace {

// Adds a map to the base's bundle world: a layer for the pieces and a MapManager that is told
// about it, then one frame in which the manager starts and loads its tables. The tests make pieces
// through the manager and check which pool lent an object, what hangs in its sprite container and
// which script calls came out.
class DemoFurnitureTest : public maptest::DemoBundleWorld {
protected:
    void SetUp() override {
        DemoBundleWorld::SetUp();
        layer = SceneObject::Create("FurnitureLayer");
        // Away from the origin, a piece's local and world positions differ by 10 in x, so mixing
        // them up shows.
        layer->transform().SetPosition({10, 0, 0});
        manager = SceneObject::Create("Map")->AddComponent<MapManager>();
        manager->furnitureLayer = &layer->transform();
        Frame();
    }
    static PoolManager& pools() { return *PoolManager::Instance(); }
    // The object must carry a MapFurnitureController with its container set, as pieces from the
    // pooled template do.
    static engine::Transform& Container(SceneObject* furniture) {
        return *furniture->GetComponent<MapFurnitureController>()->furnitureSpriteContainer;
    }
    // The one sprite shown, or null.
    static SceneObject* Sprite(SceneObject* furniture) {
        engine::Transform& c = Container(furniture);
        // Two children count as a failure too: a sprite left behind when another is shown gives
        // null here, not the first child.
        return c.childCount() == 1 ? c.GetChild(0)->sceneObject() : nullptr;
    }
    static bool LentBy(const char* path, SceneObject* o) {
        // A pool is found by the instance ID of an object it lent and is named after the
        // template's path. An object that no pool lent gives false.
        const auto* pool = pools().Find(o->GetInstanceID());
        return pool && pool->Name() == path;
    }

    SceneObject* layer = nullptr;
    MapManager* manager = nullptr;
};

TEST_F(DemoFurnitureTest, TheDemoTablesLoadCleanly) {
    EXPECT_EQ(manager->furnitureSizeInfoDic.size(), 3u);
    EXPECT_EQ(manager->furnitureBaseInfoDic.size(), 3u);
    EXPECT_EQ(manager->furnitureSizeInfoDic.at(1203).width, 2);
    EXPECT_EQ(manager->furnitureSizeInfoDic.at(1203).height, 3);
    // A piece needs a row in both tables: CreateMapFurniture gives null when either is missing, so
    // a base row without its size row could never be placed.
    for (const auto& [id, base] : manager->furnitureBaseInfoDic) EXPECT_TRUE(manager->furnitureSizeInfoDic.count(id)) << id;
}

TEST_F(DemoFurnitureTest, CreateMapFurnitureShowsTheSpriteOfDirection0UnderTheLayer) {
    engine::LogCapture cap;
    SceneObject* piece = manager->CreateMapFurniture(1203);
    ASSERT_NE(piece, nullptr);
    // The capture starts before the piece is made, and the piece's own template is the first thing
    // logged, ahead of its sprite's.
    EXPECT_EQ(cap.Infos().front(), "Templates/Map/MapFurniture.template");
    EXPECT_TRUE(LentBy("Templates/Map/MapFurniture.template", piece));
    EXPECT_EQ(piece->transform().parent(), &layer->transform());
    EXPECT_TRUE(piece->activeInHierarchy());
    const FurnitureInfo& info = *piece->GetComponent<MapFurnitureController>()->GetFurnitureInfo();
    EXPECT_EQ(info.furnitureID, 1203);
    EXPECT_EQ(info.furnitureType, 2);
    EXPECT_EQ(info.price, 480);
    EXPECT_EQ(info.furnitureDirection, 0);
    EXPECT_EQ(info.furniturePosition, (engine::Vector2{0, 0}));
    // Direction 0 takes the size table's width and height as they are, 2 by 3.
    EXPECT_EQ(info.furnitureSize, (engine::Vector2{2, 3}));
    SceneObject* sprite = Sprite(piece);
    ASSERT_NE(sprite, nullptr);
    // The sprite template's name is made of the id and the direction: 1203 in direction 0 is
    // Furniture_1203_0, and after a turn Furniture_1203_1. Piece and sprite therefore come from
    // two different pools.
    EXPECT_TRUE(LentBy("Templates/Map/Furniture/Furniture_1203_0.template", sprite));
    // The sprite must sit on its container's origin, wherever the layer stands.
    ExpectNear(sprite->transform().localPosition(), {0, 0, 0});
    EXPECT_NE(sprite->GetComponent<FurniturePointEventListener>(), nullptr);
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{});
    EXPECT_EQ(cap.Warnings(), std::vector<std::string>{});
}

TEST_F(DemoFurnitureTest, ChangeDirectionTurnsThePieceAndBack) {
    SceneObject* piece = manager->CreateMapFurniture(1203);
    ASSERT_NE(piece, nullptr);
    auto* controller = piece->GetComponent<MapFurnitureController>();
    SceneObject* facing0 = Sprite(piece);
    // A turn swaps the footprint, 2 by 3 becoming 3 by 2, and exchanges the sprite. The second
    // turn brings both back, so the direction runs 0, 1, 0 for this piece.
    controller->ChangeDirection();
    EXPECT_EQ(controller->GetFurnitureInfo()->furnitureDirection, 1);
    EXPECT_EQ(controller->GetFurnitureInfo()->furnitureSize, (engine::Vector2{3, 2}));
    SceneObject* facing1 = Sprite(piece);
    ASSERT_NE(facing1, nullptr);
    EXPECT_TRUE(LentBy("Templates/Map/Furniture/Furniture_1203_1.template", facing1));
    EXPECT_FALSE(facing0->activeSelf()) << "the old sprite went back to its pool";
    controller->ChangeDirection();
    EXPECT_EQ(controller->GetFurnitureInfo()->furnitureDirection, 0);
    EXPECT_EQ(controller->GetFurnitureInfo()->furnitureSize, (engine::Vector2{2, 3}));
    EXPECT_EQ(Sprite(piece), facing0) << "the idle sprite is lent again";
}

TEST_F(DemoFurnitureTest, ClearingHandsEveryChildOverOnce) {
    SceneObject* piece = manager->CreateMapFurniture(1001);
    ASSERT_NE(piece, nullptr);
    SceneObject* lent = Sprite(piece);
    SceneObject* stray = SceneObject::Create("Stray", Container(piece).sceneObject());  // lent by no pool
    auto* controller = piece->GetComponent<MapFurnitureController>();
    // The two children are treated differently. The lent sprite goes back to its pool at once,
    // switched off and out of the container; the stray has no pool and is destroyed, which takes
    // effect at the end of the frame.
    controller->ClearFurnitureSprite();
    EXPECT_NE(lent->transform().parent(), &Container(piece)) << "its pool took it out";
    EXPECT_FALSE(lent->activeSelf());
    EXPECT_EQ(Container(piece).childCount(), 1u) << "the stray child stays until the end of the frame";
    // The frame deletes the stray, after which its raw pointer must not be used. The handle can
    // still be asked and then gives null.
    const engine::Handle<SceneObject> strayHandle(stray);
    Frame();
    EXPECT_EQ(strayHandle.Get(), nullptr);
    EXPECT_EQ(Container(piece).childCount(), 0u);
    // The piece's record outlives its sprite, so a refresh needs no id and gets the same idle
    // object from the pool.
    controller->RefreshFurnitureSprite();
    EXPECT_EQ(Sprite(piece), lent);
}

TEST_F(DemoFurnitureTest, WithoutARecordTheControllerShowsNothing) {
    auto* controller = SceneObject::Create("Bare")->AddComponent<MapFurnitureController>();
    // Without a record there is no id or direction to name a template by, so refreshing and
    // turning have to return before they ask for a pool. The count of 0 also relies on SetUp
    // lending nothing.
    controller->RefreshFurnitureSprite();
    controller->ChangeDirection();
    EXPECT_FALSE(controller->GetFurnitureInfo().has_value());
    EXPECT_EQ(pools().PoolCount(), 0u);
}

TEST_F(DemoFurnitureTest, AnUnknownIdGivesNoneAndTheObjectGoesBackToItsPool) {
    engine::LogCapture cap;
    EXPECT_EQ(manager->CreateMapFurniture(4242), nullptr);
    EXPECT_EQ(cap.Warnings(), std::vector<std::string>{"CreateMapFurniture: furniture 4242 has no row in ConfFurniture.csv"});
    // A base row takes the id past the first check and on to the second one, which looks for the
    // size row.
    manager->furnitureBaseInfoDic[4242] = {4242, 1, 1, 0, 0, 1};
    EXPECT_EQ(manager->CreateMapFurniture(4242), nullptr);
    EXPECT_EQ(cap.Warnings().back(), "CreateMapFurniture: furniture 4242 has no row in FurnitureSize.csv");
    // Both times the pooled object went back: the next piece reuses it.
    const auto* pool = pools().Find(manager->CreateMapFurniture(1001)->GetInstanceID());
    ASSERT_NE(pool, nullptr);
    // One object in all means that the two failed calls and the good one used the same piece. Had
    // a failed call kept its object, the count would be higher.
    EXPECT_EQ(pool->GetDetail(BX::Pool::PoolDetailType::All), 1);
}

TEST_F(DemoFurnitureTest, ARowWithoutASpriteTemplateLeavesTheContainerEmpty) {
    // With a row in both tables the piece itself can be made. That its sprite has no template is
    // not a failed creation: the caller still gets the piece, with nothing in its container.
    manager->furnitureBaseInfoDic[4242] = {4242, 1, 1, 0, 0, 1};
    manager->furnitureSizeInfoDic[4242] = {4242, 1, 1};
    SceneObject* piece = manager->CreateMapFurniture(4242);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(Container(piece).childCount(), 0u);
}

TEST_F(DemoFurnitureTest, APressOnADemoSpriteReachesTheScripts) {
    auto& arrange = BX::Map::FurnitureArrangeStateManager::Instance();
    // The state manager is one shared instance, so the state is set here and not inherited from
    // whichever test ran before.
    arrange.furnitureArrangeState = 0;
    SceneObject* piece = manager->CreateMapFurniture(2002);
    auto* listener = Sprite(piece)->GetComponent<FurniturePointEventListener>();
    listener->OnPointerDown();
    Frame();
    listener->OnPointerUp();
    // TakeCalls hands over the recorded calls and empties the record, so the check after the
    // second press sees the long press alone.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnFurnitureClick"});
    EXPECT_EQ(arrange.arrangingFurniture.Get(), piece);
    listener->OnPointerDown();
    // The finger is not lifted: the long press comes from time passing while it is down.
    Frames(40);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnFurnitureLongPress"});
}

// A finger on the screen point of a demo piece: the map camera's ray caster hits the
// sprite's collider, and the event system hands the press to its listener.
TEST_F(DemoFurnitureTest, AFingerOnADemoPieceClicksAndLongPressesThroughTheEventSystem) {
    auto& arrange = BX::Map::FurnitureArrangeStateManager::Instance();
    arrange.furnitureArrangeState = 0;
    SceneObject* camObject = SceneObject::Create("MapCamera");
    // The camera stands over x = 10 because the furniture layer does, and a new piece lies at the
    // layer's origin.
    camObject->transform().SetPosition({10, 0, -10});
    auto* cam = camObject->AddComponent<engine::Camera>();
    cam->orthographicSize = 7;
    camObject->AddComponent<ui::Physics2DRaycaster>();
    Events();
    SceneObject* piece = manager->CreateMapFurniture(1203);
    ASSERT_NE(piece, nullptr);
    // The screen point is computed from the world position, so the test does not hang on the
    // screen's size. A little left of and above the piece's origin lies on the sprite's collider.
    const Vector3 on = cam->WorldToScreenPoint(piece->transform().position() + Vector3{-0.2f, 0.2f, 0});
    Input::BeginTouch(0, {on.x, on.y});
    Frame();
    // Touch changes are picked up when a frame runs, so the press needs a frame of its own before
    // the release; otherwise the finger would be gone before anything saw it.
    Input::EndTouch(0);
    Frames(2);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnFurnitureClick"});
    EXPECT_EQ(arrange.arrangingFurniture.Get(), piece);
    Input::BeginTouch(0, {on.x, on.y});
    Frames(40);  // 1.33 s
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"OnFurnitureLongPress"});
    // Lifting the finger after a long press must not count as a click as well.
    Input::EndTouch(0);
    Frames(2);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
    // Off the piece: nothing.
    const Vector3 off = cam->WorldToScreenPoint(piece->transform().position() + Vector3{2, 2, 0});
    Input::BeginTouch(0, {off.x, off.y});
    Frame();
    Input::EndTouch(0);
    Frames(2);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{});
}

// Borrows the placement outline from its pool and moves it to the scene root with its world
// placement kept. The frame at the end of SetUp is needed for its start, without which the line
// renderers would not be there to check.
class OutlineTest : public DemoFurnitureTest {
protected:
    void SetUp() override {
        DemoFurnitureTest::SetUp();
        SceneObject* o = pools().Get("Templates/Map/FurnitureOutline.template");
        ASSERT_NE(o, nullptr);
        o->transform().SetParent(nullptr, true);
        outline = o->GetComponent<DragingArrowContoller>();
        ASSERT_NE(outline, nullptr);
        Frame();  // Start: the line renderers
    }
    std::vector<Vector3> Points(const engine::Handle<ui::LineRenderer>& l) { return l->positions(); }
    DragingArrowContoller* outline = nullptr;
};

TEST_F(OutlineTest, ThreeByTwoThatFitsDrawsTheGreenOutlineThroughTheCornerCells) {
    ASSERT_TRUE(outline->redShadowLineRender);
    ASSERT_TRUE(outline->greenShadowLineRender);
    outline->DrawShadow({3, 2}, true);
    // The line runs through the corner cells of the 3 by 2 area in the order (0, 0), (0, 1), (2,
    // 1), (2, 0); the far index is the size minus one. A cell (x, y) lies at ((x - y) * 0.25, (x +
    // y) * 0.125), so (2, 1) comes to (0.25, 0.375).
    const std::vector<Vector3> expected = {{0, 0, 0}, {-0.25f, 0.125f, 0}, {0.25f, 0.375f, 0}, {0.5f, 0.25f, 0}};
    // Both lines get the same points whether the piece fits or not; the flag chooses which of the
    // two shadow objects is active.
    for (const auto& line : {outline->redShadowLineRender, outline->greenShadowLineRender}) {
        ASSERT_EQ(line->positionCount(), 4);
        for (int i = 0; i < 4; ++i) ExpectNear(line->GetPosition(i), expected[static_cast<size_t>(i)]);
        EXPECT_TRUE(line->loop) << "closing is the template's setting";
    }
    EXPECT_TRUE(outline->greenShadow->activeSelf());
    EXPECT_FALSE(outline->redShadow->activeSelf());
    outline->DrawShadow({3, 2}, false);
    EXPECT_FALSE(outline->greenShadow->activeSelf());
    EXPECT_TRUE(outline->redShadow->activeSelf());
}

TEST_F(OutlineTest, OneByOnePutsEverythingOnTheOrigin) {
    // The arrow is moved away first, so the zeros below, z included, have to be written by
    // SetArrowPosition.
    outline->arrow->transform().SetLocalPosition({5, 5, 5});
    outline->SetArrowPosition({1, 1});
    ExpectNear(outline->arrow->transform().localPosition(), {0, 0, 0});
    // For a single cell the far index is 0 on both axes, so the four corners fall together.
    outline->DrawShadow({1, 1}, true);
    for (const Vector3& p : Points(outline->greenShadowLineRender)) ExpectNear(p, {0, 0, 0});
    // The arrow goes to the middle of the area: half of the far corner cell's point, (0.25,
    // 0.375), is (0.125, 0.1875).
    outline->SetArrowPosition({3, 2});
    ExpectNear(outline->arrow->transform().localPosition(), {0.125f, 0.1875f, 0});
}

TEST_F(OutlineTest, ShowingAndHidingGoTogetherButDrawingLeavesTheArrowAlone) {
    outline->SetVisible(false);
    for (const auto* o : {outline->arrow.Get(), outline->redShadow.Get(), outline->greenShadow.Get()})
        EXPECT_FALSE(o->activeSelf()) << o->name();
    // Drawing switches its shadow on even after hiding, but does not touch the arrow. A caller
    // that redraws a hidden outline gets a shadow without an arrow until it calls
    // SetVisible(true).
    outline->DrawShadow({2, 2}, true);
    EXPECT_FALSE(outline->arrow->activeSelf());
    EXPECT_TRUE(outline->greenShadow->activeSelf());
    // Showing switches on both shadows together, red and green; the next DrawShadow picks one of
    // them again.
    outline->SetVisible(true);
    for (const auto* o : {outline->arrow.Get(), outline->redShadow.Get(), outline->greenShadow.Get()})
        EXPECT_TRUE(o->activeSelf()) << o->name();
    // (2 - 5) * 0.25 is -0.75 and (2 + 5) * 0.125 is 0.875: a cell whose y exceeds its x lies left
    // of the origin.
    ExpectNear(DragingArrowContoller::cellToWorld({2, 5}), {-0.75f, 0.875f, 0});
}

}  // namespace
