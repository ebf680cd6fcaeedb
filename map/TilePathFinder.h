#pragma once
// The shop map's grid search: A* with eight neighbours over one walkable table, to one
// goal cell (GetPath) or to the first reachable cell of the ring around a piece of
// furniture (FindPathFromTileToFurniture).
//
// The search rules are observable (characters walk these paths) and are kept exactly:
// neighbours in the order (x+1,y) (x,y+1) (x-1,y) (x,y-1) then the diagonals
// (x+1,y+1) (x-1,y+1) (x-1,y-1) (x+1,y-1); costs 10 and 14; a diagonal needs both side
// cells walkable; the heuristic 10|dx| + 10|dy| is measured from the EXPANDED node's
// cell and set once when a node is made; the open node with the least f is taken, the
// earliest inserted among equals; a cheaper way to an open node relinks it and keeps
// its old heuristic; closed cells are never reopened; the goal is tested when a node
// is taken; the start cell is not tested for walkability. Paths are valid but not
// always shortest.
//
// The open set is a binary heap keyed by (f, insertion order) with a fresh entry
// pushed on each relink (stale entries are skipped), the cells' state lives in square
// pages of cells found through a small hashed directory, and nodes live in an arena;
// all of it is reused by every search.
#include <cstdint>
#include <memory>
#include <optional>

#include "map/MapPosKey.h"
#include "map/MapVector2.h"
#include "map/TilePathNode.h"
#include "map/WalkableTable.h"

namespace BX::Map {

class TilePathFinder {
public:
    static TilePathFinder& Instance();

    TilePathFinder();
    ~TilePathFinder();
    TilePathFinder(const TilePathFinder&) = delete;
    TilePathFinder& operator=(const TilePathFinder&) = delete;

    // Path from start to end, or nothing. Logs "EndTile is not walkable" when the end
    // cell is not walkable; an unreachable end logs nothing.
    std::optional<TilePath> GetPath(WalkableTableRef walkableDic, MapVector2 startTilePosition,
                                    MapVector2 endTilePosition);
    // Path from start to the first cell of the furniture's goal ring that the search
    // takes, or nothing.
    std::optional<TilePath> FindPathFromTileToFurniture(WalkableTableRef walkableDic, MapVector2 startTilePosition,
                                                        MapVector2 furniturePosition, MapVector2 furnitureSize);

    // The same searches writing into a caller's vector, whose capacity is reused;
    // false (and out empty) where the calls above give nothing.
    bool GetPath(WalkableTableRef walkableDic, MapVector2 startTilePosition, MapVector2 endTilePosition,
                 TilePath& out);
    bool FindPathFromTileToFurniture(WalkableTableRef walkableDic, MapVector2 startTilePosition,
                                     MapVector2 furniturePosition, MapVector2 furnitureSize, TilePath& out);

    // True when the cell is walkable in the table of the latest search (false before any).
    bool IsWalkable(MapVector2 tilePosition) const;
    const WalkableTableRef& TileData() const { return tileData_; }

    static bool IsWalkableIn(const WalkableTable* table, MapVector2 tilePosition);
    // 10 * |x - ex| + 10 * |y - ey| in single precision.
    static float GetHPoint(MapVector2 tilePosition, MapVector2 endTilePosition);
    // True when the cell lies in the furniture's footprint grown by one cell on every side.
    static bool IsTileInFurnitureRange(MapVector2 tilePosition, MapVector2 furniturePosition,
                                       MapVector2 furnitureSize);
    static int32_t GetMapPosKey(int32_t key1, int32_t key2) { return MapPosKey(key1, key2); }

    // Cells whose coordinates exceed this magnitude cannot be searched: float steps of
    // one cell stop being exact there.
    static constexpr float kMaxSearchCoordinate = 16777216.0f;

private:
    struct Search;
    template <class Goal>
    bool RunSearch(MapVector2 start, MapVector2 end, const Goal& isGoal, TilePath& out);

    WalkableTableRef tileData_;
    std::unique_ptr<Search> search_;
};

}  // namespace BX::Map
