/*
 * Works in two stages: the Init methods read tile layers into member cell sets, and the Save
 * methods turn those sets into files through the one private Save. GeneratingMapData joins the
 * stages after checking the layers. They meet only in the members, so a Save method called alone
 * writes whatever its set last held. Save needs _mapDataFolder, which a run sets, and records each
 * path or failure in result_. The part-data methods read _lockedAreaIDList, so
 * InitLockedAreaTileData has to come before them.
 */
#include "map/layers/MapDataExportManager.h"

#include "foundation/debug/Debug.h"
#include "map/MapPosKey.h"
#include "map/layers/MapLockedAreaDataManager.h"

namespace BX::Map {

std::string MapDataExportManager::stringBuilder;
std::string MapDataExportManager::_mapDataFolder;

int32_t MapDataExportManager::GetMapPosKey(int32_t x, int32_t y) { return MapPosKey(x, y); }

bool MapDataExportManager::Fill(LayerCellSet& set, const engine::Handle<engine::TileLayer>& layer, const char* name) {
    // Emptied before the layer is looked up, so a missing layer leaves an empty set and not the
    // cells of an earlier fill.
    set.Clear();
    const engine::TileLayer* l = layer.Get();
    if (!l) {
        Debug::LogError(std::string("MapDataExportManager: ") + name + " is not set");
        return false;
    }
    set = LayerCellSet::FromLayer(*l);
    return true;
}

bool MapDataExportManager::FillUnblocked(LayerCellSet& set, const engine::Handle<engine::TileLayer>& layer,
                                         const char* name) const {
    if (!Fill(set, layer, name)) return false;
    // The set is already filled here, so when the blocking layer is missing it keeps the
    // unfiltered cells and only the false return tells the caller.
    if (!tilemapCollider) {
        Debug::LogError("MapDataExportManager: tilemapCollider is not set");
        return false;
    }
    set.RemoveCellsOf(*tilemapCollider);
    return true;
}

bool MapDataExportManager::InitWalkableTileData() {
    return FillUnblocked(walkableTileDataDic, tilemapWalkable, "tilemapWalkable");
}

bool MapDataExportManager::InitArrangableTileData() {
    return FillUnblocked(arrangableTileDataDic, tilemapArrangable, "tilemapArrangable");
}

bool MapDataExportManager::InitInDoorTileData() { return Fill(inDoorTileDataDic, tilemapInDoor, "tilemapInDoor"); }
bool MapDataExportManager::InitOutDoorTileData() { return Fill(outDoorTileDataDic, tilemapOutDoor, "tilemapOutDoor"); }
bool MapDataExportManager::InitJunkTileData() { return Fill(junkTileDataDic, tilemapJunk, "tilemapJunk"); }

bool MapDataExportManager::InitWallTileData() {
    // Both sides are filled before the results are combined, so a missing right layer does not
    // keep the left set from being filled.
    const bool right = Fill(rightWallTileDataDic, tilemapRightWall, "tilemapRightWall");
    const bool left = Fill(leftWallTileDataDic, tilemapLeftWall, "tilemapLeftWall");
    return right && left;
}

bool MapDataExportManager::StoreArea(detail::AreaIdMap<LayerCellSet>& into, const AreaData& area) {
    const engine::TileLayer* layer = area.sourceMap.Get();
    if (!layer) {
        Debug::LogError("MapDataExportManager: area " + std::to_string(area.areaId) + " has no tile layer");
        return false;
    }
    // Assigning a whole new set means a repeated id replaces the earlier cells and does not merge
    // with them.
    into.GetOrAdd(area.areaId) = LayerCellSet::FromLayer(*layer);
    return true;
}

bool MapDataExportManager::InitLockedAreaTileDataByID(const AreaData& area) {
    return StoreArea(_allLockedAreaDataDic, area);
}

bool MapDataExportManager::InitLockedAreaTileData() {
    const auto* manager = sceneObject()->GetComponent<MapLockedAreaDataManager>();
    if (!manager) return false;
    // The list is copied before any set is built, because InitAreaTilePartData later works from
    // this copy and not from the manager.
    _lockedAreaIDList = manager->lockAreaDataList;
    _allLockedAreaDataDic.Clear();
    // Stops at the first area without a layer; the sets stored before it stay in the map.
    for (const AreaData& area : _lockedAreaIDList)
        if (!InitLockedAreaTileDataByID(area)) return false;
    return true;
}

bool MapDataExportManager::Save(std::string_view prefix, std::string_view suffix, const LayerCellSet& set,
                                std::string_view separator, MapLayerEntry form, std::string_view pathLine) {
    // The folder is static, so one run of any exporter of this kind is enough to let the Save
    // methods be called singly on another.
    if (_mapDataFolder.empty()) {
        result_.Fail("MapDataExportManager: no map folder (the export has not started)");
        return false;
    }
    // The suffix goes between prefix and extension: "InDoorTile" with "2" gives "InDoorTile2.csv",
    // and "LockedArea" with "7" gives "LockedArea7.csv".
    std::string path = _mapDataFolder;
    path += prefix;
    path += suffix;
    path += ".csv";
    if (!pathLine.empty()) Debug::Log(std::string(pathLine) + path);
    BuildMapLayerText(stringBuilder, set, separator, form);
    // The text is logged ahead of the write, so it reaches the log even when the write fails.
    Debug::Log(stringBuilder);
    if (!WriteMapLayerFile(path, stringBuilder, false)) {
        result_.Fail("MapDataExportManager: writing " + path + " failed");
        return false;
    }
    // Listed only after a successful write. The move comes last because the failure message above
    // still needs the path.
    result_.written.push_back(std::move(path));
    return true;
}

bool MapDataExportManager::SaveWalkableTileData(std::string_view separator) {
    return Save(walkableTilePrefix, "", walkableTileDataDic, separator, MapLayerEntry::KeyValue,
                "walkableTileData save path is ");
}

bool MapDataExportManager::SaveArrangableTileData(std::string_view separator) {
    return Save(arrangableTilePrefix, "", arrangableTileDataDic, separator, MapLayerEntry::KeyValue,
                "arrangableTileDataDic save path is ");
}

bool MapDataExportManager::SaveInDoorTileData(std::string_view separator) {
    // The same set is written twice: cell (3, 4) becomes its map key and value in the first file
    // and "3|4" in the second. If the first write fails, the second is not tried.
    return Save(inDoorTilePrefix, "", inDoorTileDataDic, separator, MapLayerEntry::KeyValue, "") &&
           Save(inDoorTilePrefix, "2", inDoorTileDataDic, separator, MapLayerEntry::XY, "");
}

bool MapDataExportManager::SaveOutDoorTileData(std::string_view separator) {
    return Save(outDoorTilePrefix, "", outDoorTileDataDic, separator, MapLayerEntry::KeyValue, "") &&
           Save(outDoorTilePrefix, "2", outDoorTileDataDic, separator, MapLayerEntry::XY, "");
}

bool MapDataExportManager::SaveWallTileData(std::string_view separator) {
    return Save(rightWallTilePrefix, "", rightWallTileDataDic, separator, MapLayerEntry::KeyValue, "") &&
           Save(leftWallTilePrefix, "", leftWallTileDataDic, separator, MapLayerEntry::KeyValue, "");
}

bool MapDataExportManager::SaveJunkTileData(std::string_view separator) {
    return Save(junkTilePrefix, "", junkTileDataDic, separator, MapLayerEntry::KeyValue, "");
}

bool MapDataExportManager::SaveAreas(const detail::AreaIdMap<LayerCellSet>& areas, std::string_view separator) {
    for (const auto& [id, set] : areas.Entries())
        if (!Save(lockedAreaPrefix, std::to_string(id), set, separator, MapLayerEntry::KeyValue, "")) return false;
    return true;
}

bool MapDataExportManager::SaveLockedAreaTileData(std::string_view separator) {
    return SaveAreas(_allLockedAreaDataDic, separator);
}

bool MapDataExportManager::GeneratingPartData(const AreaData& area) { return StoreArea(_partAreaDataDic, area); }

bool MapDataExportManager::InitAreaTilePartData() {
    // With an empty area list this leaves no part sets and still returns true, and SavePartData
    // then writes nothing.
    _partAreaDataDic.Clear();
    for (const AreaData& area : _lockedAreaIDList)
        if (!GeneratingPartData(area)) return false;
    return true;
}

// These files share their names with those of SaveLockedAreaTileData, so for equal ids whichever
// is saved later overwrites the other.
bool MapDataExportManager::SavePartData(std::string_view separator) { return SaveAreas(_partAreaDataDic, separator); }

bool MapDataExportManager::CheckLayers(MapExportResult& result) const {
    const std::pair<const char*, const engine::Handle<engine::TileLayer>*> layers[] = {
        {"tilemapWalkable", &tilemapWalkable},   {"tilemapArrangable", &tilemapArrangable},
        {"tilemapJunk", &tilemapJunk},           {"tilemapInDoor", &tilemapInDoor},
        {"tilemapOutDoor", &tilemapOutDoor},     {"tilemapRightWall", &tilemapRightWall},
        {"tilemapLeftWall", &tilemapLeftWall},   {"tilemapCollider", &tilemapCollider}};
    // Only the first missing layer in table order is reported; the areas are looked at once all
    // eight are present.
    for (const auto& [name, layer] : layers)
        if (!*layer) {
            result.Fail(std::string("MapDataExportManager: ") + name + " is not set");
            return false;
        }
    return CheckAreaLayers(*sceneObject(), "MapDataExportManager", result);
}

MapExportResult MapDataExportManager::GeneratingMapData() {
    // Starts a new list of written files, so paths from an earlier run do not show up in this
    // result.
    result_ = {};
    const std::string dataPath = ProjectDataFolder();
    if (dataPath.empty()) {
        result_.Fail("MapDataExportManager: the project data folder is not set");
        return result_;
    }
    // Set before the layer check, so the folder stays usable for single Save calls even when the
    // check ends this run.
    _mapDataFolder = MapDataFolderOf(dataPath);
    if (!CheckLayers(result_)) return result_;

    // The results of these fills are ignored because CheckLayers has just found each layer they
    // read to be set.
    InitWalkableTileData();
    InitArrangableTileData();
    InitInDoorTileData();
    InitOutDoorTileData();
    InitWallTileData();
    InitJunkTileData();

    // The chain stops at the first file that fails, and Save has by then put the reason in
    // result_.
    const bool flat = SaveWalkableTileData(",") && SaveArrangableTileData(",") && SaveInDoorTileData(",") &&
                      SaveOutDoorTileData(",") && SaveWallTileData(",") && SaveJunkTileData(",");
    if (!flat) return result_;
    // Without a manager the run still succeeds, just with no area files. The lookup here keeps
    // that case apart from a failed fill.
    if (sceneObject()->GetComponent<MapLockedAreaDataManager>() && InitLockedAreaTileData())
        SaveLockedAreaTileData(",");
    return result_;
}

}  // namespace BX::Map
