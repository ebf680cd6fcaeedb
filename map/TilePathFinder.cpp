#include "map/TilePathFinder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "foundation/debug/Debug.h"

namespace BX::Map {
namespace {

// One neighbour step, in the order the generators run. The four straight steps run
// first; a diagonal's two side cells are straight neighbours (by their index here).
struct Step {
    int32_t dx, dy;
    int32_t cost;
    int side1, side2;  // -1 for a straight step
};

constexpr Step kRightUp{1, 0, 10, -1, -1};
constexpr Step kLeftUp{0, 1, 10, -1, -1};
constexpr Step kLeftDown{-1, 0, 10, -1, -1};
constexpr Step kRightDown{0, -1, 10, -1, -1};
constexpr Step kUp{1, 1, 14, 0, 1};
constexpr Step kLeft{-1, 1, 14, 2, 1};
constexpr Step kDown{-1, -1, 14, 2, 3};
constexpr Step kRight{1, -1, 14, 0, 3};
constexpr int StraightIndex(const Step& s) { return s.dx == 1 ? 0 : s.dy == 1 ? 1 : s.dx == -1 ? 2 : 3; }

// A cell of one search, named by its offset from the start cell: the float cells the
// search visits are the start plus whole steps, so the offset identifies them exactly.
using CellId = uint64_t;

constexpr CellId MakeCellId(int32_t dx, int32_t dy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(dx)) << 32) | static_cast<uint32_t>(dy);
}
constexpr int32_t CellIdX(CellId id) { return static_cast<int32_t>(static_cast<uint32_t>(id >> 32)); }
constexpr int32_t CellIdY(CellId id) { return static_cast<int32_t>(static_cast<uint32_t>(id)); }

int32_t TruncatePoint(float value) {
    // Searched cells are bounded (kMaxSearchCoordinate), so heuristics fit easily; the
    // clamp only keeps the conversion defined.
    if (!(value > -2147483648.0f)) return value != value ? 0 : INT32_MIN;
    if (value >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(value);
}

bool IsSearchable(MapVector2 cell) {
    return std::isfinite(cell.x) && std::isfinite(cell.y) && std::fabs(cell.x) <= TilePathFinder::kMaxSearchCoordinate &&
           std::fabs(cell.y) <= TilePathFinder::kMaxSearchCoordinate;
}

}  // namespace

// The search state, kept between searches so that a steady stream of searches
// allocates nothing once the structures have grown to the largest search seen.
struct TilePathFinder::Search {
    struct Slot {
        CellId id;
        uint32_t generation;  // the slot is live when this equals the map's generation
        int32_t node;         // arena index of the cell's node; -1 when it has none
        int8_t walkable;      // -1 until first asked
        bool closed;          // the cell is in the finished list
    };
    struct ArenaNode {
        TilePathNode node;
        CellId cell;
    };
    struct HeapEntry {
        int32_t f;
        uint32_t node;  // arena index, which is also the insertion order
    };

    static constexpr uint32_t kChunkBits = 12;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;

    const WalkableTable* table = nullptr;
    MapVector2 end;

    std::vector<Slot> slots;
    uint32_t generation = 0;
    size_t liveSlots = 0;
    int rowShift = 0;

    std::vector<std::unique_ptr<ArenaNode[]>> chunks;
    uint32_t nodeCount = 0;

    std::vector<HeapEntry> heap;

    // ---- cells (the open and finished lists' membership, by cell) ----

    void Begin(const WalkableTable* searched, MapVector2 endCell) {
        table = searched;
        end = endCell;
        nodeCount = 0;
        heap.clear();
        liveSlots = 0;
        if (++generation == 0) {
            for (Slot& s : slots) s.generation = 0;
            generation = 1;
        }
        Reserve(16);
    }

    // Cells near each other get slots near each other (rows of `1 << rowShift` slots),
    // which keeps a search's working set in few cache lines; a region wider or taller
    // than the table's square wraps round and probes on.
    size_t HomeOf(CellId id) const {
        const uint32_t x = static_cast<uint32_t>(CellIdX(id));
        const uint32_t y = static_cast<uint32_t>(CellIdY(id));
        return static_cast<size_t>(x + (y << rowShift)) & (slots.size() - 1);
    }

    // Makes room for `extra` new cells so that slot references stay valid meanwhile.
    void Reserve(size_t extra) {
        if ((liveSlots + extra) * 2 <= slots.size()) return;
        size_t size = slots.empty() ? 1024 : slots.size();
        while ((liveSlots + extra) * 2 > size) size *= 2;
        std::vector<Slot> old;
        old.swap(slots);
        slots.assign(size, Slot{0, 0, -1, -1, false});
        rowShift = std::countr_zero(size) / 2;
        const uint32_t oldGeneration = generation;
        generation = 1;
        for (const Slot& s : old) {
            if (s.generation != oldGeneration) continue;
            size_t i = HomeOf(s.id);
            while (slots[i].generation == generation) i = (i + 1) & (size - 1);
            slots[i] = s;
            slots[i].generation = generation;
        }
    }

    Slot& CellSlot(CellId id) {
        const size_t mask = slots.size() - 1;
        size_t i = HomeOf(id);
        while (slots[i].generation == generation) {
            if (slots[i].id == id) return slots[i];
            i = (i + 1) & mask;
        }
        ++liveSlots;
        slots[i] = Slot{id, generation, -1, -1, false};
        return slots[i];
    }

    bool Walkable(Slot& slot, MapVector2 cell) {
        if (slot.walkable < 0) slot.walkable = IsWalkableIn(table, cell) ? 1 : 0;
        return slot.walkable != 0;
    }

    // ---- nodes ----

    ArenaNode& NodeAt(uint32_t index) { return chunks[index >> kChunkBits][index & (kChunkSize - 1)]; }

    uint32_t AddNode(const TilePathNode& node, CellId cell) {
        const uint32_t index = nodeCount++;
        if ((index >> kChunkBits) >= chunks.size()) chunks.push_back(std::make_unique<ArenaNode[]>(kChunkSize));
        NodeAt(index) = ArenaNode{node, cell};
        return index;
    }

    // ---- the open list ----

    static bool Later(const HeapEntry& a, const HeapEntry& b) {
        return a.f != b.f ? a.f > b.f : a.node > b.node;
    }

    void PushOpen(uint32_t index) {
        heap.push_back(HeapEntry{NodeAt(index).node.fPoint, index});
        std::push_heap(heap.begin(), heap.end(), Later);
    }

    // The open node with the least f, the earliest inserted among equals; removed from
    // the open list. Entries left behind by a relink (a higher f) are skipped. -1 when
    // the open list is empty.
    int64_t GetOpenListNodeIndexHasMinFPoint() {
        while (!heap.empty()) {
            const HeapEntry top = heap.front();
            std::pop_heap(heap.begin(), heap.end(), Later);
            heap.pop_back();
            ArenaNode& n = NodeAt(top.node);
            Slot& slot = CellSlot(n.cell);
            if (slot.closed || n.node.fPoint != top.f) continue;
            return top.node;
        }
        return -1;
    }

    static bool IsOpenListExistNode(const Slot& slot) { return slot.node >= 0 && !slot.closed; }
    TilePathNode& GetOpenListNodeByNodePosition(const Slot& slot) { return NodeAt(static_cast<uint32_t>(slot.node)).node; }
    static bool IsFinishedListExistNode(const Slot& slot) { return slot.closed; }

    // ---- neighbour generators ----

    struct Candidate {
        Slot* slot = nullptr;  // null: the generator yields nothing
        CellId cell = 0;
        TilePathNode node;
    };

    // Per expansion: the heuristic all neighbours share (measured from the expanded
    // node's cell) and the walkability of the four straight neighbours, which the
    // diagonal generators read for their side cells.
    int32_t expandedH = 0;
    bool straightWalkable[4] = {};

    Candidate Neighbour(const ArenaNode& expanded, const Step& step) {
        const MapVector2 p = expanded.node.nodePosition;
        Candidate c;
        c.cell = MakeCellId(CellIdX(expanded.cell) + step.dx, CellIdY(expanded.cell) + step.dy);
        Slot& slot = CellSlot(c.cell);
        const MapVector2 cell{p.x + static_cast<float>(step.dx), p.y + static_cast<float>(step.dy)};
        const bool walkable = Walkable(slot, cell);
        if (step.side1 < 0) {
            straightWalkable[StraightIndex(step)] = walkable;
        } else if (walkable && !(straightWalkable[step.side1] && straightWalkable[step.side2])) {
            return c;  // no corner cutting
        }
        if (!walkable) return c;
        c.slot = &slot;
        c.node.nodePosition = cell;
        c.node.lastNode = &expanded.node;
        c.node.gPoint = expanded.node.gPoint + step.cost;
        c.node.hPoint = expandedH;
        c.node.fPoint = c.node.gPoint + c.node.hPoint;
        return c;
    }

    Candidate GetRightUpNode(const ArenaNode& n) { return Neighbour(n, kRightUp); }
    Candidate GetLeftUpNode(const ArenaNode& n) { return Neighbour(n, kLeftUp); }
    Candidate GetLeftDownNode(const ArenaNode& n) { return Neighbour(n, kLeftDown); }
    Candidate GetRightDownNode(const ArenaNode& n) { return Neighbour(n, kRightDown); }
    Candidate GetUpNode(const ArenaNode& n) { return Neighbour(n, kUp); }
    Candidate GetLeftNode(const ArenaNode& n) { return Neighbour(n, kLeft); }
    Candidate GetDownNode(const ArenaNode& n) { return Neighbour(n, kDown); }
    Candidate GetRightNode(const ArenaNode& n) { return Neighbour(n, kRight); }

    void CheckAndInsertNewNodeToOpenList(const ArenaNode& expanded, const Candidate& c, int32_t cost) {
        if (!c.slot) return;
        Slot& slot = *c.slot;
        if (IsOpenListExistNode(slot)) {
            TilePathNode& open = GetOpenListNodeByNodePosition(slot);
            const int32_t g = expanded.node.gPoint + cost;
            if (g < open.gPoint) {
                // Relinked in place: it keeps its heuristic and its insertion order.
                open.lastNode = &expanded.node;
                open.gPoint = g;
                open.fPoint = g + open.hPoint;
                PushOpen(static_cast<uint32_t>(slot.node));
            }
            return;
        }
        if (slot.walkable > 0 && !IsFinishedListExistNode(slot)) {
            slot.node = static_cast<int32_t>(AddNode(c.node, c.cell));
            PushOpen(static_cast<uint32_t>(slot.node));
        }
    }

    void Expand(const ArenaNode& n) {
        Reserve(9);
        expandedH = TruncatePoint(GetHPoint(n.node.nodePosition, end));
        CheckAndInsertNewNodeToOpenList(n, GetRightUpNode(n), kRightUp.cost);
        CheckAndInsertNewNodeToOpenList(n, GetLeftUpNode(n), kLeftUp.cost);
        CheckAndInsertNewNodeToOpenList(n, GetLeftDownNode(n), kLeftDown.cost);
        CheckAndInsertNewNodeToOpenList(n, GetRightDownNode(n), kRightDown.cost);
        CheckAndInsertNewNodeToOpenList(n, GetUpNode(n), kUp.cost);
        CheckAndInsertNewNodeToOpenList(n, GetLeftNode(n), kLeft.cost);
        CheckAndInsertNewNodeToOpenList(n, GetDownNode(n), kDown.cost);
        CheckAndInsertNewNodeToOpenList(n, GetRightNode(n), kRight.cost);
    }
};

TilePathFinder& TilePathFinder::Instance() {
    static TilePathFinder instance;
    return instance;
}

TilePathFinder::TilePathFinder() : search_(std::make_unique<Search>()) {}
TilePathFinder::~TilePathFinder() = default;

template <class Goal>
bool TilePathFinder::RunSearch(MapVector2 start, MapVector2 end, const Goal& isGoal, TilePath& out) {
    Search& s = *search_;
    s.Begin(tileData_.get(), end);
    TilePathNode startNode;
    startNode.nodePosition = start;
    const CellId startCell = MakeCellId(0, 0);
    s.CellSlot(startCell).node = static_cast<int32_t>(s.AddNode(startNode, startCell));
    s.PushOpen(0);

    for (int64_t picked = s.GetOpenListNodeIndexHasMinFPoint(); picked >= 0;
         picked = s.GetOpenListNodeIndexHasMinFPoint()) {
        Search::ArenaNode& n = s.NodeAt(static_cast<uint32_t>(picked));
        s.CellSlot(n.cell).closed = true;
        if (isGoal(n.node.nodePosition)) {
            size_t count = 0;
            for (const TilePathNode* p = &n.node; p; p = p->lastNode) ++count;
            out.resize(count);
            for (const TilePathNode* p = &n.node; p; p = p->lastNode) out[--count] = p->nodePosition;
            return true;
        }
        s.Expand(n);
    }
    return false;
}

bool TilePathFinder::GetPath(WalkableTableRef walkableDic, MapVector2 startTilePosition, MapVector2 endTilePosition,
                             TilePath& out) {
    tileData_ = std::move(walkableDic);
    out.clear();
    if (!IsSearchable(startTilePosition) || !IsSearchable(endTilePosition)) {
        Debug::LogErrorFormat("GetPath: cannot search from ({0}, {1}) to ({2}, {3})", startTilePosition.x,
                              startTilePosition.y, endTilePosition.x, endTilePosition.y);
        return false;
    }
    if (!IsWalkable(endTilePosition)) {
        Debug::Log("EndTile is not walkable");
        return false;
    }
    return RunSearch(startTilePosition, endTilePosition, [endTilePosition](MapVector2 cell) { return cell == endTilePosition; },
                     out);
}

bool TilePathFinder::FindPathFromTileToFurniture(WalkableTableRef walkableDic, MapVector2 startTilePosition,
                                                 MapVector2 furniturePosition, MapVector2 furnitureSize, TilePath& out) {
    Debug::Log("FindPathFromTileToFurniture 11111111111");
    tileData_ = std::move(walkableDic);
    out.clear();
    if (!IsSearchable(startTilePosition) || !IsSearchable(furniturePosition) || !std::isfinite(furnitureSize.x) ||
        !std::isfinite(furnitureSize.y)) {
        Debug::LogErrorFormat("FindPathFromTileToFurniture: cannot search from ({0}, {1}) to furniture ({2}, {3}) of size ({4}, {5})",
                              startTilePosition.x, startTilePosition.y, furniturePosition.x, furniturePosition.y,
                              furnitureSize.x, furnitureSize.y);
        return false;
    }
    const bool found = RunSearch(
        startTilePosition, furniturePosition,
        [&](MapVector2 cell) { return IsTileInFurnitureRange(cell, furniturePosition, furnitureSize); }, out);
    if (found) Debug::LogFormat("endNode:({0:F1}, {1:F1})", out.back().x, out.back().y);
    return found;
}

std::optional<TilePath> TilePathFinder::GetPath(WalkableTableRef walkableDic, MapVector2 startTilePosition,
                                                MapVector2 endTilePosition) {
    TilePath path;
    if (!GetPath(std::move(walkableDic), startTilePosition, endTilePosition, path)) return std::nullopt;
    return path;
}

std::optional<TilePath> TilePathFinder::FindPathFromTileToFurniture(WalkableTableRef walkableDic,
                                                                    MapVector2 startTilePosition,
                                                                    MapVector2 furniturePosition,
                                                                    MapVector2 furnitureSize) {
    TilePath path;
    if (!FindPathFromTileToFurniture(std::move(walkableDic), startTilePosition, furniturePosition, furnitureSize, path))
        return std::nullopt;
    return path;
}

bool TilePathFinder::IsWalkable(MapVector2 tilePosition) const { return IsWalkableIn(tileData_.get(), tilePosition); }

bool TilePathFinder::IsWalkableIn(const WalkableTable* table, MapVector2 tilePosition) {
    if (!table) return false;
    const auto key = MapPosKeyOf(tilePosition);
    if (!key) return false;
    const auto it = table->find(*key);
    return it != table->end() && it->second != 0;
}

float TilePathFinder::GetHPoint(MapVector2 tilePosition, MapVector2 endTilePosition) {
    return 10.0f * std::fabs(tilePosition.x - endTilePosition.x) + 10.0f * std::fabs(tilePosition.y - endTilePosition.y);
}

bool TilePathFinder::IsTileInFurnitureRange(MapVector2 tilePosition, MapVector2 furniturePosition,
                                            MapVector2 furnitureSize) {
    const auto inRange = [](float v, float corner, float size) {
        if (!std::isfinite(v) || !std::isfinite(corner) || !std::isfinite(size)) return false;
        if (std::trunc(v) != v) return false;  // only whole cells
        return static_cast<double>(v) >= std::trunc(static_cast<double>(corner)) - 1.0 && v <= corner + size;
    };
    return inRange(tilePosition.x, furniturePosition.x, furnitureSize.x) &&
           inRange(tilePosition.y, furniturePosition.y, furnitureSize.y);
}

}  // namespace BX::Map
