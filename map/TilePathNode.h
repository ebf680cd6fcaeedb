#pragma once
// One node of the tile search.
#include <cstdint>

#include "map/MapVector2.h"

namespace BX::Map {

struct TilePathNode {
    MapVector2 nodePosition;
    const TilePathNode* lastNode = nullptr;  // the node it was reached from; null for the start
    int32_t gPoint = 0;  // cost from the start: 10 per straight step, 14 per diagonal
    int32_t hPoint = 0;  // heuristic, set when the node is made and never recomputed
    int32_t fPoint = 0;  // gPoint + hPoint
};

}  // namespace BX::Map
