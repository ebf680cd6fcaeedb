// The map's object-tree types: tile layers from runs of cells, references by path made
// once the tree is complete, and authored records that cannot be used.
#include "map/MapComponentTypes.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "map/characters/CharacterSkeletonAnimationController.h"
#include "map/characters/MouseEventListenerTest.h"
#include "map/layers/MapDataExportManager.h"
#include "map/layers/MapLockedAreaDataManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectTree.h"
#include "platform/engine/RigidBody2D.h"
#include "tests/map/characters/TestSkeleton.h"

using namespace BX::Map;

namespace {

// The engine member is built before the constructor body runs, so it exists by the time types are
// registered. TestSkeleton is registered here under its own name so that the JSON trees below can
// ask for it like any other component; its factory ignores the record's fields.
struct MapTypesTest : ::testing::Test {
    engine::Engine eng;
    MapTypesTest() {
        RegisterMapTypes();
        RegisterMapTypes();  // twice changes nothing
        engine::ComponentTypes::Register("TestSkeleton", [](engine::SceneObject& o, const nlohmann::json&) {
            return o.AddComponent<bxtest::TestSkeleton>();
        });
    }
};

}  // namespace

TEST_F(MapTypesTest, LayersComeFromCellsAndRectanglesAndReferencesResolveInTheCompleteTree) {
    // The manager on the root names children built after it.
    auto* root = engine::InstantiateTree(std::string_view(R"({"name": "Map",
      "components": [
        {"type": "MapLockedAreaDataManager", "lockAreaDataList": [{"areaId": 4, "sourceMap": "Area", "areaCross": "Area/Cross"}]},
        {"type": "MapDataExportManager", "tilemapWalkable": "Walkable", "tilemapCollider": "Nope"},
        {"type": "MouseEventListenerTest", "player": "Girl", "tileMap": "Walkable", "colliderTileMap": "Walkable"}],
      "children": [
        {"name": "Walkable", "components": [{"type": "TileLayer", "layout": "Rectangle", "cellSize": [1, 0.5],
           "sortingLayer": "Ground", "sortingOrder": 3, "tiles": {"t": {"color": [1, 0, 0]}},
           "cells": [{"tile": "t", "from": [2, 1], "to": [0, 0]}, {"tile": "t", "at": [[5, 5], [-1, 0]]}]}]},
        {"name": "Area", "components": [{"type": "TileLayer", "tiles": {"t": {}}, "cells": [{"tile": "t", "at": [[0, 9]]}]}],
         "children": [{"name": "Cross"}]},
        {"name": "Girl", "components": [{"type": "RigidBody2D", "velocity": [1, 2]},
           {"type": "CharacterSkeletonAnimationController", "mSkeletonAnimation": "Skeleton", "faceSkinName": "face"}],
         "children": [{"name": "Skeleton", "components": [{"type": "TestSkeleton"}]}]}]})"));
    ASSERT_NE(root, nullptr);
    // Find takes a path of child names from the root's transform, and the same form of path is
    // used by the references in the JSON.
    auto* walkable = root->transform().Find("Walkable")->sceneObject()->GetComponent<engine::TileLayer>();
    EXPECT_EQ(walkable->cellLayout, engine::CellLayout::Rectangle);
    EXPECT_EQ(walkable->cellSize.y, 0.5f);
    EXPECT_EQ(walkable->sortingLayerName, "Ground");
    EXPECT_EQ(walkable->sortingOrder, 3);
    // The rectangle's corners are given in reverse, from (2, 1) to (0, 0), and still cover 3 * 2 =
    // 6 cells. The two single cells (5, 5) and (-1, 0) bring the count to 8.
    EXPECT_EQ(walkable->tileCount(), 8u);
    // The record's colour has three numbers, and the missing alpha comes out as 1.
    EXPECT_EQ(walkable->GetTile({1, 1, 0})->color, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(walkable->GetTile({1, 1, 0}), walkable->GetTile({5, 5, 0}));  // one tile object per record

    auto* areas = root->GetComponent<MapLockedAreaDataManager>();
    ASSERT_EQ(areas->lockAreaDataList.size(), 1u);
    // sourceMap holds the tile layer found on the object named "Area", not the object itself. Its
    // count of 1 is the single cell (0, 9), which tells it apart from the layer on "Walkable".
    EXPECT_EQ(areas->lockAreaDataList[0].sourceMap->tileCount(), 1u);
    // The cross lies one level deeper, so this covers a path with a slash as well as the lookup by
    // areaId.
    EXPECT_EQ(areas->GetUnlockAreaCrossById(4).Get(), root->transform().Find("Area/Cross")->sceneObject());
    auto* exporter = root->GetComponent<MapDataExportManager>();
    EXPECT_EQ(exporter->tilemapWalkable.Get(), walkable);
    EXPECT_EQ(exporter->tilemapCollider, nullptr);  // no such object: logged, left unset
    auto* tester = root->GetComponent<MouseEventListenerTest>();
    // What a path yields depends on the field: here it is the object called "Girl", while the
    // exporter's "Walkable" above gave a component.
    EXPECT_EQ(tester->player.Get(), root->transform().Find("Girl")->sceneObject());

    auto* girl = root->transform().Find("Girl")->sceneObject();
    EXPECT_EQ(girl->GetComponent<engine::RigidBody2D>()->velocity, (engine::Vector2{1, 2}));
    auto* controller = girl->GetComponent<CharacterSkeletonAnimationController>();
    auto* skeleton = root->transform().Find("Girl/Skeleton")->sceneObject()->GetComponent<bxtest::TestSkeleton>();
    // The record says just "Skeleton", yet the object is a child of "Girl" and not of the root.
    // The path is therefore resolved from the object that carries the component.
    EXPECT_EQ(controller->mSkeletonAnimation.Get(), skeleton);
    // The skin is checked after a step because the controller applies it in its start, not while
    // the tree is being built.
    eng.Step(0.02f);
    EXPECT_EQ(skeleton->skin, "face");  // the controller's start shows its face skin
}

TEST_F(MapTypesTest, RecordsThatCannotBeUsedAreLoggedAndSkipped) {
    // The capture has to exist before the tree is built, since the errors are logged during that
    // call.
    engine::LogCapture log;
    auto* root = engine::InstantiateTree(std::string_view(R"({"name": "Map", "components": [{"type": "TileLayer",
        "tiles": {"t": {}},
        "cells": [{"tile": "missing", "at": [[0, 0]]}, {"tile": "t", "from": [0, 0], "to": [5000, 5000]},
                  {"tile": "t"}, {"tile": "t", "at": [[1, 2], "x", [1.5, 2], [3, 4]]}]}]})"));
    // Bad records don't fail the whole tree: the root and its layer are still made.
    ASSERT_NE(root, nullptr);
    auto* layer = root->GetComponent<engine::TileLayer>();
    // The first three cell records place nothing: one names an unknown tile, one spans 5001 * 5001
    // cells and one gives no place at all. The fourth is still read after them, and within it "x"
    // and the fractional [1.5, 2] are passed over while its two whole cells are kept.
    EXPECT_EQ(layer->tileCount(), 2u);  // (1, 2) and (3, 4)
    EXPECT_EQ(log.Errors().size(), 3u);
    // A component added to a live object links at once.
    auto* live = engine::SceneObject::Create("Live");
    // The child and its layer must be there before the exporter is added below, because the link
    // is made during Add and isn't put off until a tree is complete.
    engine::SceneObject::Create("Walkable", live)->AddComponent<engine::TileLayer>();
    // Add hands back a general component pointer, so the cast also checks that the type name
    // produced the expected class.
    auto* c = dynamic_cast<MapDataExportManager*>(
        engine::ComponentTypes::Add(*live, "MapDataExportManager", nlohmann::json::parse(R"({"tilemapWalkable": "Walkable"})")));
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->tilemapWalkable, nullptr);
}
