#pragma once
// Area maps drawn as text for the walkable-area tests: the first row is the top
// (highest y). A digit 1-9 is a walkable cell of that area; a letter a-i a blocked cell
// (key present, value 0) of area 1-9; '#' and ' ' belong to no area.
#include <map>
#include <string>
#include <vector>

#include "map/MapPosKey.h"
#include "map/ScriptTable.h"
#include "tests/map/GridFixture.h"

namespace BX::Map::Testing {

// The script table that SetWalkableAreaDicValueByAreaID takes, areas in ascending id.
inline ScriptTable DrawAreas(const std::vector<std::string>& rows) {
    std::map<int, ScriptTable> areas;
    const int height = static_cast<int>(rows.size());
    for (int r = 0; r < height; ++r) {
        const std::string& row = rows[static_cast<size_t>(r)];
        for (int x = 0; x < static_cast<int>(row.size()); ++x) {
            const char ch = row[static_cast<size_t>(x)];
            const int y = height - 1 - r;
            if (ch >= '1' && ch <= '9') areas[ch - '0'].Add(MapPosKey(x, y), 1);
            if (ch >= 'a' && ch <= 'i') areas[ch - 'a' + 1].Add(MapPosKey(x, y), 0);
        }
    }
    ScriptTable table;
    for (auto& [id, cells] : areas) table.Add(id, std::move(cells));
    return table;
}

}  // namespace BX::Map::Testing
