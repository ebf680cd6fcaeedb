#pragma once
// The map position key: x + y * 100000 for an integer cell, shared with the scripts
// and the map layer files. Keys are unique for -50000 < x <= 50000 and
// -21474 <= y <= 21474; cells outside that range share keys with cells inside it.
#include <cstdint>
#include <optional>

#include "map/MapVector2.h"

namespace BX::Map {

struct MapCell {
    int32_t x = 0;
    int32_t y = 0;
    friend constexpr bool operator==(MapCell, MapCell) = default;
};

// x + y * 100000, wrapping in 32 bits like the scripts' and files' integer arithmetic.
constexpr int32_t MapPosKey(int32_t x, int32_t y) {
    const uint32_t wrapped = static_cast<uint32_t>(x) + static_cast<uint32_t>(y) * 100000u;
    return static_cast<int32_t>(wrapped);
}

// The cell a key names, x brought into -50000 < x <= 50000. Computed in 64 bits so that
// keys near the 32-bit limits decode to a cell that encodes back to the same key.
constexpr MapCell MapCellFromKey(int32_t key) {
    int32_t x = key % 100000;
    if (x > 50000) x -= 100000;
    if (x <= -50000) x += 100000;
    const int64_t y = (static_cast<int64_t>(key) - x) / 100000;
    return MapCell{x, static_cast<int32_t>(y)};
}

// A float cell coordinate truncated toward zero; nothing when it is NaN, infinite or
// outside the 32-bit range (such a cell has no key: it is in no table).
std::optional<int32_t> TruncateCellCoordinate(float value);

// The key of a float cell (each coordinate truncated toward zero); nothing for a cell
// without a valid integer form.
std::optional<int32_t> MapPosKeyOf(MapVector2 cell);

}  // namespace BX::Map
