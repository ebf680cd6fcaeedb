#include "map/TilePathFinder.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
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
//
// Cells are named by their offset (dx, dy) from the start cell: the float cells the
// search visits are the start plus whole steps, so the offset names them exactly. The
// cells' state lives in square pages of kPageSide x kPageSide cells, found through a
// small hashed directory of page coordinates: neighbours of a cell are nearly always in
// its own page, so an expansion touches one or two pages whatever the region's shape.
// Cells and nodes are kept small: the walkable table's own reads are most of a search's
// memory traffic, and what the search keeps beside them should not push them out. For
// the same reason a large search, once it has asked the table about a few cells of a
// page's row one by one, asks about the rest of that row at once: reads of consecutive
// keys find their table entries close together, where reads in the order of the
// search's front scatter. The answers are the same either way.
struct TilePathFinder::Search {
    static constexpr int kPageBits = 5;
    static constexpr int32_t kPageSide = 1 << kPageBits;
    static constexpr int32_t kPageMask = kPageSide - 1;
    static constexpr int kLocalBits = 2 * kPageBits;

    // A cell's state: bits 0-1 its walkability (0 not asked yet), bit 2 closed (in the
    // finished list), the bits above its node's arena index + 1 (0: no node).
    using Cell = uint32_t;
    static constexpr Cell kBlocked = 1, kWalkable = 2, kWalkabilityBits = 3, kClosed = 4;
    static constexpr int kNodeShift = 3;
    static constexpr uint32_t kMaxNodes = (1u << (32 - kNodeShift)) - 1;
    static constexpr size_t kMaxPages = size_t{1} << (32 - kLocalBits);

    struct Page {
        int32_t px, py;  // page coordinates: cell offsets px * kPageSide .. + kPageSide - 1
        uint8_t rowAsks[kPageSide];  // single asks per row; kRowFilled once the row was filled
        Cell cells[kPageSide * kPageSide];
    };
    // A row is filled after this many single asks made once a search has reached
    // kFillNodes nodes (large); smaller ones, such as a shop room's, touch few cells.
    static constexpr uint8_t kFillAsks = 4;
    static constexpr uint8_t kRowFilled = UINT8_MAX;
    static constexpr size_t kFillNodes = 4096;
    struct DirectorySlot {
        uint64_t key;
        uint32_t generation;  // live when equal to the search's generation
        uint32_t page;
    };
    // A node of the search (the fields of TilePathNode, with the f value derived).
    struct Node {
        MapVector2 position;
        uint32_t parent;  // arena index of the node it was reached from; kNoParent for the start
        int32_t g;
        int32_t h;
        uint32_t cell;  // page index << kLocalBits | the cell's index in the page
        int32_t f() const { return g + h; }
    };
    static constexpr uint32_t kNoParent = UINT32_MAX;
    struct HeapEntry {
        int32_t f;
        uint32_t node;  // arena index, which is also the insertion order
    };

    const WalkableTable* table = nullptr;
    MapVector2 start;
    MapVector2 end;
    // The start is a whole cell: every cell of the search is then the start plus its
    // offset, exactly, as long as it stays within kMaxSearchCoordinate.
    bool wholeStart = false;

    std::vector<Page> pages;  // named by index: they move as the vector grows
    size_t pagesUsed = 0;
    std::vector<DirectorySlot> directory;
    uint32_t generation = 0;

    std::vector<Node> nodes;
    std::vector<HeapEntry> heap;
    bool large = false;
    bool tooLarge = false;

    void Begin(const WalkableTable* searched, MapVector2 startCell, MapVector2 endCell) {
        table = searched;
        start = startCell;
        end = endCell;
        wholeStart = std::trunc(start.x) == start.x && std::trunc(start.y) == start.y;
        nodes.clear();
        heap.clear();
        large = false;
        tooLarge = false;
        pagesUsed = 0;
        if (directory.empty()) directory.assign(64, DirectorySlot{0, 0, 0});
        if (++generation == 0) {
            for (DirectorySlot& d : directory) d.generation = 0;
            generation = 1;
        }
    }

    // ---- cells (the open and finished lists' membership, by cell) ----

    static uint64_t PageKey(int32_t px, int32_t py) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(px)) << 32) | static_cast<uint32_t>(py);
    }
    size_t HomeOf(uint64_t key) const {
        // Fibonacci hashing spreads neighbouring pages over the whole directory.
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (directory.size() - 1);
    }

    uint32_t NewPage(int32_t px, int32_t py) {
        if (pagesUsed == pages.size()) pages.emplace_back();
        Page& p = pages[pagesUsed];
        p.px = px;
        p.py = py;
        std::fill(std::begin(p.rowAsks), std::end(p.rowAsks), uint8_t{0});
        std::fill(std::begin(p.cells), std::end(p.cells), Cell{0});
        return static_cast<uint32_t>(pagesUsed++);
    }

    void GrowDirectory() {
        std::vector<DirectorySlot> old;
        old.swap(directory);
        directory.assign(old.size() * 2, DirectorySlot{0, 0, 0});
        for (const DirectorySlot& d : old) {
            if (d.generation != generation) continue;
            size_t i = HomeOf(d.key);
            while (directory[i].generation == generation) i = (i + 1) & (directory.size() - 1);
            directory[i] = d;
        }
    }

    uint32_t PageIndex(int32_t px, int32_t py) {
        const uint64_t key = PageKey(px, py);
        for (;;) {
            size_t i = HomeOf(key);
            while (directory[i].generation == generation) {
                if (directory[i].key == key) return directory[i].page;
                i = (i + 1) & (directory.size() - 1);
            }
            if (pagesUsed == kMaxPages) {
                tooLarge = true;  // the caller gives the search up before using the cell
                return 0;
            }
            if ((pagesUsed + 1) * 2 <= directory.size()) {
                directory[i] = DirectorySlot{key, generation, NewPage(px, py)};
                return directory[i].page;
            }
            GrowDirectory();
        }
    }

    // The reference (page index and index in the page) of the cell at an offset.
    uint32_t CellRef(int32_t dx, int32_t dy) {
        const uint32_t page = PageIndex(dx >> kPageBits, dy >> kPageBits);
        return (page << kLocalBits) | static_cast<uint32_t>(((dy & kPageMask) << kPageBits) | (dx & kPageMask));
    }
    Cell& CellOf(uint32_t ref) { return pages[ref >> kLocalBits].cells[ref & ((1u << kLocalBits) - 1)]; }

    // A neighbour's cell is its expanded node's cell plus the step, as a float sum.
    static MapVector2 StepFrom(const Node& n, const Step& step) {
        return MapVector2{n.position.x + static_cast<float>(step.dx), n.position.y + static_cast<float>(step.dy)};
    }

    bool Walkable(uint32_t ref, MapVector2 position) {
        Cell& cell = CellOf(ref);
        if ((cell & kWalkabilityBits) == 0) {
            if (!large || !AskedInLargeSearch(ref))
                cell |= IsWalkableIn(table, position) ? kWalkable : kBlocked;
        }
        return (cell & kWalkabilityBits) == kWalkable;
    }

    // Counts a single ask in a row of a large search; true once the cell's row is filled.
    [[gnu::noinline]] bool AskedInLargeSearch(uint32_t ref) {
        Page& page = pages[ref >> kLocalBits];
        const int32_t ly = static_cast<int32_t>(ref & ((1u << kLocalBits) - 1)) >> kPageBits;
        uint8_t& asks = page.rowAsks[ly];
        return asks != kRowFilled && ++asks >= kFillAsks && FillRow(page, ly);
    }

    // Asks the table about every cell of the row not asked yet; false (nothing done)
    // where the positions the search forms step by step might differ from the start
    // plus the offset: a fractional start, or a search that may have gone far enough
    // (one cell per node at most) to leave the range of exact float steps.
    bool FillRow(Page& page, int32_t ly) {
        const double reach = static_cast<double>(nodes.size()) + 2.0 * kPageSide +
                             std::max(std::fabs(static_cast<double>(start.x)), std::fabs(static_cast<double>(start.y)));
        if (!wholeStart || reach >= static_cast<double>(kMaxSearchCoordinate)) return false;
        page.rowAsks[ly] = kRowFilled;
        const float x0 = start.x + static_cast<float>(page.px * kPageSide);
        const float y = start.y + static_cast<float>(page.py * kPageSide + ly);
        Cell* row = &page.cells[ly << kPageBits];
        for (int32_t lx = 0; lx < kPageSide; ++lx)
            if ((row[lx] & kWalkabilityBits) == 0)
                row[lx] |= IsWalkableIn(table, MapVector2{x0 + static_cast<float>(lx), y}) ? kWalkable : kBlocked;
        return true;
    }

    // ---- nodes ----

    // False (and the search given up) once node or cell references would overflow.
    bool AddNode(const Node& node, uint32_t& index) {
        if (nodes.size() >= kMaxNodes) {
            tooLarge = true;
            return false;
        }
        index = static_cast<uint32_t>(nodes.size());
        nodes.push_back(node);
        large = nodes.size() >= kFillNodes;
        Cell& cell = CellOf(node.cell);
        cell = (cell & (kWalkabilityBits | kClosed)) | ((index + 1) << kNodeShift);
        return true;
    }

    // ---- the open list ----

    struct Later {
        bool operator()(const HeapEntry& a, const HeapEntry& b) const {
            return a.f != b.f ? a.f > b.f : a.node > b.node;
        }
    };

    void PushOpen(uint32_t index) {
        heap.push_back(HeapEntry{nodes[index].f(), index});
        std::push_heap(heap.begin(), heap.end(), Later{});
    }

    // The open node with the least f, the earliest inserted among equals; removed from
    // the open list. Entries left behind by a relink (a higher f) are skipped. -1 when
    // the open list is empty.
    int64_t GetOpenListNodeIndexHasMinFPoint() {
        while (!heap.empty()) {
            const HeapEntry top = heap.front();
            std::pop_heap(heap.begin(), heap.end(), Later{});
            heap.pop_back();
            const Node& n = nodes[top.node];
            if ((CellOf(n.cell) & kClosed) || n.f() != top.f) continue;
            return top.node;
        }
        return -1;
    }

    static bool IsOpenListExistNode(Cell cell) { return (cell >> kNodeShift) != 0 && !(cell & kClosed); }
    static uint32_t GetOpenListNodeByNodePosition(Cell cell) { return (cell >> kNodeShift) - 1; }
    static bool IsFinishedListExistNode(Cell cell) { return (cell & kClosed) != 0; }

    // ---- neighbour generators ----

    // Per expansion: the heuristic all neighbours share (measured from the expanded
    // node's cell), the eight neighbour cells in generator order, and the walkability of
    // the four straight ones, which the diagonals read for their side cells.
    int32_t expandedH = 0;
    uint32_t around[8] = {};
    bool straightWalkable[4] = {};

    // The neighbour's cell reference when the generator yields a node there; none otherwise.
    std::optional<uint32_t> Neighbour(const Node& n, int index, const Step& step) {
        if (step.side1 < 0) {
            const bool walkable = Walkable(around[index], StepFrom(n, step));
            straightWalkable[index] = walkable;
            if (!walkable) return std::nullopt;
            return around[index];
        }
        if (!straightWalkable[step.side1] || !straightWalkable[step.side2]) return std::nullopt;  // no corner cutting
        if (!Walkable(around[index], StepFrom(n, step))) return std::nullopt;
        return around[index];
    }

    std::optional<uint32_t> GetRightUpNode(const Node& n) { return Neighbour(n, 0, kRightUp); }
    std::optional<uint32_t> GetLeftUpNode(const Node& n) { return Neighbour(n, 1, kLeftUp); }
    std::optional<uint32_t> GetLeftDownNode(const Node& n) { return Neighbour(n, 2, kLeftDown); }
    std::optional<uint32_t> GetRightDownNode(const Node& n) { return Neighbour(n, 3, kRightDown); }
    std::optional<uint32_t> GetUpNode(const Node& n) { return Neighbour(n, 4, kUp); }
    std::optional<uint32_t> GetLeftNode(const Node& n) { return Neighbour(n, 5, kLeft); }
    std::optional<uint32_t> GetDownNode(const Node& n) { return Neighbour(n, 6, kDown); }
    std::optional<uint32_t> GetRightNode(const Node& n) { return Neighbour(n, 7, kRight); }

    // The new node is made only here, once it is known to enter the open list. False
    // when the search has grown too large to go on.
    bool CheckAndInsertNewNodeToOpenList(uint32_t expanded, std::optional<uint32_t> cellRef, const Step& step) {
        if (!cellRef) return true;
        const Cell cell = CellOf(*cellRef);
        const int32_t g = nodes[expanded].g + step.cost;
        if (IsOpenListExistNode(cell)) {
            const uint32_t openIndex = GetOpenListNodeByNodePosition(cell);
            Node& open = nodes[openIndex];
            if (g < open.g) {
                // Relinked in place: it keeps its heuristic and its insertion order.
                open.parent = expanded;
                open.g = g;
                PushOpen(openIndex);
            }
            return true;
        }
        if (IsFinishedListExistNode(cell)) return true;
        uint32_t index = 0;
        if (!AddNode(Node{StepFrom(nodes[expanded], step), expanded, g, expandedH, *cellRef}, index)) return false;
        PushOpen(index);
        return true;
    }

    void FindNeighbourCells(const Node& n) {
        static constexpr const Step* kSteps[8] = {&kRightUp, &kLeftUp, &kLeftDown, &kRightDown,
                                                  &kUp,      &kLeft,   &kDown,     &kRight};
        const uint32_t local = n.cell & ((1u << kLocalBits) - 1);
        const int32_t lx = static_cast<int32_t>(local) & kPageMask;
        const int32_t ly = static_cast<int32_t>(local) >> kPageBits;
        if (lx > 0 && lx < kPageMask && ly > 0 && ly < kPageMask) {
            // All eight in the node's own page.
            for (int i = 0; i < 8; ++i)
                around[i] = static_cast<uint32_t>(static_cast<int32_t>(n.cell) + kSteps[i]->dy * kPageSide + kSteps[i]->dx);
            return;
        }
        // Read before any new page moves the pages.
        const int32_t dx = pages[n.cell >> kLocalBits].px * kPageSide + lx;
        const int32_t dy = pages[n.cell >> kLocalBits].py * kPageSide + ly;
        for (int i = 0; i < 8; ++i) around[i] = CellRef(dx + kSteps[i]->dx, dy + kSteps[i]->dy);
    }

    // False when the search has grown too large to go on.
    bool Expand(uint32_t index) {
        const Node& n = nodes[index];
        expandedH = TruncatePoint(GetHPoint(n.position, end));
        FindNeighbourCells(n);
        if (tooLarge) return false;
        // All eight generators run before the first insert: they only read the table, and
        // back-to-back table reads overlap their memory waits. The inserts keep the
        // generators' order. (The inserts may move the arena: n is not used after this.)
        const std::optional<uint32_t> yielded[8] = {GetRightUpNode(n), GetLeftUpNode(n), GetLeftDownNode(n),
                                                    GetRightDownNode(n), GetUpNode(n), GetLeftNode(n),
                                                    GetDownNode(n), GetRightNode(n)};
        return CheckAndInsertNewNodeToOpenList(index, yielded[0], kRightUp) &&
               CheckAndInsertNewNodeToOpenList(index, yielded[1], kLeftUp) &&
               CheckAndInsertNewNodeToOpenList(index, yielded[2], kLeftDown) &&
               CheckAndInsertNewNodeToOpenList(index, yielded[3], kRightDown) &&
               CheckAndInsertNewNodeToOpenList(index, yielded[4], kUp) &&
               CheckAndInsertNewNodeToOpenList(index, yielded[5], kLeft) &&
               CheckAndInsertNewNodeToOpenList(index, yielded[6], kDown) &&
               CheckAndInsertNewNodeToOpenList(index, yielded[7], kRight);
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
    s.Begin(tileData_.get(), start, end);
    uint32_t first = 0;
    s.AddNode(Search::Node{start, Search::kNoParent, 0, 0, s.CellRef(0, 0)}, first);
    s.PushOpen(first);

    for (int64_t picked = s.GetOpenListNodeIndexHasMinFPoint(); picked >= 0;
         picked = s.GetOpenListNodeIndexHasMinFPoint()) {
        const uint32_t index = static_cast<uint32_t>(picked);
        s.CellOf(s.nodes[index].cell) |= Search::kClosed;
        if (isGoal(s.nodes[index].position)) {
            size_t count = 0;
            for (uint32_t i = index; i != Search::kNoParent; i = s.nodes[i].parent) ++count;
            out.resize(count);
            for (uint32_t i = index; i != Search::kNoParent; i = s.nodes[i].parent) out[--count] = s.nodes[i].position;
            return true;
        }
        if (!s.Expand(index)) break;
    }
    if (s.tooLarge)
        Debug::LogErrorFormat("The search from ({0}, {1}) gave up after {2} nodes", start.x, start.y, s.nodes.size());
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
