// Routes across a shop of 4 to 8 walkable areas: rooms of 12 x 12 cells in two rows,
// doors both ways between neighbouring rooms, a tenth of each room's cells blocked. And
// the route enumeration on square grids of 2 x 2 to 8 x 8 areas, corner to corner, with
// the memory its result holds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <random>

#include "map/WalkableTileDataManager.h"
#include "platform/engine/Log.h"

namespace BX::Map {
namespace {

// Measures route requests between walkable areas on maps built in memory. Each benchmark creates
// its own TilePathFinder and a manager constructed on it, fills the manager through BuildShop or
// BuildAreaGrid outside the timed loop, then times manager calls. Both builders keep one order:
// JumpMap, the area tables, clearing the transport points, then doors added in pairs, one per
// direction. BuildShop ends by refreshing the door paths; after BuildAreaGrid that is left to the
// caller.
constexpr int kRoom = 12;

struct Shop {
    int areas = 0;
    int cols = 0;
    std::vector<std::pair<MapVector2, MapVector2>> routeQueries;
    std::vector<std::pair<MapVector2, MapVector2>> furnitureQueries;  // start, furniture corner
};

// Integer division turns a cell into its room's column and row, and ids run row by row from 1.
// With 3 columns, cell (25, 13) lies in column 2 of row 1, so its id is 1 * 3 + 2 + 1 = 6.
int RoomOf(int x, int y, int cols) { return (y / kRoom) * cols + (x / kRoom) + 1; }

// The generator is seeded with the area count and draws the blocked cells first, then the queries.
// An extra draw anywhere in here therefore changes everything drawn after it. At least two areas
// are needed, or the query loop below would never find two different ones.
Shop BuildShop(WalkableTileDataManager& m, int areaCount) {
    Shop shop;
    shop.areas = areaCount;
    // Rounds up so that two rows hold every area: 5 areas give 3 columns, and the second row then
    // has one slot with no room, which the id checks below skip.
    shop.cols = (areaCount + 1) / 2;
    std::mt19937 rng(static_cast<uint32_t>(areaCount));
    ScriptTable tables;
    std::vector<ScriptTable> rooms(static_cast<size_t>(areaCount));
    const int width = shop.cols * kRoom, height = 2 * kRoom;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int area = RoomOf(x, y, shop.cols);
            if (area > areaCount) continue;
            // Border cells are never blocked, so the doors, which all sit on borders, are on open
            // cells and each room keeps a walkable ring. Blocking applies to the inner 10 x 10
            // cells, about 10 per room.
            const bool edge = x % kRoom == 0 || x % kRoom == kRoom - 1 || y % kRoom == 0 || y % kRoom == kRoom - 1;
            const bool blocked = !edge && rng() % 10 == 0;
            // A blocked cell is stored with value 0 instead of being left out, so a room's table
            // has a key for each of its 144 cells.
            rooms[static_cast<size_t>(area - 1)].Add(MapPosKey(x, y), blocked ? 0 : 1);
        }
    for (int a = 0; a < areaCount; ++a) tables.Add(a + 1, rooms[static_cast<size_t>(a)]);
    m.JumpMap(areaCount);
    m.SetWalkableAreaDicValueByAreaID(tables);
    m.CleatWalkableAreaTransportPointList();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < shop.cols; ++c) {
            const int a = r * shop.cols + c + 1;
            if (a > areaCount) continue;
            const int right = a + 1, up = a + shop.cols;
            if (c + 1 < shop.cols && right <= areaCount) {
                // The two directions use the two cells that touch across the shared border.
                // Between rooms 1 and 2 the door out is at (11, 6) and the door back at (12, 6).
                const int x = c * kRoom + kRoom - 1, y = r * kRoom + kRoom / 2;
                m.SetWalkableAreaTransportPointList(a, right, x, y);
                m.SetWalkableAreaTransportPointList(right, a, x + 1, y);
            }
            // Only the first row looks for a room above, since there are just two rows. With 3
            // columns, rooms 1 and 4 are joined at (6, 11) and (6, 12).
            if (r == 0 && up <= areaCount) {
                const int x = c * kRoom + kRoom / 2, y = kRoom - 1;
                m.SetWalkableAreaTransportPointList(a, up, x, y);
                m.SetWalkableAreaTransportPointList(up, a, x, y + 1);
            }
        }
    // Comes after the areas and doors are set, because it works on what the manager holds at that
    // moment.
    m.RefreshMapWalkableConnnection();
    // Picks an inner cell, at offset 1 to 10 from the room's corner on both axes. The cell may be
    // a blocked one, so not every query has to yield a path.
    auto cellIn = [&](int area) {
        const int r = (area - 1) / shop.cols, c = (area - 1) % shop.cols;
        return MapVector2(static_cast<float>(c * kRoom + 1 + static_cast<int>(rng() % (kRoom - 2))),
                          static_cast<float>(r * kRoom + 1 + static_cast<int>(rng() % (kRoom - 2))));
    };
    while (shop.routeQueries.size() < 32) {
        const int a = 1 + static_cast<int>(rng() % static_cast<uint32_t>(areaCount));
        const int b = 1 + static_cast<int>(rng() % static_cast<uint32_t>(areaCount));
        // Start and goal must be in different areas, so a route has to pass at least one door.
        if (a == b) continue;
        shop.routeQueries.emplace_back(cellIn(a), cellIn(b));
        // Uses the same pair of areas but draws new cells, so the two query lists differ in their
        // end points.
        shop.furnitureQueries.emplace_back(cellIn(a), cellIn(b));
    }
    return shop;
}

void BM_AreaRoute(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    TilePathFinder finder;
    WalkableTileDataManager m(finder);
    const Shop shop = BuildShop(m, static_cast<int>(state.range(0)));
    // Both sums run over all iterations and are divided by the iteration count at the end, giving
    // values per pass over the 32 queries.
    size_t found = 0, cells = 0;
    for (auto _ : state) {
        for (const auto& [a, b] : shop.routeQueries) {
            auto path = m.GetPath(a, b);
            if (path) {
                ++found;
                cells += path->size();
            }
            benchmark::DoNotOptimize(path);
        }
    }
    const auto routes = m.GetFewestAreaRoutes(1, shop.areas);
    state.counters["routes1toN"] = routes ? static_cast<double>(routes->size()) : 0;
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["cells"] = static_cast<double>(cells) / static_cast<double>(state.iterations());
    // The rate flag divides the query count by the elapsed time and the invert flag turns that
    // into seconds per query. For example, 3200 queries in 0.064 s are 50,000 per second, shown as
    // 20u.
    state.counters["us/query"] = benchmark::Counter(static_cast<double>(state.iterations() * shop.routeQueries.size()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                    benchmark::Counter::kIs1000);
}

void BM_FurnitureRoute(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    TilePathFinder finder;
    WalkableTileDataManager m(finder);
    const Shop shop = BuildShop(m, static_cast<int>(state.range(0)));
    size_t found = 0;
    for (auto _ : state) {
        for (const auto& [start, furniture] : shop.furnitureQueries) {
            auto path = m.FindPathFromTileToFurniture(start, furniture, MapVector2(1, 1));
            found += path.has_value();
            benchmark::DoNotOptimize(path);
        }
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["us/query"] = benchmark::Counter(
        static_cast<double>(state.iterations() * shop.furnitureQueries.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_RefreshDoorPaths(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    TilePathFinder finder;
    WalkableTileDataManager m(finder);
    // The returned queries are not needed, only the filled manager. BuildShop has already
    // refreshed once, so each timed call repeats the work on a manager that has its door paths.
    BuildShop(m, static_cast<int>(state.range(0)));
    for (auto _ : state) m.RefreshMapWalkableConnnection();
    state.counters["cached"] = static_cast<double>(m.AreaTransportPathCount());
}

// A side x side grid of areas (ids row by row from 1), rooms of room x room open cells,
// doors both ways between rooms that share a side, in the middle of that side.
void BuildAreaGrid(WalkableTileDataManager& m, int side, int room) {
    ScriptTable tables;
    for (int a = 0; a < side * side; ++a) {
        // For side 3 and room 4, a = 5 gives row 1 and column 2, so area 6 covers x 8 to 11 and y
        // 4 to 7.
        const int r = a / side, c = a % side;
        ScriptTable cells;
        for (int y = 0; y < room; ++y)
            for (int x = 0; x < room; ++x) cells.Add(MapPosKey(c * room + x, r * room + y), 1);
        tables.Add(a + 1, std::move(cells));
    }
    m.JumpMap(side * side);
    m.SetWalkableAreaDicValueByAreaID(tables);
    m.CleatWalkableAreaTransportPointList();
    for (int a = 0; a < side * side; ++a) {
        // Each area handles only its neighbours at higher x and higher y, so a shared side is
        // visited once and both door directions are added there.
        const int r = a / side, c = a % side, id = a + 1;
        if (c + 1 < side) {
            const int x = c * room + room - 1, y = r * room + room / 2;
            m.SetWalkableAreaTransportPointList(id, id + 1, x, y);
            m.SetWalkableAreaTransportPointList(id + 1, id, x + 1, y);
        }
        if (r + 1 < side) {
            const int x = c * room + room / 2, y = r * room + room - 1;
            m.SetWalkableAreaTransportPointList(id, id + side, x, y);
            m.SetWalkableAreaTransportPointList(id + side, id, x, y + 1);
        }
    }
}

size_t HeapInUse() { return mallinfo2().uordblks; }

void BM_AreaGridRouteEnumeration(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    const int side = static_cast<int>(state.range(0));
    TilePathFinder finder;
    WalkableTileDataManager m(finder);
    BuildAreaGrid(m, side, 4);
    size_t routes = 0, bytes = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        // A grid has C(2(side - 1), side - 1) shortest area sequences between opposite corners: 2
        // for side 2, 6 for side 3 and 3432 for side 8. This growth is why the grids stay small.
        auto all = m.GetFewestAreaRoutes(1, side * side);
        // Must be read while the result is still alive. Memory the call released before returning
        // cancels out of the difference.
        bytes = HeapInUse() - before;
        routes = all ? all->size() : 0;
        benchmark::DoNotOptimize(all);
    }
    state.counters["routes"] = static_cast<double>(routes);
    state.counters["result_KiB"] = static_cast<double>(bytes) / 1024.0;
}

// The whole route request across the grid: every fewest-area route costed by searches.
void BM_AreaGridPath(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    const int side = static_cast<int>(state.range(0));
    // Hides the file-level room size of 12, so the grid matches the 4 x 4 rooms of the enumeration
    // benchmark.
    constexpr int kRoom = 4;
    TilePathFinder finder;
    WalkableTileDataManager m(finder);
    BuildAreaGrid(m, side, kRoom);
    // BuildAreaGrid does not do this step, and it is kept out of the timed loop.
    m.RefreshMapWalkableConnnection();
    const MapVector2 from(0, 0), to(static_cast<float>(side * kRoom - 1), static_cast<float>(side * kRoom - 1));
    size_t cells = 0;
    for (auto _ : state) {
        auto path = m.GetPath(from, to);
        // Overwritten rather than summed, as each iteration asks for the same path; so the counter
        // needs no division.
        cells = path ? path->size() : 0;
        benchmark::DoNotOptimize(path);
    }
    state.counters["cells"] = static_cast<double>(cells);
}

BENCHMARK(BM_AreaGridRouteEnumeration)->DenseRange(2, 8, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AreaGridPath)->DenseRange(2, 8, 1)->Unit(benchmark::kMillisecond);
// Runs 4, 6 and 8 areas, all even, so both rows of the shop are full.
BENCHMARK(BM_AreaRoute)->DenseRange(4, 8, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FurnitureRoute)->DenseRange(4, 8, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshDoorPaths)->DenseRange(4, 8, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace BX::Map
