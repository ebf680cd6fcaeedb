#pragma once
// What the application (and the authoring tool) runs once before scenes and templates
// that hold map content load: the object-tree factories of the map's components and of
// the engine pieces the map is built from. Running it again changes nothing.
//
// References to other objects are paths from the component's object ("" itself, ".."
// its parent, "A/B" below it, a leading "/" the tree's root), resolved once the whole
// tree exists (before any component starts). Sprites are asset paths or {"sheet",
// "sprite"} records loaded through the resource manager; colours [r, g, b(, a)].
//
//   "TileLayer": "layout" ("Isometric" | "Rectangle"), "cellSize" [w, h], "color",
//     "sortingLayer", "sortingOrder", "tiles" {name: {"sprite", "color"}}, and "cells":
//     [{"tile": name, "at": [[x, y], ...]} | {"tile": name, "from": [x, y], "to": [x, y]}]
//     (a rectangle, both corners included).
//   "SpriteRenderer": "sprite", "color", "flipX", "flipY", "sortingLayer", "sortingOrder".
//   "RigidBody2D": "velocity" [x, y].   "Animator": "state" (played at once).
//   "TileMapWalkableViewer": "tilemapWalkable", "tilemapCurrent" (paths), "tileEnable",
//     "tileDisable" ({"sprite", "color"}).
//   "MapLockedAreaDataManager": "lockAreaDataList" [{"areaId", "sourceMap" (path),
//     "areaCross" (path), "isInternal"}].
//   "MapDataExport": "walkable", "arrange", "inDoor", "outDoor", "rightWall", "leftWall"
//     (paths), "dirName", "mapId".
//   "MapDataExportManager": "tilemapWalkable", "tilemapArrangable", "tilemapJunk",
//     "tilemapInDoor", "tilemapOutDoor", "tilemapRightWall", "tilemapLeftWall",
//     "tilemapCollider" (paths).
//   "MuseumMapDataExport": "museumWalkable" (path), "fileName".
//   "CharacterSkeletonAnimationController": "SkeletonGo" (path), "mSkeletonAnimation"
//     (path of the object whose skeleton component it drives), "faceSkinName",
//     "backSkinName".   "SkeletonAnimationAlphaController": "alpha".
//   "MapPlayerController": "moveSpeed".   "PlayerController": "tilemap" (path), "moveSpeed".
//   "MouseEventListenerTest": "player", "tileMap", "colliderTileMap" (paths).
//   "MapPointEventListener": "dragDelta", "moveSpeed", "momentumAmount".
//   "MapCameraController": "smooth".
//   "CameraController": "mapCamera" (path of the camera's object), "scaleSensitivity",
//     "maxFov", "minFov", "DragMoveThreshold", "DragLerpModifier".
//   "FurniturePointEventListener": "pressInterval".
//   "MapFurnitureController": "furnitureSpriteContainer" (path).
//   "MapManager": "furnitureLayer", "walkableTileMap" (paths).
//   "DragingArrowContoller": "arrow", "redShadow", "greenShadow" (paths).
//   "CharacterWorldSkeleton": "sortingLayer", "sortingOrder" (of the skeleton's renderer).
//   "WalkAnimationFollower": no fields.
namespace BX::Map {

void RegisterMapTypes();

}  // namespace BX::Map
