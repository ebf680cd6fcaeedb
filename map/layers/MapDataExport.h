#pragma once
// Authoring-time exporter of one map into its own folder below the map folder:
// dirName + "/Area<id>" per lockable area of the MapLockedAreaDataManager on the same
// object, dirName + "/Walkable" always, then "/Arrange", "/InDoor", "/OutDoor",
// "/RightWall" and "/LeftWall" for the layers that are set. Every file is key|1 entries
// with a byte-order mark. The authoring tool runs it; nothing in the runtime does.
//
// A run checks its input first: the project data folder, a safe `dirName`, the walkable
// layer and every listed area's layer must be set, or the run writes nothing and reports
// why. A file that cannot be written ends the run; the files before it stay.
#include <cstdint>
#include <optional>
#include <string>

#include "map/layers/LayerCellSet.h"
#include "map/layers/MapLayerFile.h"

namespace BX::Map {

class MapDataExport : public engine::Component {
public:
    engine::Handle<engine::TileLayer> walkable;  // must be set
    engine::Handle<engine::TileLayer> arrange;
    engine::Handle<engine::TileLayer> inDoor;
    engine::Handle<engine::TileLayer> outDoor;
    engine::Handle<engine::TileLayer> rightWall;
    engine::Handle<engine::TileLayer> leftWall;
    std::string dirName;  // the map's folder below the map folder
    int32_t mapId = 1;    // for the scripts; no export reads it

    MapExportResult GeneratingMapData();
    // The area files, one per AreaData of the manager on this object, in list order (a
    // repeated id rewrites its file; the last one stays). Nothing without a manager.
    bool InitAreaTileData(MapExportResult& result);
    // The layer cell set of a layer; none for a missing layer.
    static std::optional<LayerCellSet> InitTileMapData(const engine::TileLayer* layer);
    // Writes "<map folder><name>.csv"; nothing (true) when the set is none. Logs each
    // cell's key in upper-case hexadecimal (a negative key as its two's complement).
    static bool SaveTileMapData(const std::string& name, const LayerCellSet* set, MapExportResult& result);
};

}  // namespace BX::Map
