/*
 * Keeps the cells in a vector for their order and a hash index from packed coordinates to vector
 * position for lookup. Each change has to leave both in step.
 */
#include "map/layers/LayerCellSet.h"

#include <algorithm>

#include "map/tiles/LayerCells.h"

namespace BX::Map {

LayerCellSet LayerCellSet::FromLayer(const engine::TileLayer& layer) {
    std::vector<engine::Vector3Int> found;
    GetLayerCells(layer, found);
    LayerCellSet set;
    set.cells_.reserve(found.size());
    for (engine::Vector3Int c : found) set.Set(c.x, c.y, 1);
    return set;
}

void LayerCellSet::Set(int32_t x, int32_t y, int32_t value) {
    // The size read here, before the push, is the position the new cell will take.
    const auto [it, added] = index_.emplace(Key(x, y), cells_.size());
    if (added)
        cells_.push_back({x, y, value});
    else
        cells_[it->second].value = value;
}

void LayerCellSet::RemoveCellsOf(const engine::TileLayer& layer) {
    const size_t before = cells_.size();
    std::erase_if(cells_, [&](const LayerCell& c) { return layer.HasTile({c.x, c.y, 0}); });
    // Erasing shifts later cells down: with the first of three gone, position 2 becomes 1, so old
    // index entries would be wrong.
    if (cells_.size() != before) Reindex();
}

void LayerCellSet::Clear() {
    cells_.clear();
    index_.clear();
}

void LayerCellSet::Reindex() {
    index_.clear();
    for (size_t i = 0; i < cells_.size(); ++i) index_.emplace(Key(cells_[i].x, cells_[i].y), i);
}

}  // namespace BX::Map
