#pragma once
// A layer cell set: map cell -> value (always 1 as the exporters fill it), enumerated in
// the order the cells were added. Filled from a tile layer column by column (x
// ascending, then y), which is the order of the map layer files.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/engine/TileLayer.h"

namespace BX::Map {

struct LayerCell {
    int32_t x = 0;
    int32_t y = 0;
    int32_t value = 1;
};

class LayerCellSet {
public:
    // Every (x, y, 0) cell of the layer that holds a tile, set to 1.
    static LayerCellSet FromLayer(const engine::TileLayer& layer);

    // Adds the cell at the end, or gives a cell already present its new value in place.
    void Set(int32_t x, int32_t y, int32_t value);
    bool Contains(int32_t x, int32_t y) const { return index_.count(Key(x, y)) != 0; }
    // Drops every cell that holds a tile in `layer` (cells not in the set change nothing).
    void RemoveCellsOf(const engine::TileLayer& layer);
    void Clear();

    const std::vector<LayerCell>& cells() const { return cells_; }
    size_t size() const { return cells_.size(); }
    bool empty() const { return cells_.empty(); }

private:
    static int64_t Key(int32_t x, int32_t y) { return (int64_t{x} << 32) | static_cast<uint32_t>(y); }
    void Reindex();

    std::vector<LayerCell> cells_;
    std::unordered_map<int64_t, size_t> index_;
};

}  // namespace BX::Map
