#include "map/layers/MapDataExport.h"

#include <cstdio>
#include <filesystem>

#include "foundation/debug/Debug.h"
#include "map/MapPosKey.h"
#include "map/layers/MapLockedAreaDataManager.h"

namespace BX::Map {
namespace {

std::string HexKey(int32_t key) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", static_cast<uint32_t>(key));
    return buf;
}

}  // namespace

std::optional<LayerCellSet> MapDataExport::InitTileMapData(const engine::TileLayer* layer) {
    if (!layer) return std::nullopt;
    return LayerCellSet::FromLayer(*layer);
}

bool MapDataExport::SaveTileMapData(const std::string& name, const LayerCellSet* set, MapExportResult& result) {
    if (!set) return true;
    const std::string dataPath = ProjectDataFolder();
    if (dataPath.empty() || !IsSafeMapFileName(name)) {
        result.Fail("MapDataExport: cannot write the map layer file '" + name + "'");
        return false;
    }
    const std::string path = MapDataFolderOf(dataPath) + name + ".csv";
    std::string text;
    for (const LayerCell& c : set->cells()) Debug::Log(HexKey(MapPosKey(c.x, c.y)));
    BuildMapLayerText(text, *set, ",", MapLayerEntry::KeyValue);
    if (!WriteMapLayerFile(path, text, true)) {
        result.Fail("MapDataExport: writing " + path + " failed");
        return false;
    }
    result.written.push_back(path);
    return true;
}

bool MapDataExport::InitAreaTileData(MapExportResult& result) {
    const auto* manager = sceneObject()->GetComponent<MapLockedAreaDataManager>();
    if (!manager) return true;
    for (const AreaData& area : manager->lockAreaDataList) {
        const auto set = InitTileMapData(area.sourceMap.Get());
        if (!set) {
            result.Fail("MapDataExport: area " + std::to_string(area.areaId) + " has no tile layer");
            return false;
        }
        if (!SaveTileMapData(dirName + "/Area" + std::to_string(area.areaId), &*set, result)) return false;
    }
    return true;
}

MapExportResult MapDataExport::GeneratingMapData() {
    MapExportResult result;
    const std::string dataPath = ProjectDataFolder();
    if (dataPath.empty()) {
        result.Fail("MapDataExport: the project data folder is not set");
        return result;
    }
    if (!IsSafeMapFileName(dirName)) {
        result.Fail("MapDataExport: the folder name '" + dirName + "' does not stay inside the map folder");
        return result;
    }
    if (!walkable) {
        result.Fail("MapDataExport: the walkable layer is not set");
        return result;
    }
    if (const auto* manager = sceneObject()->GetComponent<MapLockedAreaDataManager>())
        for (const AreaData& area : manager->lockAreaDataList)
            if (!area.sourceMap) {
                result.Fail("MapDataExport: area " + std::to_string(area.areaId) + " has no tile layer");
                return result;
            }

    std::error_code ec;
    std::filesystem::create_directories(MapDataFolderOf(dataPath) + dirName, ec);
    if (ec) {
        result.Fail("MapDataExport: cannot make the folder " + MapDataFolderOf(dataPath) + dirName + ": " + ec.message());
        return result;
    }
    if (!InitAreaTileData(result)) return result;

    const std::pair<const char*, const engine::Handle<engine::TileLayer>*> files[] = {
        {"/Walkable", &walkable}, {"/Arrange", &arrange},     {"/InDoor", &inDoor},
        {"/OutDoor", &outDoor},   {"/RightWall", &rightWall}, {"/LeftWall", &leftWall}};
    for (const auto& [file, layer] : files) {
        if (!*layer) continue;
        const auto set = InitTileMapData(layer->Get());
        if (!SaveTileMapData(dirName + file, &*set, result)) break;
    }
    return result;
}

}  // namespace BX::Map
