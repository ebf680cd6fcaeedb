/*
 * Exports one map by reading each tile layer into a temporary cell set and writing it at once, so
 * no cells are kept between files or runs. GeneratingMapData makes its checks, creates the folder,
 * then writes the area files and last the map's own layers. One result object passes through each
 * step and gathers the written paths or the reason for stopping.
 */
#include "map/layers/MapDataExport.h"

#include <filesystem>

#include "foundation/debug/Debug.h"
#include "map/layers/MapLockedAreaDataManager.h"

namespace BX::Map {
std::optional<LayerCellSet> MapDataExport::InitTileMapData(const engine::TileLayer* layer) {
    if (!layer) return std::nullopt;
    return LayerCellSet::FromLayer(*layer);
}

bool MapDataExport::SaveTileMapData(const std::string& name, const LayerCellSet* set, MapExportResult& result) {
    // A null set counts as success, so a false return means that a write was tried and failed.
    return !set || SaveMarkedMapLayerFile("MapDataExport", name, *set, MapLayerLog::HexKeys, result);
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
        // With dirName "shop" and area 3 the name is "shop/Area3".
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
    // This has to come before create_directories below, which joins dirName to the map folder
    // unchecked.
    if (!IsSafeMapFileName(dirName)) {
        result.Fail("MapDataExport: the folder name '" + dirName + "' does not stay inside the map folder");
        return result;
    }
    if (!walkable) {
        result.Fail("MapDataExport: the walkable layer is not set");
        return result;
    }
    if (!CheckAreaLayers(*sceneObject(), "MapDataExport", result)) return result;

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
        // Walkable was checked above, so only the optional layers can be skipped. The test also
        // ensures that the set dereferenced below holds a value.
        if (!*layer) continue;
        const auto set = InitTileMapData(layer->Get());
        if (!SaveTileMapData(dirName + file, &*set, result)) break;
    }
    return result;
}

}  // namespace BX::Map
