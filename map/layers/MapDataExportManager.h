#pragma once
// Authoring-time exporter of the main map into the flat map folder: "WalkableTile" and
// "ArrangableTile" (each less the cells of the blocking layer), "InDoorTile" and
// "OutDoorTile" (each also as "...2" with x|y entries), "RightWallTile", "LeftWallTile",
// "JunkTile", and "LockedArea<id>" per lockable area of the MapLockedAreaDataManager on
// the same object. UTF-8 without byte-order mark, entries joined by the separator the
// run passes (",").
//
// A run empties its cell sets first, so it exports the layers as they are now (a cell
// removed since an earlier run is not written again). It checks every layer (the eight
// below and each listed area's) before it fills anything, so a missing one writes no
// file; a file that cannot be written ends the run and the files before it stay.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "map/detail/AreaIdMap.h"
#include "map/layers/AreaData.h"
#include "map/layers/LayerCellSet.h"
#include "map/layers/MapLayerFile.h"

namespace BX::Map {

class MapDataExportManager : public engine::Component {
public:
    engine::Handle<engine::TileLayer> tilemapWalkable;
    engine::Handle<engine::TileLayer> tilemapArrangable;
    engine::Handle<engine::TileLayer> tilemapJunk;
    engine::Handle<engine::TileLayer> tilemapInDoor;
    engine::Handle<engine::TileLayer> tilemapOutDoor;
    engine::Handle<engine::TileLayer> tilemapRightWall;
    engine::Handle<engine::TileLayer> tilemapLeftWall;
    engine::Handle<engine::TileLayer> tilemapCollider;  // blocking cells

    LayerCellSet walkableTileDataDic;
    LayerCellSet arrangableTileDataDic;
    LayerCellSet junkTileDataDic;
    LayerCellSet inDoorTileDataDic;
    LayerCellSet outDoorTileDataDic;
    LayerCellSet rightWallTileDataDic;
    LayerCellSet leftWallTileDataDic;
    // The lockable areas of the last run (a copy of the manager's list as it was then).
    std::vector<AreaData> _lockedAreaIDList;
    detail::AreaIdMap<LayerCellSet> _allLockedAreaDataDic;  // made anew by every run
    detail::AreaIdMap<LayerCellSet> _partAreaDataDic;       // made anew by InitAreaTilePartData

    // Shared by every exporter of this kind: the text of the file being written (emptied
    // at the start of each file) and the map folder of the latest run.
    static std::string stringBuilder;
    static std::string _mapDataFolder;
    static constexpr std::string_view walkableTilePrefix = "WalkableTile";
    static constexpr std::string_view arrangableTilePrefix = "ArrangableTile";
    static constexpr std::string_view inDoorTilePrefix = "InDoorTile";
    static constexpr std::string_view outDoorTilePrefix = "OutDoorTile";
    static constexpr std::string_view rightWallTilePrefix = "RightWallTile";
    static constexpr std::string_view leftWallTilePrefix = "LeftWallTile";
    static constexpr std::string_view junkTilePrefix = "JunkTile";
    static constexpr std::string_view lockedAreaPrefix = "LockedArea";

    MapExportResult GeneratingMapData();

    // Fill the cell sets from the layers, each set emptied first; false (logged) when a
    // layer they read is not set.
    bool InitWalkableTileData();
    bool InitArrangableTileData();
    bool InitInDoorTileData();
    bool InitOutDoorTileData();
    bool InitWallTileData();
    bool InitJunkTileData();
    // The locked areas of the MapLockedAreaDataManager on this object, in list order (a
    // later area with the same id replaces the earlier one in place). False when the
    // object has none (no locked-area file is then written) or an area has no layer.
    bool InitLockedAreaTileData();
    bool InitLockedAreaTileDataByID(const AreaData& area);

    // Write the files of the cell sets into _mapDataFolder; false when one cannot be written.
    bool SaveWalkableTileData(std::string_view separator);
    bool SaveArrangableTileData(std::string_view separator);
    bool SaveInDoorTileData(std::string_view separator);
    bool SaveOutDoorTileData(std::string_view separator);
    bool SaveWallTileData(std::string_view separator);
    bool SaveJunkTileData(std::string_view separator);
    bool SaveLockedAreaTileData(std::string_view separator);

    // The same per-area sets from _lockedAreaIDList into _partAreaDataDic, written under
    // the same "LockedArea<id>" names. Kept for the authoring tool; no run uses them.
    bool InitAreaTilePartData();
    bool GeneratingPartData(const AreaData& area);
    bool SavePartData(std::string_view separator);

    static int32_t GetMapPosKey(int32_t x, int32_t y);

    // Files written since the last run started (the run's result lists them).
    const std::vector<std::string>& written() const { return result_.written; }

private:
    bool CheckLayers(MapExportResult& result) const;
    bool Save(std::string_view prefix, std::string_view suffix, const LayerCellSet& set, std::string_view separator,
              MapLayerEntry form, std::string_view pathLine);
    // The layer's cells less the blocking layer's.
    bool FillUnblocked(LayerCellSet& set, const engine::Handle<engine::TileLayer>& layer, const char* name) const;
    static bool StoreArea(detail::AreaIdMap<LayerCellSet>& into, const AreaData& area);
    bool SaveAreas(const detail::AreaIdMap<LayerCellSet>& areas, std::string_view separator);
    static bool Fill(LayerCellSet& set, const engine::Handle<engine::TileLayer>& layer, const char* name);

    MapExportResult result_;
};

}  // namespace BX::Map
