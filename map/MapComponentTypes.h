#pragma once
// The object-tree factories of the map's components, so that scenes and templates can
// hold them; the application runs RegisterMapComponentTypes once at start-up, before the
// first scene loads (running it again changes nothing). Records use the components' own
// field names; references to objects are paths: relative to the component's object
// ("" the object itself, "A/B" a descendant), or from the scene when they start with "/".
// They are looked up once the whole tree exists (a missing one is logged).
//
//   "MapPointEventListener": "dragDelta", "moveSpeed", "momentumAmount"
//   "MapCameraController":   "smooth"
//   "CameraController":      "mapCamera" (path of the camera's object), "scaleSensitivity",
//                            "maxFov", "minFov", "DragMoveThreshold", "DragLerpModifier"
//   "FurniturePointEventListener": "pressInterval"
//   "MapFurnitureController": "furnitureSpriteContainer" (path)
//   "MapManager":            "furnitureLayer", "walkableTileMap" (paths)
//   "DragingArrowContoller": "arrow", "redShadow", "greenShadow" (paths)
namespace BX::Map {

void RegisterMapComponentTypes();

}  // namespace BX::Map
