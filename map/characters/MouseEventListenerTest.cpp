/*
 * Shows a found path by deleting the tiles it crosses. Start fills the shared walkable table from
 * the two layers, and a click then goes through ClickAt, which turns two world points into cells,
 * asks the path finder for a route and clears it on the walkable layer. The table is filled in
 * Start only, so clearing tiles here does not rebuild it.
 */
#include "map/characters/MouseEventListenerTest.h"

#include "foundation/debug/Debug.h"
#include "map/MapPosKey.h"
#include "map/TilePathFinder.h"
#include "map/tiles/LayerCells.h"
#include "platform/engine/VectorText.h"
#include "platform/ui/EventData.h"

namespace BX::Map {

int32_t MouseEventListenerTest::GetMapPosKey(int32_t x, int32_t y) { return MapPosKey(x, y); }

void MouseEventListenerTest::Start() {
    if (const engine::TileLayer* walkable = tileMap.Get()) SetLayerInWalkableTable(*walkable, 1, *walkableDic);
    // Entered after the walkable layer, so for a cell with a tile in both, the blocking 0 comes
    // last.
    if (const engine::TileLayer* blocking = colliderTileMap.Get()) SetLayerInWalkableTable(*blocking, 0, *walkableDic);
}

void MouseEventListenerTest::OnPointerClick(ui::PointerEventData& eventData) {
    ClickAt(eventData.pointerPressRaycast.worldPosition);
}

void MouseEventListenerTest::ClickAt(engine::Vector3 hitWorldPosition) {
    engine::TileLayer* layer = tileMap.Get();
    const engine::SceneObject* who = player.Get();
    if (!layer || !who) {
        Debug::LogError("MouseEventListenerTest: the player or the walkable layer is not set");
        return;
    }
    const engine::Vector3Int start = layer->WorldToCell(who->transform().position());
    const MapVector2 from{static_cast<float>(start.x), static_cast<float>(start.y)};
    Debug::Log("Player Position: " + engine::ToString(engine::Vector2{from.x, from.y}));
    Debug::Log("World Position: " + engine::ToString(hitWorldPosition));
    // The same layer converts the player's position and the clicked point, so both ends of the
    // path are in one cell grid.
    const engine::Vector3Int end = layer->WorldToCell(hitWorldPosition);
    Debug::Log("End Position: " + engine::ToString(end));
    const auto path = TilePathFinder::Instance().GetPath(walkableDic, from,
                                                         {static_cast<float>(end.x), static_cast<float>(end.y)});
    if (!path) return;
    for (MapVector2 c : *path)
        layer->SetTile({static_cast<int>(c.x), static_cast<int>(c.y), 0}, nullptr);
}

}  // namespace BX::Map
