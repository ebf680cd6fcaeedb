#pragma once
// Authoring-time exporter of the museum map's walkable cells: one file, fileName, of
// key|1 entries with a byte-order mark, below the map folder. A missing layer, an unset
// project data folder or a name that leaves the map folder writes nothing and reports why.
#include <optional>
#include <string>

#include "map/layers/LayerCellSet.h"
#include "map/layers/MapLayerFile.h"

namespace BX::Map {

class MuseumMapDataExport : public engine::Component {
public:
    engine::Handle<engine::TileLayer> museumWalkable;
    std::string fileName;

    MapExportResult GeneratingMapData();
    static std::optional<LayerCellSet> InitTileMapData(const engine::TileLayer* layer);
    // Writes "<map folder><name>.csv" (its folder made when missing); nothing (true) for none.
    static bool SaveTileMapData(const std::string& name, const LayerCellSet* set, MapExportResult& result);
};

}  // namespace BX::Map
