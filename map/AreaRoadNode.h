#pragma once
// A node of the breadth-first road search over areas.
#include <cstdint>

namespace BX::Map {

struct AreaRoadNode {
    int32_t areaID = 0;
    const AreaRoadNode* lastNode = nullptr;  // the node it was reached from; null for the first
};

}  // namespace BX::Map
