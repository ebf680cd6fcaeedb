/*
 * Keeps the sprite under the container in step with the stored record. Setting a record and
 * turning the piece both change the record first and then call RefreshFurnitureSprite, which
 * returns the old children to the pool manager and borrows the template that matches.
 */
#include "map/furniture/MapFurnitureController.h"

#include <vector>

#include "content/pools/PoolManager.h"
#include "platform/engine/Log.h"

namespace BX::Map {

std::string MapFurnitureController::SpriteTemplatePath(int32_t furnitureID, int32_t direction) {
    return "Templates/Map/Furniture/Furniture_" + std::to_string(furnitureID) + "_" + std::to_string(direction) +
           ".template";
}

// The record is copied, so later changes to the caller's own do not show here.
void MapFurnitureController::SetFurnitureInfo(const FurnitureInfo& info) {
    furnitureInfo_ = info;
    RefreshFurnitureSprite();
}

void MapFurnitureController::RefreshFurnitureSprite() {
    if (!furnitureInfo_) return;
    ClearFurnitureSprite();
    engine::Transform* container = furnitureSpriteContainer.Get();
    if (!container) {
        engine::Log::Warning("MapFurnitureController: " + sceneObject()->name() + " has no sprite container");
        return;
    }
    engine::SceneObject* sprite =
        PoolManager::Instance()->GetObjectFromPool(SpriteTemplatePath(furnitureInfo_->furnitureID, furnitureInfo_->furnitureDirection),
                                                   1, Pool::PoolInflateType::INCREMENT, Pool::PoolRecycleType::ACTIVE);
    if (!sprite) return;  // the container stays empty
    sprite->transform().SetParent(container, true);
    // Puts the sprite at the container's origin, whatever position it was lent with.
    sprite->transform().SetLocalPosition({0, 0, 0});
}

void MapFurnitureController::ClearFurnitureSprite() {
    engine::Transform* container = furnitureSpriteContainer.Get();
    if (!container) return;
    // Each child is handed over once: one that no pool lent is destroyed at the end of
    // the frame and stays in the container until then.
    std::vector<engine::Handle<engine::Transform>> children(container->children().begin(), container->children().end());
    // Walks a copied list of handles, since returning a child may change the container's own list,
    // and a handle whose object is gone is skipped.
    for (const auto& child : children)
        if (engine::Transform* t = child.Get()) PoolManager::Instance()->ReturnTransformToPool(t);
}

void MapFurnitureController::ChangeDirection() {
    if (!furnitureInfo_) return;
    // 1 - direction swaps 0 and 1, so the record must hold one of those. A 2 x 1 piece in
    // direction 0 becomes 1 x 2 in direction 1, and a second turn restores it; the position is
    // left alone.
    furnitureInfo_->furnitureDirection = 1 - furnitureInfo_->furnitureDirection;
    furnitureInfo_->furnitureSize = {furnitureInfo_->furnitureSize.y, furnitureInfo_->furnitureSize.x};
    RefreshFurnitureSprite();
}

}  // namespace BX::Map
