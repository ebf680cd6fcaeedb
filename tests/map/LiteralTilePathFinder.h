/*
 * Runs a best-first search over the walkable cells and returns the cells from start to goal, or
 * nothing when the goal can't be reached. Both public calls set the table first and then hand Run
 * a goal test. Run repeatedly takes the open node with the lowest fPoint, finishes its cell and
 * offers its eight neighbours through Straight or Diagonal and CheckAndInsertNewNodeToOpenList.
 * The lists are members that Run empties at its start, so one object can serve many searches, one
 * at a time. Ties, neighbour order and the way hPoint is measured all decide which of several
 * paths comes out.
 */
#pragma once
// The tile search written the plain way: an open list and a finished list scanned
// linearly, nodes owned by the call. It is the reference the fast TilePathFinder is
// compared against (tests and benchmarks only).
#include <memory>
#include <optional>
#include <vector>

#include "map/TilePathFinder.h"

namespace BX::Map::Testing {

class LiteralTilePathFinder {
public:
    std::optional<TilePath> GetPath(const WalkableTable& table, MapVector2 start, MapVector2 end) {
        // IsWalkable reads this pointer throughout Run, so it must be set before anything else.
        // The table is borrowed and needs to live only until the call returns.
        table_ = &table;
        // Only the end is checked here. The start may stand on a blocked or absent cell, because a
        // cell's walkability is tested when it is entered.
        if (!TilePathFinder::IsWalkableIn(table_, end)) return std::nullopt;
        return Run(start, end, [end](MapVector2 c) { return c == end; });
    }

    std::optional<TilePath> FindPathFromTileToFurniture(const WalkableTable& table, MapVector2 start,
                                                        MapVector2 furniturePosition, MapVector2 furnitureSize) {
        // There is no walkability check on furniturePosition, as the goal is any cell in range of
        // the furniture and the footprint itself may be blocked. The position still serves as the
        // target of the heuristic.
        table_ = &table;
        return Run(start, furniturePosition, [&](MapVector2 c) {
            return TilePathFinder::IsTileInFurnitureRange(c, furniturePosition, furnitureSize);
        });
    }

private:
    bool IsWalkable(MapVector2 c) const { return TilePathFinder::IsWalkableIn(table_, c); }

    TilePathNode* NewNode(const TilePathNode& expanded, MapVector2 cell, int32_t cost, MapVector2 end) {
        owned_.push_back(std::make_unique<TilePathNode>());
        TilePathNode* n = owned_.back().get();
        n->nodePosition = cell;
        n->lastNode = &expanded;
        n->gPoint = expanded.gPoint + cost;
        // Measured from the expanded cell, not from the new one, so new neighbours of one node
        // share the same hPoint. Expanding (1, 0) towards (2, 2) gives each 10 * (1 + 2) = 30, and
        // from gPoint 0 a straight step gets fPoint 40 and a diagonal one 44. Using the new cell
        // instead would change the order of picks and so the paths.
        n->hPoint = static_cast<int32_t>(TilePathFinder::GetHPoint(expanded.nodePosition, end));
        n->fPoint = n->gPoint + n->hPoint;
        return n;
    }

    TilePathNode* Straight(const TilePathNode& n, float dx, float dy, MapVector2 end) {
        const MapVector2 c{n.nodePosition.x + dx, n.nodePosition.y + dy};
        return IsWalkable(c) ? NewNode(n, c, 10, end) : nullptr;
    }

    TilePathNode* Diagonal(const TilePathNode& n, float dx, float dy, MapVector2 end) {
        const MapVector2 p = n.nodePosition;
        const MapVector2 c{p.x + dx, p.y + dy};
        // Both cells beside the diagonal must be walkable too, so a path can't cut a corner. From
        // (1, 0) to (0, 1) that means (0, 0) and (1, 1).
        if (!IsWalkable(c) || !IsWalkable(MapVector2{p.x + dx, p.y}) || !IsWalkable(MapVector2{p.x, p.y + dy}))
            return nullptr;
        return NewNode(n, c, 14, end);
    }

    bool IsFinishedListExistNode(MapVector2 c) const {
        for (const MapVector2& f : finished_)
            if (f == c) return true;
        return false;
    }

    TilePathNode* GetOpenListNodeByNodePosition(MapVector2 c) const {
        for (TilePathNode* n : open_)
            if (n->nodePosition == c) return n;
        return nullptr;
    }

    size_t GetOpenListNodeIndexHasMinFPoint() const {
        size_t best = 0;
        // The strict comparison keeps the earliest inserted node on equal fPoint. The caller must
        // make sure the list isn't empty, since index 0 is returned then as well.
        for (size_t i = 1; i < open_.size(); ++i)
            if (open_[i]->fPoint < open_[best]->fPoint) best = i;
        return best;
    }

    void CheckAndInsertNewNodeToOpenList(const TilePathNode& expanded, TilePathNode* node, int32_t cost) {
        if (!node) return;
        if (TilePathNode* open = GetOpenListNodeByNodePosition(node->nodePosition)) {
            // A strictly cheaper way relinks the open node in place: 10 + 10 replaces a gPoint of
            // 24, but an equal cost changes nothing. The node keeps its old hPoint and its place
            // in the list, and the newly made node is dropped.
            if (expanded.gPoint + cost < open->gPoint) {
                open->lastNode = &expanded;
                open->gPoint = expanded.gPoint + cost;
                open->fPoint = open->gPoint + open->hPoint;
            }
            return;
        }
        // A finished cell is not opened again, even if a cheaper way to it turns up later.
        if (IsWalkable(node->nodePosition) && !IsFinishedListExistNode(node->nodePosition)) open_.push_back(node);
    }

    template <class Goal>
    std::optional<TilePath> Run(MapVector2 start, MapVector2 end, const Goal& isGoal) {
        owned_.clear();
        open_.clear();
        finished_.clear();
        owned_.push_back(std::make_unique<TilePathNode>());
        owned_.back()->nodePosition = start;
        open_.push_back(owned_.back().get());
        while (!open_.empty()) {
            const size_t i = GetOpenListNodeIndexHasMinFPoint();
            TilePathNode* n = open_[i];
            finished_.push_back(n->nodePosition);
            // Erasing keeps the others in insertion order, which the tie rule relies on; swapping
            // with the last element would change paths. Only the pointer goes: owned_ still holds
            // the node, so n and the lastNode links stay valid.
            open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
            // The goal is tested when a node is taken, not when it is inserted, so a goal cell
            // waiting in the open list can still be relinked to a cheaper parent.
            if (isGoal(n->nodePosition)) {
                TilePath path;
                for (const TilePathNode* p = n; p; p = p->lastNode) path.insert(path.begin(), p->nodePosition);
                return path;
            }
            // The order of these eight calls is part of the result, since it sets the insertion
            // order that breaks ties: +x, +y, -x, -y, then the diagonals.
            CheckAndInsertNewNodeToOpenList(*n, Straight(*n, 1, 0, end), 10);
            CheckAndInsertNewNodeToOpenList(*n, Straight(*n, 0, 1, end), 10);
            CheckAndInsertNewNodeToOpenList(*n, Straight(*n, -1, 0, end), 10);
            CheckAndInsertNewNodeToOpenList(*n, Straight(*n, 0, -1, end), 10);
            CheckAndInsertNewNodeToOpenList(*n, Diagonal(*n, 1, 1, end), 14);
            CheckAndInsertNewNodeToOpenList(*n, Diagonal(*n, -1, 1, end), 14);
            CheckAndInsertNewNodeToOpenList(*n, Diagonal(*n, -1, -1, end), 14);
            CheckAndInsertNewNodeToOpenList(*n, Diagonal(*n, 1, -1, end), 14);
        }
        return std::nullopt;
    }

    const WalkableTable* table_ = nullptr;
    // Holding nodes by pointer keeps their addresses fixed while the vector grows, which open_ and
    // lastNode depend on.
    std::vector<std::unique_ptr<TilePathNode>> owned_;
    std::vector<TilePathNode*> open_;
    std::vector<MapVector2> finished_;
};

}  // namespace BX::Map::Testing
