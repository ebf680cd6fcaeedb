#pragma once
// The cells of a tile layer as the map's data sees them: (x, y, 0) cells that hold a
// tile, column by column (x ascending, then y ascending). Cells at other depths are not
// map cells and are left out.
#include <vector>

#include "map/WalkableTable.h"
#include "platform/engine/TileLayer.h"

namespace BX::Map {

void GetLayerCells(const engine::TileLayer& layer, std::vector<engine::Vector3Int>& out);

// Sets the key x + y * 100000 of every such cell to `value` in the table: 1 marks a
// walkable cell, 0 a blocked one (a blocking layer set after the walkable one wins).
void SetLayerInWalkableTable(const engine::TileLayer& layer, int32_t value, WalkableTable& table);

}  // namespace BX::Map
