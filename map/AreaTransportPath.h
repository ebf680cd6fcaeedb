#pragma once
// A cached path inside one area from one of its doors to another.
#include <cstdint>
#include <optional>

#include "map/WalkableTable.h"

namespace BX::Map {

struct AreaTransportPath {
    std::optional<TilePath> path;
    int32_t length = -1;  // cells of path; -1 when there is none

    AreaTransportPath() = default;
    explicit AreaTransportPath(std::optional<TilePath> p)
        : path(std::move(p)), length(path ? static_cast<int32_t>(path->size()) : -1) {}
};

}  // namespace BX::Map
