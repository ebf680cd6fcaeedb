#include "map/WalkableTileDataManager.h"

#include <algorithm>
#include <cmath>

#include "foundation/debug/Debug.h"

namespace BX::Map {
namespace {

// A script number as a 32-bit integer, truncated toward zero; nothing for anything
// else (non-numbers, NaN, values out of range).
std::optional<int32_t> ScriptInt32(const ScriptValue& v) {
    if (const int64_t* i = v.AsInt()) {
        if (*i < INT32_MIN || *i > INT32_MAX) return std::nullopt;
        return static_cast<int32_t>(*i);
    }
    if (const double* d = v.AsNumber()) {
        if (!std::isfinite(*d)) return std::nullopt;
        const double t = std::trunc(*d);
        if (t < INT32_MIN || t > INT32_MAX) return std::nullopt;
        return static_cast<int32_t>(t);
    }
    return std::nullopt;
}

}  // namespace

WalkableTileDataManager& WalkableTileDataManager::Instance() {
    static WalkableTileDataManager instance;
    return instance;
}

WalkableTileDataManager::WalkableTileDataManager() : finder_(TilePathFinder::Instance()) {}
WalkableTileDataManager::WalkableTileDataManager(TilePathFinder& finder) : finder_(finder) {}

// ---- tables ----

void WalkableTileDataManager::JumpMap(int32_t maxAreaNum) {
    maxAreaId_ = maxAreaNum;
    walkableAreaDic_.Clear();
}

void WalkableTileDataManager::SetWalkableAreaDicValueByAreaID(const ScriptTable& table) {
    for (const ScriptTable::Pair& area : table.pairs) {
        const auto areaID = ScriptInt32(area.key);
        if (!areaID) {
            Debug::LogWarning("SetWalkableAreaDicValueByAreaID: skipped an area whose id is not a 32-bit number");
            continue;
        }
        // The table is made even when the pair carries no cells.
        WalkableTable& cells = *GetWalkableAreaDicByAreaId(*areaID);
        if (!area.table) continue;
        for (const ScriptTable::Pair& cell : area.table->pairs) {
            const auto key = ScriptInt32(cell.key);
            const auto value = cell.table ? std::nullopt : ScriptInt32(cell.value);
            if (!key || !value) {
                Debug::LogWarningFormat(
                    "SetWalkableAreaDicValueByAreaID: skipped a cell of area {0} whose key or value is not a 32-bit number",
                    *areaID);
                continue;
            }
            cells[*key] = *value;
        }
    }
}

void WalkableTileDataManager::SetWalkableAreaDicValue(int32_t posX, int32_t posY, int32_t key, int32_t value) {
    const int32_t areaID = GetAreaByTilePosition(MapVector2{static_cast<float>(posX), static_cast<float>(posY)});
    (*GetWalkableAreaDicByAreaId(areaID))[key] = value;
}

std::shared_ptr<WalkableTable> WalkableTileDataManager::GetWalkableAreaDicByAreaId(int32_t areaID) {
    std::shared_ptr<WalkableTable>& table = walkableAreaDic_.GetOrAdd(areaID);
    if (!table) table = std::make_shared<WalkableTable>();
    return table;
}

int32_t WalkableTileDataManager::GetAreaByTilePosition(MapVector2 pos) const {
    const auto key = MapPosKeyOf(pos);
    if (!key) {
        Debug::LogErrorFormat("GetAreaByTilePosition: cell ({0}, {1}) has no map position key", pos.x, pos.y);
        return kNoArea;
    }
    for (const auto& [areaID, table] : walkableAreaDic_.Entries())
        if (table->count(*key)) return areaID;
    return kNoArea;
}

int32_t WalkableTileDataManager::GetAreaID(MapVector2 pos) const { return GetAreaByTilePosition(pos); }

std::vector<int32_t> WalkableTileDataManager::AreaIds() const {
    std::vector<int32_t> ids;
    for (const auto& entry : walkableAreaDic_.Entries()) ids.push_back(entry.first);
    return ids;
}

MapVector2 WalkableTileDataManager::GetTilePositionFormMapPosKey(int32_t key) {
    const MapCell cell = MapCellFromKey(key);
    return MapVector2{static_cast<float>(cell.x), static_cast<float>(cell.y)};
}

// ---- doors ----

void WalkableTileDataManager::SetWalkableAreaTransportPointList(int32_t areaID1, int32_t areaID2, int32_t tilePosX,
                                                                int32_t tilePosY) {
    transportPoints_.emplace_back(areaID1, areaID2, tilePosX, tilePosY);
    std::vector<int32_t>& edges = graphicEdgeDic_.GetOrAdd(areaID1);
    if (std::find(edges.begin(), edges.end(), areaID2) == edges.end()) {
        edges.push_back(areaID2);
        std::sort(edges.begin(), edges.end());
    }
}

void WalkableTileDataManager::CleatWalkableAreaTransportPointList() { transportPoints_.clear(); }

MapVector2 WalkableTileDataManager::GetTransportPointPosition(int32_t startAreaID, int32_t terminalAreaID) const {
    for (const WalkableAreaTransportPoint& door : transportPoints_)
        if (door.startAreaID == startAreaID && door.terminalAreaID == terminalAreaID) return door.pointTilePosition;
    return MapVector2{0, 0};
}

bool WalkableTileDataManager::IsReachableFromOneToAnotherArea(int32_t startAreaID, int32_t terminalAreaID) const {
    return std::any_of(transportPoints_.begin(), transportPoints_.end(), [&](const WalkableAreaTransportPoint& door) {
        return door.startAreaID == startAreaID && door.terminalAreaID == terminalAreaID;
    });
}

std::vector<int32_t> WalkableTileDataManager::GetEndVertexList(int32_t areaID) const {
    const std::vector<int32_t>* edges = graphicEdgeDic_.Find(areaID);
    return edges ? *edges : std::vector<int32_t>{};
}

// ---- door-path cache ----

std::string WalkableTileDataManager::AreaTransportPathKey(int32_t areaID, int32_t a, int32_t b) {
    return std::to_string(areaID) + "_" + std::to_string(a) + "_" + std::to_string(b);
}

const AreaTransportPath* WalkableTileDataManager::FindAreaTransportPath(const std::string& key) const {
    const auto it = areaTransportPathDic_.find(key);
    return it == areaTransportPathDic_.end() ? nullptr : &it->second;
}

void WalkableTileDataManager::CacheDoorPathsOf(int32_t areaID, const std::vector<int32_t>& neighbours) {
    for (size_t i = 0; i < neighbours.size(); ++i) {
        for (size_t j = i + 1; j < neighbours.size(); ++j) {
            const int32_t a = neighbours[i];
            const int32_t b = neighbours[j];
            // A route request: both doors normally lie in the area, so this is one search in it.
            AreaTransportPath path(GetPath(GetTransportPointPosition(areaID, a), GetTransportPointPosition(areaID, b)));
            areaTransportPathDic_.insert_or_assign(AreaTransportPathKey(areaID, a, b), std::move(path));
        }
    }
}

void WalkableTileDataManager::RefreshMapWalkableConnnection() {
    Debug::LogWarning("RefreshMapWalkableConnnection");
    areaTransportPathDic_.clear();
    // The route requests inside add area tables at most, never adjacency lists.
    for (const auto& [areaID, neighbours] : graphicEdgeDic_.Entries()) CacheDoorPathsOf(areaID, neighbours);
}

void WalkableTileDataManager::RefreshMapWalkableConnnectionInSingleArea(int32_t areaID) {
    const std::vector<int32_t>* neighbours = graphicEdgeDic_.Find(areaID);
    if (neighbours) CacheDoorPathsOf(areaID, *neighbours);
}

void WalkableTileDataManager::RefreshMapWalkableConnnectionInArea(int32_t areaID) {
    RefreshMapWalkableConnnectionInSingleArea(areaID);
    for (int32_t neighbour : GetEndVertexList(areaID)) RefreshMapWalkableConnnectionInSingleArea(neighbour);
}

AreaTransportPath WalkableTileDataManager::InstantGetPathDoorToDoor(int32_t areaID, int32_t id1, int32_t id2) {
    return AreaTransportPath(
        SearchInArea(areaID, GetTransportPointPosition(areaID, id1), GetTransportPointPosition(areaID, id2)));
}

std::optional<TilePath> WalkableTileDataManager::SearchInArea(int32_t areaID, MapVector2 start, MapVector2 end) {
    return finder_.GetPath(GetWalkableAreaDicByAreaId(areaID), start, end);
}

// ---- routes between two cells ----

std::unordered_map<int32_t, int32_t> WalkableTileDataManager::StepsToArea(int32_t endAreaID) const {
    // Breadth-first from the end against the doors' direction, a layer per pass over the
    // adjacency lists: an area is one step further than the nearest area it leads to.
    std::unordered_map<int32_t, int32_t> steps{{endAreaID, 0}};
    for (int32_t layer = 0;; ++layer) {
        bool grew = false;
        for (const auto& [areaID, neighbours] : graphicEdgeDic_.Entries()) {
            if (steps.count(areaID)) continue;
            for (int32_t n : neighbours) {
                const auto it = steps.find(n);
                if (it != steps.end() && it->second == layer) {
                    steps.emplace(areaID, layer + 1);
                    grew = true;
                    break;
                }
            }
        }
        if (!grew) return steps;
    }
}

std::optional<std::vector<AreaRoute>> WalkableTileDataManager::GetFewestAreaRoutes(int32_t startAreaID,
                                                                                   int32_t endAreaID) const {
    // The depth-first walk over the ascending adjacency lists that finds every simple
    // route, pruned to the steps that bring the end one area closer: it meets exactly the
    // routes of the fewest areas, in the order the full walk discovers them, and nothing
    // else. (A route of the fewest areas never repeats an area, so the walk needs no
    // test against the areas already on it.)
    const std::unordered_map<int32_t, int32_t> steps = StepsToArea(endAreaID);
    const auto first = steps.find(startAreaID);
    if (first == steps.end()) return std::nullopt;
    struct Candidates {
        const std::vector<int32_t>* ids;
        size_t next;
        int32_t wanted;  // the steps to the end that a next area must have
    };
    static const std::vector<int32_t> kNone;
    const auto neighboursOf = [this](int32_t areaID) {
        const std::vector<int32_t>* edges = graphicEdgeDic_.Find(areaID);
        return edges ? edges : &kNone;
    };
    std::vector<AreaRoute> routes;
    AreaRoute route{startAreaID};
    route.reserve(static_cast<size_t>(first->second) + 1);
    std::vector<Candidates> candidates{Candidates{neighboursOf(startAreaID), 0, first->second - 1}};
    while (!route.empty()) {
        if (route.back() == endAreaID) {
            routes.push_back(route);
            route.pop_back();
            candidates.pop_back();
            continue;
        }
        Candidates& top = candidates.back();
        int32_t next = 0;
        bool found = false;
        while (!found && top.next < top.ids->size()) {
            next = (*top.ids)[top.next++];
            const auto it = steps.find(next);
            found = it != steps.end() && it->second == top.wanted;
        }
        if (!found) {
            route.pop_back();
            candidates.pop_back();
            continue;
        }
        const int32_t wanted = top.wanted - 1;
        route.push_back(next);
        candidates.push_back(Candidates{neighboursOf(next), 0, wanted});
    }
    return routes;
}

void WalkableTileDataManager::AddNewPathToPath(TilePath& path, const TilePath& cells, bool reversed) {
    if (reversed)
        path.insert(path.end(), cells.rbegin(), cells.rend());
    else
        path.insert(path.end(), cells.begin(), cells.end());
}

std::optional<TilePath> WalkableTileDataManager::GetPath(MapVector2 startTilePosition, MapVector2 endTilePosition) {
    const int32_t s = GetAreaByTilePosition(startTilePosition);
    const int32_t e = GetAreaByTilePosition(endTilePosition);
    if (s == e) return SearchInArea(s, startTilePosition, endTilePosition);

    const auto routes = GetFewestAreaRoutes(s, e);
    if (!routes) return std::nullopt;

    // Cost every route of the fewest areas: its head and tail searched fresh, its middle
    // areas by fresh door-to-door searches. The first of equal totals stays best.
    const AreaRoute* best = nullptr;
    std::optional<TilePath> bestHead;
    std::optional<TilePath> bestTail;
    int64_t bestTotal = 0;
    for (const AreaRoute& r : *routes) {
        const size_t last = r.size() - 1;
        auto head = SearchInArea(r[0], startTilePosition, GetTransportPointPosition(r[0], r[1]));
        auto tail = SearchInArea(r[last], GetTransportPointPosition(r[last], r[last - 1]), endTilePosition);
        // A head or tail that finds nothing counts (and later gives) no cells: the route
        // is still walked from its first door on. This is the kept rule for a walker in
        // a pocket that its area's exit cannot be searched from; a middle area without a
        // door-to-door path rejects the route.
        int64_t total = (head ? static_cast<int64_t>(head->size()) : 0) + (tail ? static_cast<int64_t>(tail->size()) : 0);
        bool rejected = false;
        for (size_t i = 0; i + 2 < r.size(); ++i) {
            const int32_t lo = std::min(r[i], r[i + 2]);
            const int32_t hi = std::max(r[i], r[i + 2]);
            const AreaTransportPath middle = InstantGetPathDoorToDoor(r[i + 1], lo, hi);
            if (middle.length == -1) {
                rejected = true;
                break;
            }
            total += middle.length;
        }
        if (rejected) continue;
        if (!best || total < bestTotal) {
            best = &r;
            bestTotal = total;
            bestHead = std::move(head);
            bestTail = std::move(tail);
        }
    }
    if (!best) return std::nullopt;

    // The middle cells come from the cache, walked from the door of the area before to
    // the door of the area after; the cached entry keeps its stored order.
    const AreaRoute& r = *best;
    TilePath path;
    if (bestHead) AddNewPathToPath(path, *bestHead);
    for (size_t i = 0; i + 2 < r.size(); ++i) {
        const int32_t lo = std::min(r[i], r[i + 2]);
        const int32_t hi = std::max(r[i], r[i + 2]);
        const AreaTransportPath* cached = FindAreaTransportPath(AreaTransportPathKey(r[i + 1], lo, hi));
        if (cached && cached->path) AddNewPathToPath(path, *cached->path, r[i] > r[i + 2]);
    }
    if (bestTail) AddNewPathToPath(path, *bestTail);
    if (path.size() < 2) return std::nullopt;
    return path;
}

// ---- routes to furniture ----

std::vector<int32_t> WalkableTileDataManager::ReachableAreasFrom(int32_t areaID) const {
    // The areas 1 .. max that a door of the area leads to, ascending: the order of a
    // scan over every id, without its cost for a large max (or its overflow at the
    // 32-bit limit).
    std::vector<int32_t> ids;
    for (const WalkableAreaTransportPoint& door : transportPoints_) {
        const int32_t t = door.terminalAreaID;
        if (door.startAreaID == areaID && t != areaID && t >= 1 && t <= maxAreaId_) ids.push_back(t);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

void WalkableTileDataManager::AddReachableAreaToOpenList(const AreaRoadNode& node, std::vector<const AreaRoadNode*>& open,
                                                         std::vector<int32_t>& seen,
                                                         std::vector<std::unique_ptr<AreaRoadNode>>& nodes) const {
    // Every node ever made is open or closed, so "seen" is "in the open or closed list".
    for (int32_t t : ReachableAreasFrom(node.areaID)) {
        if (std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
        seen.push_back(t);
        nodes.push_back(std::make_unique<AreaRoadNode>(AreaRoadNode{t, &node}));
        open.push_back(nodes.back().get());
    }
}

std::optional<AreaRoute> WalkableTileDataManager::GetAreaRoad(int32_t startAreaID, int32_t endAreaID) const {
    if (endAreaID > maxAreaId_) return std::nullopt;
    std::vector<std::unique_ptr<AreaRoadNode>> nodes;
    nodes.push_back(std::make_unique<AreaRoadNode>(AreaRoadNode{startAreaID, nullptr}));
    std::vector<const AreaRoadNode*> open{nodes.back().get()};
    std::vector<int32_t> seen{startAreaID};
    for (size_t head = 0; head < open.size(); ++head) {
        const AreaRoadNode& node = *open[head];
        if (node.areaID == endAreaID) {
            AreaRoute road;
            for (const AreaRoadNode* n = &node; n; n = n->lastNode) road.push_back(n->areaID);
            if (road.size() < 2) return std::nullopt;
            std::reverse(road.begin(), road.end());
            return road;
        }
        AddReachableAreaToOpenList(node, open, seen, nodes);
    }
    return std::nullopt;
}

MapVector2 WalkableTileDataManager::DoorTowards(int32_t fromArea, int32_t towardArea) const {
    // Without a door of its own towards the area, the door of the area next to it in id
    // order is taken (ids are laid out along the map).
    int32_t owner = fromArea;
    if (!IsReachableFromOneToAnotherArea(fromArea, towardArea)) owner = fromArea < towardArea ? towardArea - 1 : towardArea + 1;
    return GetTransportPointPosition(owner, towardArea);
}

std::optional<TilePath> WalkableTileDataManager::FindPathFromTileToFurniture(MapVector2 startTilePosition,
                                                                             MapVector2 furniturePosition,
                                                                             MapVector2 furnitureSize) {
    Debug::Log("FindPathFromTileToFurniture0");
    const int32_t s = GetAreaByTilePosition(startTilePosition);
    const int32_t e = GetAreaByTilePosition(furniturePosition);
    Debug::LogFormat("startAreaID:{0} | endAreaID:{1}", s, e);
    if (s == e)
        return finder_.FindPathFromTileToFurniture(GetWalkableAreaDicByAreaId(s), startTilePosition, furniturePosition,
                                                   furnitureSize);

    const auto road = GetAreaRoad(s, e);
    if (!road || road->size() < 2) return std::nullopt;
    const AreaRoute& r = *road;
    const size_t last = r.size() - 1;
    TilePath path;
    for (size_t i = 0; i <= last; ++i) {
        std::optional<TilePath> segment;
        if (i == 0) {
            segment = SearchInArea(r[0], startTilePosition, DoorTowards(r[0], r[1]));
        } else if (i < last) {
            segment = SearchInArea(r[i], DoorTowards(r[i], r[i - 1]), DoorTowards(r[i], r[i + 1]));
        } else {
            segment = finder_.FindPathFromTileToFurniture(GetWalkableAreaDicByAreaId(r[i]), DoorTowards(r[i], r[i - 1]),
                                                          furniturePosition, furnitureSize);
        }
        if (!segment) return std::nullopt;
        AddNewPathToPath(path, *segment);
    }
    if (path.size() < 2) return std::nullopt;
    return path;
}

std::optional<TilePath> WalkableTileDataManager::GetMuseumPath(MapVector2 startTilePosition, MapVector2 endTilePosition) {
    return SearchInArea(kMuseumArea, startTilePosition, endTilePosition);
}

}  // namespace BX::Map
