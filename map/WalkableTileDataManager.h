#pragma once
// The shop map's walkable areas, their doors and the routes across them.
//
// The scripts push one walkable table per area and the list of doors, ask for the
// door-to-door paths inside each area to be cached, then ask for routes: between two
// cells, from a cell to a piece of furniture, and on the museum map (area 100). Area 0
// stands for "no area". Every route is built from searches of the tile path finder
// inside single areas. Nothing refreshes the door-path cache by itself: after tables or
// doors change the scripts call RefreshMapWalkableConnnection(InArea).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "map/AreaRoadNode.h"
#include "map/AreaTransportPath.h"
#include "map/MapVector2.h"
#include "map/ScriptTable.h"
#include "map/TilePathFinder.h"
#include "map/WalkableAreaTransportPoint.h"
#include "map/WalkableTable.h"
#include "map/detail/AreaIdMap.h"

namespace BX::Map {

using AreaRoute = std::vector<int32_t>;

class WalkableTileDataManager {
public:
    static constexpr int32_t kNoArea = 0;
    static constexpr int32_t kMuseumArea = 100;

    static WalkableTileDataManager& Instance();

    // Searches with the process's path finder, or with the one given.
    WalkableTileDataManager();
    explicit WalkableTileDataManager(TilePathFinder& finder);
    WalkableTileDataManager(const WalkableTileDataManager&) = delete;
    WalkableTileDataManager& operator=(const WalkableTileDataManager&) = delete;

    // ---- called by the scripts ----

    // Starts a map: sets the highest area id the road search visits and drops every
    // area table. Doors, adjacency lists and cached paths stay.
    void JumpMap(int32_t maxAreaNum);
    // area id -> (key -> value): fills the area tables, overwriting the keys given.
    // Keys and values that are not 32-bit numbers are skipped with a warning.
    void SetWalkableAreaDicValueByAreaID(const ScriptTable& table);
    // The area holding cell (posX, posY) (area 0 when none) gets table[key] = value.
    void SetWalkableAreaDicValue(int32_t posX, int32_t posY, int32_t key, int32_t value);
    // Appends the door areaID1 -> areaID2 at the cell and links areaID1 to areaID2.
    void SetWalkableAreaTransportPointList(int32_t areaID1, int32_t areaID2, int32_t tilePosX, int32_t tilePosY);
    // Empties the door list only; adjacency lists and cached paths stay.
    void CleatWalkableAreaTransportPointList();
    void RefreshMapWalkableConnnection();
    void RefreshMapWalkableConnnectionInArea(int32_t areaID);
    int32_t GetAreaID(MapVector2 pos) const;
    std::optional<TilePath> GetPath(MapVector2 startTilePosition, MapVector2 endTilePosition);
    std::optional<TilePath> FindPathFromTileToFurniture(MapVector2 startTilePosition, MapVector2 furniturePosition,
                                                        MapVector2 furnitureSize);
    std::optional<TilePath> GetMuseumPath(MapVector2 startTilePosition, MapVector2 endTilePosition);

    // ---- native side ----

    // The first area, in table creation order, whose table holds the cell's key
    // (whatever its value); 0 when none does.
    int32_t GetAreaByTilePosition(MapVector2 pos) const;
    // The area's table, made empty and registered when missing (area 0 and 100 too).
    std::shared_ptr<WalkableTable> GetWalkableAreaDicByAreaId(int32_t areaID);
    // door(A, B): the cell of the first door record A -> B; (0, 0) when there is none.
    MapVector2 GetTransportPointPosition(int32_t startAreaID, int32_t terminalAreaID) const;
    bool IsReachableFromOneToAnotherArea(int32_t startAreaID, int32_t terminalAreaID) const;
    void RefreshMapWalkableConnnectionInSingleArea(int32_t areaID);
    // A fresh search inside the area from door(area, id1) to door(area, id2); not cached.
    AreaTransportPath InstantGetPathDoorToDoor(int32_t areaID, int32_t id1, int32_t id2);
    // Breadth-first road of area ids from s to e over the doors; nothing when e is above
    // the highest area id, unreachable, or equal to s.
    std::optional<AreaRoute> GetAreaRoad(int32_t startAreaID, int32_t endAreaID) const;
    // The simple routes of areas from s to e over the adjacency lists that have the
    // fewest areas (the only ones a route request costs), in the order a depth-first
    // walk over the ascending lists discovers them; nothing when there is none. [s] when
    // s is e.
    std::optional<std::vector<AreaRoute>> GetFewestAreaRoutes(int32_t startAreaID, int32_t endAreaID) const;

    static int32_t GetMapPosKey(int32_t key1, int32_t key2) { return MapPosKey(key1, key2); }
    static MapVector2 GetTilePositionFormMapPosKey(int32_t key);
    // The cache key "m_a_b" of the path inside m between its doors towards a and b.
    static std::string AreaTransportPathKey(int32_t areaID, int32_t a, int32_t b);

    // ---- read-only views ----

    int32_t MaxAreaId() const { return maxAreaId_; }
    std::vector<int32_t> AreaIds() const;  // in creation order
    const std::vector<WalkableAreaTransportPoint>& TransportPoints() const { return transportPoints_; }
    // The area's adjacency list, ascending; empty when it has none.
    std::vector<int32_t> GetEndVertexList(int32_t areaID) const;
    const AreaTransportPath* FindAreaTransportPath(const std::string& key) const;
    size_t AreaTransportPathCount() const { return areaTransportPathDic_.size(); }

private:
    struct RouteCost;

    std::optional<TilePath> SearchInArea(int32_t areaID, MapVector2 start, MapVector2 end);
    void CacheDoorPathsOf(int32_t areaID, const std::vector<int32_t>& neighbours);
    MapVector2 DoorTowards(int32_t fromArea, int32_t towardArea) const;
    std::vector<int32_t> ReachableAreasFrom(int32_t areaID) const;
    void AddReachableAreaToOpenList(const AreaRoadNode& node, std::vector<const AreaRoadNode*>& open,
                                    std::vector<int32_t>& seen, std::vector<std::unique_ptr<AreaRoadNode>>& nodes) const;
    // Area id -> the fewest doors to pass from it to the end area (the end itself 0),
    // for the areas that can reach it.
    std::unordered_map<int32_t, int32_t> StepsToArea(int32_t endAreaID) const;
    static void AddNewPathToPath(TilePath& path, const TilePath& cells, bool reversed = false);

    TilePathFinder& finder_;
    detail::AreaIdMap<std::shared_ptr<WalkableTable>> walkableAreaDic_;
    std::vector<WalkableAreaTransportPoint> transportPoints_;
    int32_t maxAreaId_ = 0;
    detail::AreaIdMap<std::vector<int32_t>> graphicEdgeDic_;
    std::unordered_map<std::string, AreaTransportPath> areaTransportPathDic_;
};

}  // namespace BX::Map
