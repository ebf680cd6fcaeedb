#pragma once
// The textbook grid search the tile path finder is measured against: A* over a
// width x height box of cells with eight neighbours (10 straight, 14 diagonal, no corner
// cutting), the octile heuristic, a binary-heap open set (std::push_heap / pop_heap) with lazy deletion, and flat
// per-cell arrays for costs, parents and the closed set (stamped per search, so nothing
// is cleared or allocated once they have grown). Walkability is read from the same
// walkable table the path finder searches, at every test, as a textbook search reads its
// grid. Benchmarks only.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <cstdlib>
#include <vector>

#include "map/MapPosKey.h"
#include "map/WalkableTable.h"

namespace BX::Map::Bench {

class OctileAStar {
public:
    // Cells (x, y) with 0 <= x < width and 0 <= y < height; path from start to goal,
    // both included; false when the goal cannot be reached.
    bool FindPath(const WalkableTable& table, int width, int height, int sx, int sy, int gx, int gy, TilePath& path) {
        path.clear();
        table_ = &table;
        width_ = width;
        height_ = height;
        const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
        if (g_.size() < cells) {
            g_.resize(cells);
            parent_.resize(cells);
            seen_.assign(cells, 0);
            closed_.assign(cells, 0);
        }
        if (++stamp_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0);
            std::fill(closed_.begin(), closed_.end(), 0);
            stamp_ = 1;
        }
        if (!Passable(gx, gy)) return false;
        heap_.clear();
        const int start = sy * width + sx, goal = gy * width + gx;
        Reach(start, 0, -1);
        Push({Heuristic(sx, sy, gx, gy), start});
        bool found = false;
        while (!heap_.empty()) {
            std::pop_heap(heap_.begin(), heap_.end(), std::greater<Item>{});
            const int cur = heap_.back().second;
            heap_.pop_back();
            if (closed_[static_cast<size_t>(cur)] == stamp_) continue;
            closed_[static_cast<size_t>(cur)] = stamp_;
            if (cur == goal) {
                found = true;
                break;
            }
            const int x = cur % width, y = cur / width;
            const int g = g_[static_cast<size_t>(cur)];
            for (const Step& s : kSteps) {
                const int nx = x + s.dx, ny = y + s.dy;
                if (!Passable(nx, ny)) continue;
                if (s.cost == 14 && (!Passable(x + s.dx, y) || !Passable(x, y + s.dy))) continue;
                const int next = ny * width + nx;
                const int ng = g + s.cost;
                if (closed_[static_cast<size_t>(next)] == stamp_) continue;
                if (seen_[static_cast<size_t>(next)] == stamp_ && g_[static_cast<size_t>(next)] <= ng) continue;
                Reach(next, ng, cur);
                Push({ng + Heuristic(nx, ny, gx, gy), next});
            }
        }
        if (found) {
            for (int c = goal; c >= 0; c = parent_[static_cast<size_t>(c)])
                path.emplace_back(static_cast<float>(c % width), static_cast<float>(c / width));
            std::reverse(path.begin(), path.end());
        }
        return found;
    }

private:
    using Item = std::pair<int, int>;  // f, cell index
    struct Step {
        int dx, dy, cost;
    };
    static constexpr Step kSteps[8] = {{1, 0, 10},  {0, 1, 10},  {-1, 0, 10}, {0, -1, 10},
                                       {1, 1, 14},  {-1, 1, 14}, {-1, -1, 14}, {1, -1, 14}};

    static int Heuristic(int x, int y, int gx, int gy) {
        const int dx = std::abs(x - gx), dy = std::abs(y - gy);
        return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
    }
    bool Passable(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
        const auto it = table_->find(MapPosKey(x, y));
        return it != table_->end() && it->second != 0;
    }
    void Reach(int cell, int g, int parent) {
        g_[static_cast<size_t>(cell)] = g;
        parent_[static_cast<size_t>(cell)] = parent;
        seen_[static_cast<size_t>(cell)] = stamp_;
    }
    void Push(Item item) {
        heap_.push_back(item);
        std::push_heap(heap_.begin(), heap_.end(), std::greater<Item>{});
    }

    const WalkableTable* table_ = nullptr;
    int width_ = 0, height_ = 0;
    std::vector<int> g_, parent_;
    std::vector<uint32_t> seen_, closed_;
    uint32_t stamp_ = 0;
    std::vector<Item> heap_;
};

}  // namespace BX::Map::Bench
