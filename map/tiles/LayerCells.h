#pragma once
// The cells of a tile layer as the map's data sees them: (x, y, 0) cells that hold a
// tile, column by column (x ascending, then y ascending). Cells at other depths are not
// map cells and are left out.
#include <vector>

#include "platform/engine/TileLayer.h"

namespace BX::Map {

void GetLayerCells(const engine::TileLayer& layer, std::vector<engine::Vector3Int>& out);

}  // namespace BX::Map
