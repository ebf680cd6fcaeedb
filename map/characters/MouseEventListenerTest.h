#pragma once
// A development click tester: when it starts it builds a walkable table from the
// walkable layer (1) and the blocking layer (0, not walkable); a pointer click on its
// object finds the A* path from the player's cell to the clicked cell and removes the
// walkable layer's tiles along it, so the path shows on screen. Nothing in the runtime
// creates or calls it; the UI layer's pointer clicks on its object do (the object needs
// a collider a ray caster hits, such as a PolygonCollider2D under a Physics2DRaycaster).
#include <cstdint>
#include <memory>

#include "map/WalkableTable.h"
#include "platform/engine/TileLayer.h"
#include "platform/ui/EventHandlers.h"

namespace BX::Map {

class MouseEventListenerTest : public engine::Component, public ui::IPointerClickHandler {
public:
    engine::Handle<engine::SceneObject> player;          // its position is the path's start
    engine::Handle<engine::TileLayer> tileMap;           // the walkable layer
    engine::Handle<engine::TileLayer> colliderTileMap;   // the blocking layer
    std::shared_ptr<WalkableTable> walkableDic = std::make_shared<WalkableTable>();

    void Start() override;
    // The click: the path ends at the cell of the world point the press's ray cast hit.
    void OnPointerClick(ui::PointerEventData& eventData) override;
    void ClickAt(engine::Vector3 hitWorldPosition);

    static int32_t GetMapPosKey(int32_t x, int32_t y);
};

}  // namespace BX::Map
