// The development walkers: the eight directions from cells and from the input axes with
// their steps, the keyboard walker's skeleton animations, the path walker at the fixed
// step (arrival within 0.001, five times the distance per second, SetPath keeping the
// point in hand, the mends for a first point elsewhere and for fixed steps that do not
// divide 0.2 s), the click tester and the printed walk.
#include <gtest/gtest.h>

#include <cmath>

#include "map/TilePathFinder.h"
#include "map/characters/MapPlayerController.h"
#include "map/characters/MouseEventListenerTest.h"
#include "map/characters/PlayerController.h"
#include "map/characters/WalkPrinter.h"
#include "map/tiles/LayerCells.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Log.h"
#include "platform/render/Screen.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PolygonCollider2D.h"
#include "platform/ui/Raycasters.h"
#include "platform/engine/VectorText.h"
#include "tests/map/characters/TestSkeleton.h"
#include "tests/support/VectorExpect.h"

using namespace BX::Map;
using engine::Vector2;
using engine::Vector3;

// Directions are named as seen on the screen, not along the grid: a step on both cell axes, (3, 3)
// to (4, 4), goes Up, while a step on x alone, to (4, 3), goes UpRight. Equal cells have no sign
// to go by and need a fixed answer.
TEST(MoveDirection, CellsGiveTheDirectionBySignsAndTheSameCellIsDown) {
    struct Row {
        MapVector2 to;
        MoveDirection direction;
        const char* state;
    } rows[] = {{{4, 4}, MoveDirection::Up, "Run N"},       {{4, 2}, MoveDirection::Right, "Run E"},
                {{4, 3}, MoveDirection::UpRight, "Run NE"}, {{2, 4}, MoveDirection::Left, "Run W"},
                {{2, 2}, MoveDirection::Down, "Run S"},     {{2, 3}, MoveDirection::DownLeft, "Run SW"},
                {{3, 4}, MoveDirection::UpLeft, "Run NW"},  {{3, 2}, MoveDirection::DownRight, "Run SE"},
                {{3, 3}, MoveDirection::Down, "Run S"}};
    // Running and standing names share one suffix: UpRight has NE, which makes "Run NE" and
    // "Static NE". A changed suffix therefore moves both animator states together.
    for (const Row& r : rows) {
        EXPECT_EQ(GetMoveDirection({3, 3}, r.to), r.direction) << r.state;
        EXPECT_EQ(RunStateName(r.direction), r.state);
        EXPECT_EQ(StaticStateName(r.direction), "Static " + std::string(MoveDirectionSuffix(r.direction)));
    }
    // Values outside the eight, here 8 and -1, must give an empty name, so that a bad cast cannot
    // pass for some other direction's state.
    EXPECT_EQ(MoveDirectionSuffix(static_cast<MoveDirection>(8)), "");
    EXPECT_EQ(RunStateName(static_cast<MoveDirection>(-1)), "");
}

TEST(MoveDirection, AxesGiveTheDirectionAndEachHasItsStep) {
    struct Row {
        float h, v;
        MoveDirection direction;
        Vector2 step;  // at speed 2
    } rows[] = {{0, -1, MoveDirection::Down, {0, -1}},      {0, 1, MoveDirection::Up, {0, 1}},
                {-1, 0, MoveDirection::Left, {-2, 0}},      {1, 0, MoveDirection::Right, {2, 0}},
                {-1, -1, MoveDirection::DownLeft, {-2, -1}}, {0.5f, -1, MoveDirection::DownRight, {2, -1}},
                {-1, 0.2f, MoveDirection::UpLeft, {-2, 1}},  {1, 1, MoveDirection::UpRight, {2, 1}}};
    for (const Row& r : rows) {
        MoveDirection d = MoveDirection::Down;
        // The direction comes back through the third argument. Since d starts as Down, the return
        // value is what tells a real answer from the initial one in the first row.
        ASSERT_TRUE(DirectionOfAxes(r.h, r.v, d));
        EXPECT_EQ(d, r.direction);
        EXPECT_EQ(MoveStep(d, 2), r.step) << MoveDirectionName(d);
    }
    MoveDirection kept = MoveDirection::UpLeft;
    // Centred axes return false and leave the argument untouched, so a walker that comes to rest
    // can go on facing the way it last went.
    EXPECT_FALSE(DirectionOfAxes(0, 0, kept));
    EXPECT_EQ(kept, MoveDirection::UpLeft);
    EXPECT_EQ(MoveStep(static_cast<MoveDirection>(9), 2), (Vector2{0, 0}));
}

TEST(MapPlayerController, WalksUpRightMirroredAndStandsFacingTheSameWay) {
    engine::Engine eng;
    auto* girl = engine::SceneObject::Create("Girl");
    auto* body = girl->AddComponent<engine::RigidBody2D>();
    auto* skeleton = engine::SceneObject::Create("Skeleton", girl)->AddComponent<bxtest::TestSkeleton>();
    auto* controller = engine::SceneObject::Create("Animation", girl)->AddComponent<CharacterSkeletonAnimationController>();
    controller->mSkeletonAnimation = skeleton;
    // The walker is added last because it looks up its body and its animation controller while
    // being added: both are checked below before a frame has run. The controller sits on a child
    // object, so the lookup has to reach below Girl herself.
    auto* walker = girl->AddComponent<MapPlayerController>();
    EXPECT_EQ(walker->rigBody.Get(), body);
    EXPECT_EQ(walker->mSkeletonAnimationController.Get(), controller);
    float h = 1, v = 1;
    // The reader captures h and v by reference, so assigning them later changes the input without
    // setting a new reader.
    walker->axisReader = [&](std::string_view axis) { return axis == "Horizontal" ? h : v; };

    eng.Step(0.02f);  // starts, then the first frame's walk
    EXPECT_EQ(walker->moveDirection, MoveDirection::UpRight);
    // Up-right shows the back skin with the _b animation, and the rightward side comes from
    // mirroring with a scale of -1. One entry in starts, without the " loop" suffix, means a
    // single start with loop off.
    EXPECT_EQ(skeleton->skin, "ALL/girl_b_body");
    EXPECT_EQ(skeleton->starts, std::vector<std::string>{"walk_b"});
    EXPECT_EQ(skeleton->scale, -1);
    eng.Step(0.02f);  // the body takes the first frame's step
    // The velocity set in one frame moves the body in the next one's fixed step. Moving (0.005,
    // 0.0025) in 0.02 s is a velocity of (0.25, 0.125), again twice as fast across as up.
    bxtest::ExpectNear(girl->transform().position(), {0.005f, 0.0025f, 0});
    eng.Step(0.02f);
    bxtest::ExpectNear(girl->transform().position(), {0.01f, 0.005f, 0});

    h = v = 0;
    // A leftover velocity is planted so that the zero expected below has to be written by the
    // walker; otherwise it would carry the body on.
    body->velocity = {3, 3};
    eng.Step(0.02f);
    EXPECT_EQ(walker->moveDirection, MoveDirection::UpRight);
    EXPECT_EQ(skeleton->starts.back(), "idle_b");
    EXPECT_EQ(skeleton->scale, -1);
    EXPECT_EQ(body->velocity, (Vector2{0, 0}));
}

namespace {

// A walker on a layer without tiles, which is enough because only the grid's geometry is used.
// Members are initialised in the order declared, so the engine stands first, girl before her
// components, and the walker after the body and animator it drives. Tests call PathMove directly
// to read one decision with nothing moved, or step the engine to let the body travel.
struct PathWalkTest : ::testing::Test {
    engine::Engine eng;
    engine::TileLayer* layer = engine::SceneObject::Create("Map")->AddComponent<engine::TileLayer>();
    engine::SceneObject* girl = engine::SceneObject::Create("Girl");
    engine::RigidBody2D* body = girl->AddComponent<engine::RigidBody2D>();
    engine::Animator* animator = girl->AddComponent<engine::Animator>();
    PlayerController* walker = girl->AddComponent<PlayerController>();

    PathWalkTest() {
        walker->tilemap = layer;
        eng.Step(0.02f);  // starts
        eng.Step(0.02f);  // its first fixed step: no path, it stands
    }
    // The point where a walker stands on a cell: CellToWorld gives the cell's lower corner, and
    // 0.125 up, half its height, is the centre. Cell (1, 0) has its corner at (0.25, 0.125) and
    // its target at (0.25, 0.25).
    Vector3 TargetOf(float x, float y) const { return layer->CellToWorld({int(x), int(y), 0}) + Vector3{0, 0.125f, 0}; }
    void PlaceAt(float x, float y, Vector3 offset = {}) { girl->transform().SetPosition(TargetOf(x, y) + offset); }
    // The animator reports its state as a hash of the short name, so the expected name is hashed
    // the same way.
    bool Plays(const char* state) const {
        return animator->GetCurrentAnimatorStateInfo(0).shortNameHash == engine::Animator::StringToHash(state);
    }
};

}  // namespace

TEST_F(PathWalkTest, AFirstPointUnderTheWalkerIsPassedAndTheNextIsHeadedForAtFiveTimesTheDistance) {
    EXPECT_EQ(PlayerController::instance.Get(), walker);
    EXPECT_TRUE(Plays("Static S"));
    // 0.0005 on both axes is about 0.0007 away, inside the arrival distance of 0.001.
    PlaceAt(0, 0, {0.0005f, 0.0005f, 0});
    walker->SetPath({{0, 0}, {1, 0}, {2, 0}});
    const Vector3 from = girl->transform().position();
    // Called directly, so no physics step moves her between reading the position and checking the
    // velocity. The reached point is dropped, and (1, 0) stays at the front until it is reached in
    // turn, which leaves two points.
    walker->PathMove();
    ASSERT_EQ(walker->path.size(), 2u);
    EXPECT_EQ(walker->targetCell, (MapVector2{1, 0}));
    EXPECT_EQ(walker->moveDirection, MoveDirection::UpRight);
    EXPECT_TRUE(Plays("Run NE"));
    const Vector3 to = TargetOf(1, 0);
    // The distance counts from where she really stands, not from the centre of the cell just
    // passed: x is (0.25 - 0.0005) * 5 = 1.2475, not 1.25. Held constant, such a velocity covers a
    // leg in 0.2 s whatever its length.
    EXPECT_FLOAT_EQ(body->velocity.x, (to.x - from.x) * 5);
    EXPECT_FLOAT_EQ(body->velocity.y, (to.y - from.y) * 5);
}

TEST_F(PathWalkTest, EveryPointIsReachedWhateverTheFixedStep) {
    // At 0.02 s the point comes in ten steps; 0.03 and 0.05 do not divide 0.2 s, where a
    // walker that only tested for arrival would pass its point and walk on for ever.
    for (float fixed : {0.02f, 0.03f, 0.05f, 0.15f}) {
        // Frames and fixed steps get the same length. At 0.03 s six steps cover 0.18 s of a 0.2 s
        // leg and the seventh would end at 0.21 s, beyond the point; at 0.15 s the second step
        // already would.
        eng.time().fixedDeltaTime = fixed;
        PlaceAt(0, 0);
        walker->SetPath({{0, 0}, {1, 0}, {1, 1}, {2, 1}});
        // The 200 frames are a cap: if the path is still not empty by then, RunUntil returns false
        // and the assertion ends the test.
        ASSERT_TRUE(eng.RunUntil([&] { return walker->path.empty(); }, 200, fixed)) << fixed;
        bxtest::ExpectNear(girl->transform().position(), TargetOf(2, 1), 1e-4f);
        EXPECT_EQ(body->velocity, (Vector2{0, 0}));
        // The last leg, (1, 1) to (2, 1), runs along x, so she ends facing NE.
        EXPECT_TRUE(Plays("Static NE")) << fixed;
        // Further steps with an empty path show that she is at rest on the target and not just
        // passing through it.
        eng.RunFrames(5, fixed);
        bxtest::ExpectNear(girl->transform().position(), TargetOf(2, 1), 1e-4f);
    }
}

TEST_F(PathWalkTest, AFirstPointThatIsNotItsOwnCellIsWalkedTo) {
    PlaceAt(0, 0);
    // A path that begins with the walker's own cell loses that point at once; here the first point
    // is a neighbour and has to be walked as a leg. Growing y alone is UpLeft, hence "Run NW".
    walker->SetPath({{0, 1}});
    eng.RunFrames(3, 0.02f);
    EXPECT_TRUE(Plays("Run NW"));
    EXPECT_NE(body->velocity, (Vector2{0, 0}));
    ASSERT_TRUE(eng.RunUntil([&] { return walker->path.empty(); }, 100, 0.02f));
    bxtest::ExpectNear(girl->transform().position(), TargetOf(0, 1), 1e-4f);
    // A point the layer cannot place drops the path with a log.
    engine::LogCapture log;
    // Comparisons with NaN are false, so a distance to this point could never test as arrived and
    // the path would never empty by walking.
    walker->SetPath({{NAN, 0}});
    walker->PathMove();
    EXPECT_TRUE(walker->path.empty());
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(PathWalkTest, SetPathKeepsThePointInHandInFrontAndLogs) {
    // The walker is taken to be between cells, on the way to (5, 5). That point stays in front so
    // that the leg under way ends on a cell, while (5, 6), the rest of the old route, is
    // discarded. No frame runs, so nothing consumes the path.
    walker->path = {{5, 5}, {5, 6}};
    engine::LogCapture log;
    TilePath next{{6, 5}, {7, 5}};
    walker->SetPath(std::move(next));
    EXPECT_EQ(walker->path, (TilePath{{5, 5}, {6, 5}, {7, 5}}));
    EXPECT_EQ(log.Infos(), std::vector<std::string>{"SetPath"});
    walker->path.clear();
    walker->SetPath({{1, 1}});
    EXPECT_EQ(walker->path, (TilePath{{1, 1}}));
}

TEST_F(PathWalkTest, EachStepWithAPathLogsBothPositions) {
    layer->transform().SetPosition({0.01f, 0.03f, 0});  // (0.26, 0.28): no halves to round
    PlaceAt(1, 0);
    walker->SetPath({{1, 0}, {2, 0}});
    // The capture begins after SetPath, whose own line would otherwise come first.
    engine::LogCapture log;
    walker->PathMove();
    // The target printed is the point in hand as the step begins, (1, 0). The target of (2, 0), at
    // (0.51, 0.405), would not print as (0.3, 0.3, 0.0).
    EXPECT_EQ(log.Infos(), (std::vector<std::string>{"playerPostion:(0.3, 0.3, 0.0)", "targetPosition:(0.3, 0.3, 0.0)"}));
    walker->path.clear();
    log.Clear();
    walker->PathMove();
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(PathWalkTest, ThePrinterSaysWhereTheWalkerHeadsAndWhereItStops) {
    PlaceAt(0, 0);
    WalkPrinter printer(walker);
    EXPECT_EQ(printer.Poll(), std::nullopt);
    walker->SetPath({{0, 0}, {1, 0}, {1, 1}});
    std::vector<std::string> lines;
    // Two legs of 0.2 s take about 20 of these frames; the rest show that nothing more is printed
    // after the stop. One Poll a frame is enough, since 0.02 s is too short to pass two points.
    for (int frame = 0; frame < 60; ++frame) {
        eng.Step(0.02f);
        if (auto line = printer.Poll()) lines.push_back(*line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"walk: (0, 0) -> (1, 0) UpRight \"Run NE\"",
                                               "walk: (1, 0) -> (1, 1) UpLeft \"Run NW\"",
                                               "walk: stops at (1, 1) facing UpLeft \"Static NW\""}));
}

// A long frame runs many fixed steps and passes several points between two polls: each
// passed point still gets its line, in order, and the walk ends the same way.
TEST_F(PathWalkTest, ThePrinterSaysEveryPointPassedWhateverTheFrameLength) {
    const TilePath path{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 3}, {3, 4}};
    auto walk = [&](float dt) {
        PlaceAt(0, 0);
        // SetPath would keep a point left in hand, so the path is emptied first, and one step lets
        // the walker come to rest before the new walk.
        walker->path.clear();
        eng.Step(0.02f);
        walker->SetPath(path);
        WalkPrinter printer(walker);
        std::vector<std::string> lines;
        for (float t = 0; t < 10 && (lines.empty() || lines.back().find("stops") == std::string::npos); t += dt) {
            // Poll gives at most one line, so it is repeated until it has none: a 0.5 s frame is
            // longer than two legs, and the lines for the points passed in it have to be waiting
            // in order.
            eng.Step(dt);
            while (auto line = printer.Poll()) lines.push_back(*line);
        }
        return lines;
    };
    // Seven points give six lines of setting out and one stop. From (2, 2) to (3, 3) both
    // coordinates change in one leg, which runs Up.
    const std::vector<std::string> expected{
        "walk: (0, 0) -> (1, 0) UpRight \"Run NE\"", "walk: (1, 0) -> (1, 1) UpLeft \"Run NW\"",
        "walk: (1, 1) -> (2, 1) UpRight \"Run NE\"", "walk: (2, 1) -> (2, 2) UpLeft \"Run NW\"",
        "walk: (2, 2) -> (3, 3) Up \"Run N\"",        "walk: (3, 3) -> (3, 4) UpLeft \"Run NW\"",
        "walk: stops at (3, 4) facing UpLeft \"Static NW\""};
    for (float dt : {0.02f, 0.1f, 0.5f, 2.0f}) EXPECT_EQ(walk(dt), expected) << "frames of " << dt << " s";
}

TEST(MouseEventListenerTest, BlockedCellsHoldZeroAndTheClickedPathIsClearedFromTheLayer) {
    engine::Engine eng;
    auto* map = engine::SceneObject::Create("Map");
    auto* walkable = engine::SceneObject::Create("Walkable", map)->AddComponent<engine::TileLayer>();
    auto* blocking = engine::SceneObject::Create("Collider", map)->AddComponent<engine::TileLayer>();
    auto tile = engine::Tile::Create();
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) walkable->SetTile({x, y, 0}, tile);
    blocking->SetTile({1, 1, 0}, tile);
    blocking->SetTile({1, 0, 0}, tile);
    auto* player = engine::SceneObject::Create("Player");
    player->transform().SetPosition(walkable->GetCellCenterWorld({0, 0, 0}));
    auto* tester = map->AddComponent<MouseEventListenerTest>();
    tester->player = player;
    tester->tileMap = walkable;
    tester->colliderTileMap = blocking;
    // The step in which the tester builds its table, so the layers, their tiles and the player
    // have to be in place before it.
    eng.Step(0.02f);
    // Blocked cells stay in the table with 0 instead of being left out, so the size is still nine.
    // A key packs both coordinates into one integer: (1, 1) becomes 100001, and 2 is a free corner
    // cell.
    EXPECT_EQ(tester->walkableDic->size(), 9u);
    EXPECT_EQ(tester->walkableDic->at(MouseEventListenerTest::GetMapPosKey(1, 1)), 0);
    EXPECT_EQ(tester->walkableDic->at(100001), 0);
    EXPECT_EQ(tester->walkableDic->at(2), 1);

    engine::LogCapture log;
    const Vector3 hit = walkable->GetCellCenterWorld({2, 0, 0});
    tester->ClickAt(hit);
    EXPECT_EQ(log.Infos(), (std::vector<std::string>{"Player Position: (0.0, 0.0)",
                                                     "World Position: " + engine::ToString(hit),
                                                     "End Position: (2, 0, 0)"}));
    // The path keeps to the free cells, round the blocked ones; its cells are cleared.
    const auto path = TilePathFinder::Instance().GetPath(tester->walkableDic, {0, 0}, {2, 0});
    ASSERT_TRUE(path);
    for (MapVector2 c : *path) {
        EXPECT_FALSE(walkable->HasTile({int(c.x), int(c.y), 0}));
        EXPECT_FALSE(c == (MapVector2{1, 1}) || c == (MapVector2{1, 0}));
    }
    EXPECT_EQ(walkable->tileCount(), 9u - path->size());
    // No path: the layer stays as it is.
    const size_t left = walkable->tileCount();
    tester->ClickAt(walkable->GetCellCenterWorld({1, 1, 0}));
    EXPECT_EQ(walkable->tileCount(), left);
}

TEST(MouseEventListenerTest, APointerClickOnTheMapFindsThePathToTheCellUnderIt) {
    engine::Engine eng;
    engine::render::Screen::SetResolution(1080, 1920);
    auto* events = engine::SceneObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
    auto* cameraObject = engine::SceneObject::Create("MapCamera");
    cameraObject->transform().SetPosition({0, 0, -10});
    cameraObject->AddComponent<engine::Camera>()->orthographicSize = 9.6f;  // 0.01 world units per pixel
    cameraObject->AddComponent<ui::Physics2DRaycaster>();
    auto* map = engine::SceneObject::Create("Map");
    // The collider sits on the same object as the tester, so the object the ray hits is the one
    // that handles the click. Its square, 10 units a side, covers the whole row of cells.
    map->AddComponent<ui::PolygonCollider2D>()->SetPoints({{-5, -5}, {5, -5}, {5, 5}, {-5, 5}});
    auto* walkable = engine::SceneObject::Create("Walkable", map)->AddComponent<engine::TileLayer>();
    auto tile = engine::Tile::Create();
    for (int x = 0; x < 4; ++x) walkable->SetTile({x, 0, 0}, tile);
    auto* player = engine::SceneObject::Create("Player");
    player->transform().SetPosition(walkable->GetCellCenterWorld({0, 0, 0}));
    auto* tester = map->AddComponent<MouseEventListenerTest>();
    tester->player = player;
    // colliderTileMap stays unset here: the tester has to build its table from the walkable layer
    // alone.
    tester->tileMap = walkable;
    eng.Step(0.02f);
    // Cell (3, 0) has its centre at (0.75, 0.5): 75 and 50 pixels from the screen centre.
    events->PointerDown(0, {540 + 75, 960 + 50});
    events->PointerUp(0, {540 + 75, 960 + 50});
    EXPECT_EQ(walkable->tileCount(), 0u);  // (0, 0) to (3, 0): every cell of the path cleared
}
