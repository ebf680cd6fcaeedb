/*
 * Reads the museum's walkable layer into a cell set through MapDataExport and passes the set to
 * the shared writer, gathering failures in one MapExportResult.
 */
#include "map/layers/MuseumMapDataExport.h"

#include "map/layers/MapDataExport.h"

namespace BX::Map {

std::optional<LayerCellSet> MuseumMapDataExport::InitTileMapData(const engine::TileLayer* layer) {
    return MapDataExport::InitTileMapData(layer);
}

bool MuseumMapDataExport::SaveTileMapData(const std::string& name, const LayerCellSet* set, MapExportResult& result) {
    return !set || SaveMarkedMapLayerFile("MuseumMapDataExport", name, *set, MapLayerLog::WholeText, result);
}

MapExportResult MuseumMapDataExport::GeneratingMapData() {
    MapExportResult result;
    const auto set = InitTileMapData(museumWalkable.Get());
    if (!set) {
        result.Fail("MuseumMapDataExport: museumWalkable is not set");
        return result;
    }
    // The returned flag is not needed: a failed write is already recorded in result.
    SaveTileMapData(fileName, &*set, result);
    return result;
}

}  // namespace BX::Map
