#include "map/layers/MuseumMapDataExport.h"

#include "foundation/debug/Debug.h"
#include "map/layers/MapDataExport.h"

namespace BX::Map {

std::optional<LayerCellSet> MuseumMapDataExport::InitTileMapData(const engine::TileLayer* layer) {
    return MapDataExport::InitTileMapData(layer);
}

bool MuseumMapDataExport::SaveTileMapData(const std::string& name, const LayerCellSet* set, MapExportResult& result) {
    if (!set) return true;
    const std::string dataPath = ProjectDataFolder();
    if (dataPath.empty() || !IsSafeMapFileName(name)) {
        result.Fail("MuseumMapDataExport: cannot write the map layer file '" + name + "'");
        return false;
    }
    const std::string path = MapDataFolderOf(dataPath) + name + ".csv";
    std::string text;
    BuildMapLayerText(text, *set, ",", MapLayerEntry::KeyValue);
    Debug::Log(text);
    if (!WriteMapLayerFile(path, text, true)) {
        result.Fail("MuseumMapDataExport: writing " + path + " failed");
        return false;
    }
    result.written.push_back(path);
    return true;
}

MapExportResult MuseumMapDataExport::GeneratingMapData() {
    MapExportResult result;
    const auto set = InitTileMapData(museumWalkable.Get());
    if (!set) {
        result.Fail("MuseumMapDataExport: museumWalkable is not set");
        return result;
    }
    SaveTileMapData(fileName, &*set, result);
    return result;
}

}  // namespace BX::Map
