#pragma once
// A debug component that shows the walkable data on screen: it paints `tileEnable` on
// the display layer at every walkable cell and `tileDisable` over furniture footprints.
// Nothing in the runtime calls it; scripts do (its fields are normally set in the scene).
#include <memory>

#include "map/MapVector2.h"
#include "platform/engine/TileLayer.h"

namespace BX::Map {

class TileMapWalkableViewer : public engine::Component {
public:
    engine::Handle<engine::TileLayer> tilemapWalkable;  // tiles mark walkable cells
    engine::Handle<engine::TileLayer> tilemapCurrent;   // the display layer painted here
    std::shared_ptr<engine::Tile> tileEnable;           // painted on walkable cells
    std::shared_ptr<engine::Tile> tileDisable;          // painted on furniture cells

    // Every cell of the walkable layer that holds a tile gets tileEnable on the display
    // layer; other cells of the display layer are left as they are.
    void InitWalkableTileData();
    // tileDisable on every cell (trunc(x), trunc(y), 0) for x = pos.x, pos.x + 1, ...
    // while x < pos.x + size.x, and likewise for y: for whole numbers the footprint
    // pos .. pos + size - 1. A position or size that is not finite paints nothing (logged).
    void SetFurnitureData(MapVector2 pos, MapVector2 size);

    // How many steps x = start, start + 1, ... stay below start + size: ceil(size) for a
    // positive size, else 0. Counted as an integer so that large starts, where a float
    // step of 1 no longer changes the value, still end.
    static int64_t StepCount(float size);
};

}  // namespace BX::Map
