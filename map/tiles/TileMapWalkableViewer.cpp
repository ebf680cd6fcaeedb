/*
 * Paints tiles on a display layer, either copying the cells of the walkable layer or covering a
 * furniture footprint. The footprint is walked with integer counters from StepCount, and StepCell
 * turns each step into a cell coordinate.
 */
#include "map/tiles/TileMapWalkableViewer.h"

#include <cmath>
#include <vector>

#include "foundation/debug/Debug.h"
#include "map/MapPosKey.h"

namespace BX::Map {
namespace {

// trunc(start + k) as a cell coordinate, or nothing once it leaves the 32-bit range.
std::optional<int32_t> StepCell(float start, int64_t k) {
    // Adding in double keeps steps that a float would lose: 16777216 + 1 stays 16777217.
    const double v = std::trunc(static_cast<double>(start) + static_cast<double>(k));
    // Tested before the cast, because converting a double outside the int32_t range is undefined.
    if (v < -2147483648.0 || v >= 2147483648.0) return std::nullopt;
    return static_cast<int32_t>(v);
}

}  // namespace

int64_t TileMapWalkableViewer::StepCount(float size) {
    // The negated test also catches NaN, which compares false with everything.
    if (!(size > 0)) return 0;
    // A size of 2.5 gives 3 steps, since 0, 1 and 2 all lie below 2.5.
    const double n = std::ceil(static_cast<double>(size));
    return n >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(n);
}

void TileMapWalkableViewer::InitWalkableTileData() {
    engine::TileLayer* walkable = tilemapWalkable.Get();
    engine::TileLayer* current = tilemapCurrent.Get();
    if (!walkable || !current) {
        Debug::LogError("TileMapWalkableViewer.InitWalkableTileData: the walkable or the display layer is not set");
        return;
    }
    std::vector<engine::Vector3Int> cells;
    walkable->GetCellsWithTiles(cells);
    for (engine::Vector3Int c : cells) current->SetTile(c, tileEnable);
}

void TileMapWalkableViewer::SetFurnitureData(MapVector2 pos, MapVector2 size) {
    engine::TileLayer* current = tilemapCurrent.Get();
    if (!current) {
        Debug::LogError("TileMapWalkableViewer.SetFurnitureData: the display layer is not set");
        return;
    }
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(size.x) || !std::isfinite(size.y)) {
        Debug::LogErrorFormat("TileMapWalkableViewer.SetFurnitureData: footprint ({0}, {1}) size ({2}, {3}) is not finite",
                              pos.x, pos.y, size.x, size.y);
        return;
    }
    const int64_t columns = StepCount(size.x), rows = StepCount(size.y);
    for (int64_t i = 0; i < columns; ++i) {
        const auto x = StepCell(pos.x, i);
        // Leaves at the first column without a 32-bit coordinate instead of counting on towards
        // the INT64_MAX that StepCount can return.
        if (!x) break;
        for (int64_t j = 0; j < rows; ++j) {
            const auto y = StepCell(pos.y, j);
            if (!y) break;
            current->SetTile({*x, *y, 0}, tileDisable);
        }
    }
}

}  // namespace BX::Map
