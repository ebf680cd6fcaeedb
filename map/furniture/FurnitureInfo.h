#pragma once
// Furniture records: a row of the configuration table, a row of the size table, and one
// piece of furniture on the map. Plain data; all integers 32-bit signed.
#include <cstdint>

#include "platform/engine/Math.h"

namespace BX::Map {

// One row of "Data/Map/Csv/Furniture/ConfFurniture.csv".
struct FurnitureBaseInfo {
    int32_t furnitureID = 0;
    int32_t furnitureType = 0;
    int32_t operateType = 0;
    int32_t outDoorPosition = 0;
    int32_t prettyPoint = 0;
    int32_t price = 0;

    FurnitureBaseInfo() = default;
    FurnitureBaseInfo(int32_t id, int32_t type, int32_t operate, int32_t outDoor, int32_t pretty, int32_t price_)
        : furnitureID(id), furnitureType(type), operateType(operate), outDoorPosition(outDoor), prettyPoint(pretty),
          price(price_) {}
    bool operator==(const FurnitureBaseInfo&) const = default;
};

// One row of "Data/Map/Csv/Furniture/FurnitureSize.csv": the footprint in map cells.
struct FurnitureSizeInfo {
    int32_t furnitureID = 0;
    int32_t width = 0;
    int32_t height = 0;

    FurnitureSizeInfo() = default;
    FurnitureSizeInfo(int32_t id, int32_t w, int32_t h) : furnitureID(id), width(w), height(h) {}
    bool operator==(const FurnitureSizeInfo&) const = default;
};

// One piece of furniture on the map: the configuration fields first, then its place.
struct FurnitureInfo : FurnitureBaseInfo {
    engine::Vector2 furniturePosition;
    int32_t furnitureDirection = 0;  // 0 or 1
    engine::Vector2 furnitureSize;   // x = width, y = height, in cells

    // Copies the six configuration fields, the id included.
    void GetDataFromBaseInfo(const FurnitureBaseInfo& base) { static_cast<FurnitureBaseInfo&>(*this) = base; }
    void GetDataFromSizeInfo(const FurnitureSizeInfo& size) {
        furnitureSize = {static_cast<float>(size.width), static_cast<float>(size.height)};
    }
    bool operator==(const FurnitureInfo&) const = default;
};

}  // namespace BX::Map
