#include "map/MapPosKey.h"

#include <cmath>

namespace BX::Map {

std::optional<int32_t> TruncateCellCoordinate(float value) {
    // -2^31 is exact in float; 2^31 is the first value out of range.
    if (!std::isfinite(value) || value < -2147483648.0f || value >= 2147483648.0f) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<int32_t> MapPosKeyOf(MapVector2 cell) {
    const auto x = TruncateCellCoordinate(cell.x);
    const auto y = TruncateCellCoordinate(cell.y);
    if (!x || !y) return std::nullopt;
    return MapPosKey(*x, *y);
}

}  // namespace BX::Map
