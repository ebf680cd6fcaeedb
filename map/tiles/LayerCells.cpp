#include "map/tiles/LayerCells.h"

#include <algorithm>

#include "map/MapPosKey.h"

namespace BX::Map {

void GetLayerCells(const engine::TileLayer& layer, std::vector<engine::Vector3Int>& out) {
    // Walking the present tiles in column order gives the cells a scan of the layer's
    // bounds would find, without visiting the empty cells between far-apart tiles.
    layer.GetCellsWithTiles(out);
    std::erase_if(out, [](engine::Vector3Int c) { return c.z != 0; });
}

void SetLayerInWalkableTable(const engine::TileLayer& layer, int32_t value, WalkableTable& table) {
    std::vector<engine::Vector3Int> cells;
    GetLayerCells(layer, cells);
    for (engine::Vector3Int c : cells) table[MapPosKey(c.x, c.y)] = value;
}

}  // namespace BX::Map
