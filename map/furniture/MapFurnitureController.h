#pragma once
// The controller of one furniture object: it keeps the piece's record, shows the sprite
// template of the piece's id and direction under its sprite container (lent by the pool
// manager: "Templates/Map/Furniture/Furniture_<id>_<direction>.template"), and turns the
// piece. Main thread only.
#include <optional>
#include <string>

#include "map/furniture/FurnitureInfo.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

namespace BX::Map {

class MapFurnitureController : public engine::Component {
public:
    // The child under which the sprite is shown; set on the scene template.
    engine::Handle<engine::Transform> furnitureSpriteContainer;

    // The sprite template of a furniture in a direction, numbers in decimal.
    static std::string SpriteTemplatePath(int32_t furnitureID, int32_t direction);

    // Stores the record and shows its sprite.
    void SetFurnitureInfo(const FurnitureInfo& info);
    const std::optional<FurnitureInfo>& GetFurnitureInfo() const { return furnitureInfo_; }
    // Shows the sprite of the record's id and direction (nothing without a record).
    void RefreshFurnitureSprite();
    // Hands every child of the sprite container to the pool manager, each once.
    void ClearFurnitureSprite();
    // Turns the piece: the other direction, width and height swapped, its sprite shown.
    void ChangeDirection();

private:
    std::optional<FurnitureInfo> furnitureInfo_;
};

}  // namespace BX::Map
