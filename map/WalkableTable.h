#pragma once
// A walkable table: map position key -> value. A cell is walkable when its key is
// present with a value other than 0; it belongs to the table's area when its key is
// present at all.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "map/MapVector2.h"

namespace BX::Map {

using WalkableTable = std::unordered_map<int32_t, int32_t>;
// Tables are shared: the path finder keeps the table of its latest search after the
// owner (an area of the walkable-area manager) has dropped it.
using WalkableTableRef = std::shared_ptr<const WalkableTable>;

// Cells from the start to the goal, both included, in walking order; never empty.
using TilePath = std::vector<MapVector2>;

}  // namespace BX::Map
