#pragma once
// The shop map's early component: when it starts it loads the two furniture tables (the
// size table, then the configuration table), and it makes furniture objects from the
// pooled template "Templates/Map/MapFurniture.template". Main thread only.
//
// Tables: comma-separated decimal integers, one row a line, columns beyond the ones read
// ignored; lines end with CR LF or a lone LF (a trailing CR is trimmed) and the last one
// may have no line end. The size table's first line is a header. A later row with the
// same id replaces the earlier one. A bad line (too few fields, a field that is not a
// 32-bit decimal integer, an empty line) is logged and skipped; each table loads on its
// own, so a fault in one never keeps the other from loading.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "map/furniture/FurnitureInfo.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TileLayer.h"

namespace BX::Map {

class MapManager : public engine::Component {
public:
    static constexpr const char* kFurnitureSizeTable = "Data/Map/Csv/Furniture/FurnitureSize.csv";
    static constexpr const char* kFurnitureConfTable = "Data/Map/Csv/Furniture/ConfFurniture.csv";
    static constexpr const char* kFurnitureTemplate = "Templates/Map/MapFurniture.template";

    // The last one created; none once it is destroyed.
    static MapManager* instance();

    engine::Handle<engine::TileLayer> walkableTileMap;  // the walkable tile layer (not read here)
    engine::Handle<engine::Transform> furnitureLayer;     // parent of the furniture objects made
    std::map<int32_t, FurnitureSizeInfo> furnitureSizeInfoDic;
    std::map<int32_t, FurnitureBaseInfo> furnitureBaseInfoDic;

    void LoadFurnitureSizeInfo();
    void LoadFurnitureBaseInfo();
    // A furniture object of the id, facing direction 0, showing its sprite; none (logged)
    // when the pool lends nothing, when the id lacks a row in either table, or when the
    // template has no furniture controller (the object then goes back to its pool).
    engine::SceneObject* CreateMapFurniture(int32_t furnitureID);

    void Awake() override;
    void Start() override;

private:
    // The table's text, logged whole; nothing when it does not exist or is empty.
    static bool ReadTable(const char* path, std::string_view fileName, std::string& text);
    // Each good line's first N integers to onRow, in file order; bad lines logged.
    template <size_t N, class OnRow>
    static void LoadTable(const char* path, std::string_view fileName, bool skipHeader, OnRow&& onRow);
};

}  // namespace BX::Map
