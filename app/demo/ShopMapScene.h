#pragma once
// The demo's shop map in the map state: "Templates/Map/ShopMap.template" of the newer
// bundle set (floor, walls, furniture and "ShopGirl"), built once under the scene's "Map"
// object. Every piece of the run that shows something on the map reaches it here rather
// than building its own.
namespace engine {
class SceneObject;
}

// The map's root, built at the first call once the template can be loaded (the bundles
// are open in the map state); null, logged, when it cannot be, and a later call tries
// again. A map destroyed with its scene is built anew.
engine::SceneObject* DemoShopMap();
