#pragma once
// One lockable area of a shop map, set up in the scene (scripts may make one too): its
// id, the tile layer of its cells, and the marker shown on the map until it is unlocked.
#include <cstdint>

#include "platform/engine/TileLayer.h"

namespace BX::Map {

struct AreaData {
    int32_t areaId = 0;
    engine::Handle<engine::TileLayer> sourceMap;     // the cells that belong to the area
    engine::Handle<engine::SceneObject> areaCross;   // the area's unlock marker
    bool isInternal = false;                         // for the scripts; no native code reads it
};

}  // namespace BX::Map
