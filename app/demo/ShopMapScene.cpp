/*
 * Builds the shop map on first use and shares it between the demo's parts through a static handle.
 */
#include "app/demo/ShopMapScene.h"

#include "content/resources/ResourceManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectTree.h"

engine::SceneObject* DemoShopMap() {
    static engine::Handle<engine::SceneObject> map;
    if (map) return map.Get();
    BX::ResourceManager* resources = BX::ResourceManager::Instance();
    auto asset = resources ? resources->Load<engine::DataAsset>("Templates/Map/ShopMap.template") : nullptr;
    // The handle stays empty on failure, which is what lets a later call try again.
    if (!asset) {
        engine::Log::Error("demo: the shop map \"Templates/Map/ShopMap.template\" cannot be loaded");
        return nullptr;
    }
    engine::SceneObject* parent = engine::Engine::Current().Find("Map");
    // Without a "Map" object the template is built with no parent.
    map = engine::InstantiateTemplate(*asset, parent ? &parent->transform() : nullptr);
    return map.Get();
}
