#pragma once
// A door: the cell inside startAreaID that a walker heads for to pass into
// terminalAreaID. Doors are one-way records; passing both ways takes one per direction.
#include <cstdint>

#include "map/MapVector2.h"

namespace BX::Map {

struct WalkableAreaTransportPoint {
    int32_t startAreaID = 0;
    int32_t terminalAreaID = 0;
    MapVector2 pointTilePosition;

    WalkableAreaTransportPoint() = default;
    WalkableAreaTransportPoint(int32_t startArea, int32_t terminalArea, int32_t tilePosX, int32_t tilePosY)
        : startAreaID(startArea),
          terminalAreaID(terminalArea),
          pointTilePosition(static_cast<float>(tilePosX), static_cast<float>(tilePosY)) {}
};

}  // namespace BX::Map
