// The tile path finder on 512 x 512 maps against a textbook binary-heap octile A* over
// the same walkable table (bench/OctileAStar.h). Both searches run the same queries in
// alternating blocks of one run; "ratio" is the path finder's time over the textbook
// search's (goal: at most 1.5 on random, rooms, maze and the open flood). Every path of
// the path finder is checked (contiguous, passable, no corner cut) and both searches must
// agree on which goals are reachable.
//
// Maps: random (25 % walls), rooms (31 x 31 rooms, one door per wall), maze (corridors
// one cell wide) with 16 reachable queries each; open floor flooded from 4 starts to a
// walled-in goal (also random-25, a 1000 x 1000 open floor and a 16384 x 8 strip, as
// floods: a region far wider than tall once cost the path finder seconds); and open floor
// with 16 reachable queries, where the path finder's kept rules (the heuristic of the
// expanded node shared by all its neighbours, ties to the earliest inserted) make it
// expand a wide fan of nodes that the textbook search never touches, so its ratio there
// measures those rules rather than the search's cost per node.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/GridBenchmarkMap.h"
#include "bench/OctileAStar.h"
#include "map/TilePathFinder.h"
#include "platform/engine/Log.h"

namespace BX::Map::Bench {
namespace {

struct Query {
    int sx, sy, gx, gy;
};

struct Case {
    const char* name;
    GridMap map;
    WalkableTableRef table;
    std::vector<Query> queries;
};

// Random start and goal pairs in one connected region (the goal reachable from the start).
std::vector<Query> ReachableQueries(const GridMap& m, int count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<Query> out;
    const uint32_t size = static_cast<uint32_t>(m.width);
    while (static_cast<int>(out.size()) < count) {
        const int sx = static_cast<int>(rng() % size), sy = static_cast<int>(rng() % size);
        if (!m.Passable(sx, sy)) continue;
        const std::vector<double> dist = OctileDistances(m, sx, sy);
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const int gx = static_cast<int>(rng() % size), gy = static_cast<int>(rng() % size);
            if (dist[static_cast<size_t>(gy) * size + gx] > size / 4) {
                out.push_back({sx, sy, gx, gy});
                break;
            }
        }
    }
    return out;
}

// Walls in the eight cells round the map's centre, then queries from random cells to the
// walled-in centre: each search floods the start's whole region.
std::vector<Query> FloodQueries(GridMap& m, int count, uint32_t seed) {
    const int cx = m.width / 2, cy = m.height / 2;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            m.rows[static_cast<size_t>(cy + dy)][static_cast<size_t>(cx + dx)] = (dx || dy) ? '@' : '.';
    std::mt19937 rng(seed);
    std::vector<Query> out;
    while (static_cast<int>(out.size()) < count) {
        const int sx = static_cast<int>(rng() % static_cast<uint32_t>(m.width));
        const int sy = static_cast<int>(rng() % static_cast<uint32_t>(m.height));
        if (m.Passable(sx, sy) && (std::abs(sx - cx) > 1 || std::abs(sy - cy) > 1)) out.push_back({sx, sy, cx, cy});
    }
    return out;
}

std::vector<Case>& Cases() {
    static std::vector<Case> cases = [] {
        std::vector<Case> all;
        auto add = [&](const char* name, GridMap m, bool flood) {
            Case c{name, std::move(m), nullptr, {}};
            c.queries = flood ? FloodQueries(c.map, 4, 11) : ReachableQueries(c.map, 16, 7);
            c.table = c.map.ToWalkableTable();
            all.push_back(std::move(c));
        };
        add("random25", RandomMap(512, 25, 1), false);
        add("rooms", RoomsMap(512, 31, 2), false);
        add("maze", MazeMap(512, 1, 3), false);
        add("open-flood", OpenMap(512), true);
        add("random25-flood", RandomMap(512, 25, 4), true);
        add("open1000-flood", OpenMap(1000), true);
        add("strip16384x8-flood", FilledMap(16384, 8, '.'), true);  // a long strip of floor
        add("open-reachable", OpenMap(512), false);
        return all;
    }();
    return cases;
}

MapVector2 Cell(int x, int y) { return MapVector2(static_cast<float>(x), static_cast<float>(y)); }

bool RunOurs(TilePathFinder& finder, const Case& c, TilePath& path) {
    bool any = false;
    for (const Query& q : c.queries) {
        any |= finder.GetPath(c.table, Cell(q.sx, q.sy), Cell(q.gx, q.gy), path);
        benchmark::DoNotOptimize(path.data());
    }
    return any;
}

bool RunTextbook(OctileAStar& astar, const Case& c, TilePath& path) {
    bool any = false;
    for (const Query& q : c.queries) {
        any |= astar.FindPath(*c.table, c.map.width, c.map.height, q.sx, q.sy, q.gx, q.gy, path);
        benchmark::DoNotOptimize(path.data());
    }
    return any;
}

// Both searches agree on reachability and every path of ours is a valid walk.
bool Check(const Case& c, TilePathFinder& finder, OctileAStar& astar) {
    TilePath ours, theirs;
    for (const Query& q : c.queries) {
        const bool a = finder.GetPath(c.table, Cell(q.sx, q.sy), Cell(q.gx, q.gy), ours);
        const bool b = astar.FindPath(*c.table, c.map.width, c.map.height, q.sx, q.sy, q.gx, q.gy, theirs);
        if (a != b) return false;
        if (a && (!ValidatedLength(c.map, ours, q.sx, q.sy, q.gx, q.gy) ||
                  !ValidatedLength(c.map, theirs, q.sx, q.sy, q.gx, q.gy)))
            return false;
    }
    return true;
}

void BM_PathFinderVsTextbookAStar(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    const Case& c = Cases()[static_cast<size_t>(state.range(0))];
    state.SetLabel(c.name);
    TilePathFinder finder;
    OctileAStar astar;
    if (!Check(c, finder, astar)) {
        state.SkipWithError("the searches disagree or a path is not a valid walk");
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, textbook{};
    TilePath path;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        RunTextbook(astar, c, path);
        const auto t1 = Clock::now();
        RunOurs(finder, c, path);
        const auto t2 = Clock::now();
        textbook += t1 - t0;
        ours += t2 - t1;
    }
    const double queries = static_cast<double>(state.iterations()) * static_cast<double>(c.queries.size());
    state.counters["ours_ms"] = std::chrono::duration<double, std::milli>(ours).count() / queries;
    state.counters["astar_ms"] = std::chrono::duration<double, std::milli>(textbook).count() / queries;
    state.counters["ratio"] = std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(textbook).count();
}

void AllCases(benchmark::internal::Benchmark* b) {
    for (size_t i = 0; i < Cases().size(); ++i) b->Arg(static_cast<int64_t>(i));
    b->ArgName("map")->Unit(benchmark::kMillisecond)->MinTime(2.0);
}
BENCHMARK(BM_PathFinderVsTextbookAStar)->Apply(AllCases);

}  // namespace
}  // namespace BX::Map::Bench
