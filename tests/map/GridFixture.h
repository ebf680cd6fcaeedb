#pragma once
// Walkable tables drawn as text for the map tests: the first row is the top (highest y),
// columns run along +x. '.' and letters are walkable (value 1), '0' is a key present
// with value 0, '#' and ' ' are absent keys.
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "map/MapPosKey.h"
#include "map/WalkableTable.h"

namespace BX::Map {
// Readable cells in assertion messages.
inline void PrintTo(const MapVector2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
}  // namespace BX::Map

namespace BX::Map::Testing {

inline std::shared_ptr<WalkableTable> MakeGrid(const std::vector<std::string>& rows, int32_t originX = 0,
                                               int32_t originY = 0) {
    auto table = std::make_shared<WalkableTable>();
    const int32_t height = static_cast<int32_t>(rows.size());
    for (int32_t r = 0; r < height; ++r) {
        const std::string& row = rows[static_cast<size_t>(r)];
        for (int32_t c = 0; c < static_cast<int32_t>(row.size()); ++c) {
            const char ch = row[static_cast<size_t>(c)];
            if (ch == '#' || ch == ' ') continue;
            (*table)[MapPosKey(originX + c, originY + height - 1 - r)] = ch == '0' ? 0 : 1;
        }
    }
    return table;
}

// A random square grid: each cell is a blocker with probability `density`; a blocker
// is an absent key or a key with value 0 (chosen per cell when `mixedBlockers`).
inline std::shared_ptr<WalkableTable> MakeRandomGrid(std::mt19937& rng, int32_t size, double density,
                                                     bool mixedBlockers, int32_t originX = 0, int32_t originY = 0) {
    auto table = std::make_shared<WalkableTable>();
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            const bool blocked = u(rng) < density;
            if (!blocked) {
                (*table)[MapPosKey(originX + x, originY + y)] = 1 + static_cast<int32_t>(rng() % 3);
            } else if (mixedBlockers && (rng() & 1u)) {
                (*table)[MapPosKey(originX + x, originY + y)] = 0;
            }
        }
    }
    return table;
}

}  // namespace BX::Map::Testing
