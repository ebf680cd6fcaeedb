// The tile search on shop-scale grids: the path finder against the plain list-based
// search it must agree with, on the same queries.
#include <benchmark/benchmark.h>

#include <random>

#include "map/TilePathFinder.h"
#include "platform/engine/Log.h"
#include "tests/map/LiteralTilePathFinder.h"

namespace BX::Map {
namespace {

// Compares the speed of two tile searches on seeded random grids, and times the furniture search
// on the same kind of scene. MakeScene builds a table with its queries, and SceneFor keeps each
// scene for the life of the process, so benchmarks with equal arguments share one. The scene's
// table is held by shared pointer: TilePathFinder takes the pointer, while the literal search
// takes the table itself. The literal benchmark checks that both give equal results before it
// starts timing.
struct Query {
    MapVector2 start;
    MapVector2 end;
};

struct Scene {
    std::shared_ptr<WalkableTable> table;
    std::vector<Query> queries;
};

// An absent key and a stored 0 both count as blocked, so cells outside the grid need no entry.
bool Walkable(const WalkableTable& t, int x, int y) {
    const auto it = t.find(MapPosKey(x, y));
    return it != t.end() && it->second != 0;
}

// A size x size grid with `percent` % blockers (half absent keys, half value 0) and
// eight queries: reachable ones go from a random cell to the farthest cell of its
// region; unreachable ones end on a walkable cell walled in by its eight neighbours,
// so the search floods the start's whole region.
Scene MakeScene(int size, int percent, bool reachable) {
    // Each argument set gets its own repeatable sequence: size 64 with 20 % blockers and reachable
    // goals seeds with 64000 + 200 + 1 = 64201.
    std::mt19937 rng(static_cast<uint32_t>(size * 1000 + percent * 10 + reachable));
    Scene s;
    s.table = std::make_shared<WalkableTable>();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool blocked = static_cast<int>(rng() % 100) < percent;
            // A second number is drawn only for blocked cells, to choose between leaving the key
            // out and storing 0, so the searches meet both forms of blocker.
            if (!blocked) (*s.table)[MapPosKey(x, y)] = 1;
            else if (rng() & 1u) (*s.table)[MapPosKey(x, y)] = 0;
        }
    while (s.queries.size() < 8) {
        const int sx = static_cast<int>(rng() % size), sy = static_cast<int>(rng() % size);
        if (!Walkable(*s.table, sx, sy)) continue;
        // Region of the start by straight steps, which the search can always take.
        std::vector<int> dist(static_cast<size_t>(size * size), -1);
        // Serves as a breadth-first queue that is never popped: the index below moves through it
        // while new cells are appended. At the end its size is the number of cells in the region.
        std::vector<int> queue{sy * size + sx};
        dist[static_cast<size_t>(sy * size + sx)] = 0;
        int far = queue[0];
        for (size_t i = 0; i < queue.size(); ++i) {
            const int c = queue[i], x = c % size, y = c / size;
            // The strict comparison keeps the first cell found at the greatest distance, so ties
            // always resolve the same way.
            if (dist[static_cast<size_t>(c)] > dist[static_cast<size_t>(far)]) far = c;
            const int steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
            for (auto& st : steps) {
                const int nx = x + st[0], ny = y + st[1];
                if (nx < 0 || ny < 0 || nx >= size || ny >= size || !Walkable(*s.table, nx, ny)) continue;
                // A distance of 0 or more marks a cell as already queued. Without this test cells
                // would be queued again and the loop would not end.
                if (dist[static_cast<size_t>(ny * size + nx)] >= 0) continue;
                dist[static_cast<size_t>(ny * size + nx)] = dist[static_cast<size_t>(c)] + 1;
                queue.push_back(ny * size + nx);
            }
        }
        // Requires a region of at least a quarter of the grid, 256 cells for size 32, so that the
        // searches have real work to do.
        if (queue.size() < static_cast<size_t>(size * size / 4)) continue;  // a start in a pocket
        Query q{MapVector2(static_cast<float>(sx), static_cast<float>(sy)), {}};
        if (reachable) {
            q.end = MapVector2(static_cast<float>(far % size), static_cast<float>(far / size));
        } else {
            const int ex = static_cast<int>(rng() % size), ey = static_cast<int>(rng() % size);
            // A goal on the start itself would not be unreachable.
            if (ex == sx && ey == sy) continue;
            // Writes zeros over the 3 x 3 block, and the next statement reopens its centre. At the
            // grid's border this adds blocked keys just outside it, such as x = -1. The walls stay
            // in the shared table, so later queries are drawn on the changed grid.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) (*s.table)[MapPosKey(ex + dx, ey + dy)] = 0;
            (*s.table)[MapPosKey(ex, ey)] = 1;
            // The new walls may have covered the start. The query is then dropped and another one
            // drawn, though the walls remain.
            if (!Walkable(*s.table, sx, sy)) continue;
            q.end = MapVector2(static_cast<float>(ex), static_cast<float>(ey));
        }
        s.queries.push_back(q);
    }
    return s;
}

const Scene& SceneFor(int size, int percent, bool reachable) {
    // A std::map leaves its elements in place when others are inserted, so references handed out
    // earlier stay valid as more scenes are added.
    static std::map<std::tuple<int, int, bool>, Scene> scenes;
    auto key = std::make_tuple(size, percent, reachable);
    auto it = scenes.find(key);
    // Building happens only on the first request for a key, before the caller's timed loop begins.
    if (it == scenes.end()) it = scenes.emplace(key, MakeScene(size, percent, reachable)).first;
    return it->second;
}

void BM_TilePathFinder(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    const Scene& s = SceneFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
    TilePathFinder finder;
    // Declared outside the loop so that one path object is passed to every query.
    TilePath path;
    size_t cells = 0, found = 0;
    for (auto _ : state) {
        for (const Query& q : s.queries) {
            if (finder.GetPath(s.table, q.start, q.end, path)) {
                cells += path.size();
                ++found;
            }
            benchmark::DoNotOptimize(path.data());
        }
    }
    state.counters["queries"] = benchmark::Counter(static_cast<double>(state.iterations() * s.queries.size()),
                                                   benchmark::Counter::kIsRate);
    // The average number of paths found per pass, between 0 and the scene's 8 queries.
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["cells"] = static_cast<double>(cells) / static_cast<double>(state.iterations());
}

void BM_LiteralListSearch(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    const Scene& s = SceneFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2) != 0);
    Testing::LiteralTilePathFinder literal;
    TilePathFinder finder;
    // The two must agree before their speeds are compared.
    for (const Query& q : s.queries)
        if (literal.GetPath(*s.table, q.start, q.end) != finder.GetPath(s.table, q.start, q.end)) {
            // Results are equal when both are empty or both hold the same path. One difference
            // ends the run with an error, so no time is reported for searches that do different
            // work.
            state.SkipWithError("searches disagree");
            return;
        }
    size_t found = 0;
    for (auto _ : state) {
        for (const Query& q : s.queries) {
            auto path = literal.GetPath(*s.table, q.start, q.end);
            found += path.has_value();
            benchmark::DoNotOptimize(path);
        }
    }
    state.counters["queries"] = benchmark::Counter(static_cast<double>(state.iterations() * s.queries.size()),
                                                   benchmark::Counter::kIsRate);
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void ShopGrids(benchmark::internal::Benchmark* b) {
    b->ArgNames({"size", "obstacle%", "reachable"});
    // Three sizes, three blocker rates and two goal kinds make 18 runs per benchmark. The order in
    // Args must match both the names above and the state.range indices 0, 1 and 2.
    for (int size : {32, 64, 128})
        for (int percent : {10, 20, 30})
            for (int reachable : {1, 0}) b->Args({size, percent, reachable});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_TilePathFinder)->Apply(ShopGrids);
BENCHMARK(BM_LiteralListSearch)->Apply(ShopGrids);

void BM_FurnitureSearch(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    // Only the size varies here; with 20 % blockers and reachable goals, the scene is the same one
    // the path benchmarks use for those arguments.
    const Scene& s = SceneFor(static_cast<int>(state.range(0)), 20, true);
    TilePathFinder finder;
    TilePath path;
    for (auto _ : state) {
        for (const Query& q : s.queries) {
            // Passes the query's end as the furniture position with a size of 2 x 2. The result is
            // not counted, so this benchmark reports time alone.
            finder.FindPathFromTileToFurniture(s.table, q.start, q.end, MapVector2(2, 2), path);
            benchmark::DoNotOptimize(path.data());
        }
    }
}
BENCHMARK(BM_FurnitureSearch)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace BX::Map
