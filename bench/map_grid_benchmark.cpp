// Grid-benchmark maps and scenarios in the public text format, run through the tile
// search: every path is validated (contiguous steps, passable cells, no corner cut) and
// its length compared with the scenario's optimum, which this search only bounds from
// above. The maps are generated here and written in that format, then read back through
// the loader; a folder of other maps in the same format can be added with
// BX_GRID_MAPS=<dir> (pairs name.map / name.map.scen).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "bench/GridBenchmarkMap.h"
#include "map/TilePathFinder.h"
#include "platform/engine/Log.h"

namespace BX::Map::Bench {
namespace {

namespace fs = std::filesystem;

// Prepares grid maps on disk and times the tile search over their scenarios. MakeScenarios pairs
// random cells and takes each optimum from OctileDistances; Maps writes the generated pairs, loads
// them back and keeps the result for the whole process. AllMaps registers one run per loaded map,
// and BM_GridScenarios uses that argument as an index into the same list, so its order must not
// change in between. Each run first checks all paths untimed, then repeats the same queries in the
// timed loop.
std::vector<GridScenario> MakeScenarios(const GridMap& m, const std::string& name, int count, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<GridScenario> out;
    int attempts = 0;
    // Allows 50 draws per wanted scenario, 2000 for 40, so a map with few usable pairs gives a
    // shorter list instead of an endless loop.
    while (static_cast<int>(out.size()) < count && attempts++ < count * 50) {
        const int sx = static_cast<int>(rng() % static_cast<uint32_t>(m.width));
        const int sy = static_cast<int>(rng() % static_cast<uint32_t>(m.height));
        if (!m.Passable(sx, sy)) continue;
        const std::vector<double> dist = OctileDistances(m, sx, sy);
        const int gx = static_cast<int>(rng() % static_cast<uint32_t>(m.width));
        const int gy = static_cast<int>(rng() % static_cast<uint32_t>(m.height));
        const double d = dist[static_cast<size_t>(gy) * m.width + gx];
        // Drops a goal equal to the start, whose distance is 0, along with any cell given a
        // negative distance.
        if (d <= 0) continue;
        // The first field groups scenarios by length in steps of 4, cut to a whole number: an
        // optimum of 13.7 goes into group 3.
        out.push_back(GridScenario{static_cast<int>(d / 4), name, m.width, m.height, sx, sy, gx, gy, d});
    }
    return out;
}

// Holds one map in two forms: the grid serves the path validation, the table is what the search
// reads. Both come from the same loaded file and must stay in step.
struct LoadedMap {
    std::string name;
    GridMap map;
    WalkableTableRef table;
    std::vector<GridScenario> scenarios;
};

std::vector<LoadedMap> LoadFolder(const fs::path& dir) {
    std::vector<LoadedMap> out;
    // With the error code, a folder that cannot be opened gives an empty iteration instead of an
    // exception, and so an empty list.
    std::error_code ec;
    std::vector<fs::path> maps;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".map") maps.push_back(entry.path());
    // Directory order is unspecified. Sorting keeps a map's index, and so its benchmark argument,
    // the same from run to run.
    std::sort(maps.begin(), maps.end());
    for (const fs::path& p : maps) {
        auto m = LoadGridMap(p.string());
        auto scenarios = LoadScenarios(p.string() + ".scen");
        // A map that fails to load or has no scenarios is left out, so each entry has at least one
        // query to time.
        if (!m || scenarios.empty()) continue;
        LoadedMap lm{p.filename().string(), *m, m->ToWalkableTable(), std::move(scenarios)};
        out.push_back(std::move(lm));
    }
    return out;
}

const std::vector<LoadedMap>& Maps() {
    // The initialiser runs once, on the first call, and later calls return the same vector, so
    // references into it stay valid.
    static const std::vector<LoadedMap> maps = [] {
        const fs::path dir = fs::path(BX_BINARY_DIR) / "bench" / "grid-maps";
        fs::create_directories(dir);
        const struct {
            const char* name;
            GridMap map;
        } generated[] = {
            {"random64-20.map", RandomMap(64, 20, 1)},
            {"random128-30.map", RandomMap(128, 30, 2)},
            {"rooms128.map", RoomsMap(128, 15, 3)},
            {"random256-15.map", RandomMap(256, 15, 4)},
        };
        for (const auto& g : generated) {
            WriteGridMap(g.map, (dir / g.name).string());
            WriteScenarios(MakeScenarios(g.map, g.name, 40, 7), (dir / g.name).string() + ".scen");
        }
        // Loads whatever pairs the folder holds, in name order. With just the four generated maps,
        // index 0 is random128-30.map, not the first one in the list above.
        std::vector<LoadedMap> all = LoadFolder(dir);
        if (const char* extra = std::getenv("BX_GRID_MAPS")) {
            auto more = LoadFolder(extra);
            // Extra maps go after the folder's own, so they do not shift the earlier indices.
            for (auto& m : more) all.push_back(std::move(m));
        }
        return all;
    }();
    return maps;
}

void BM_GridScenarios(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    const LoadedMap& lm = Maps()[static_cast<size_t>(state.range(0))];
    state.SetLabel(lm.name);
    TilePathFinder finder;
    TilePath path;
    // Validation pass: every path checked, lengths against the optimum.
    size_t invalid = 0, unfound = 0, belowOptimal = 0;
    double ratioSum = 0, ratioMax = 0;
    for (const GridScenario& s : lm.scenarios) {
        if (!finder.GetPath(lm.table, MapVector2(static_cast<float>(s.startX), static_cast<float>(s.startY)),
                            MapVector2(static_cast<float>(s.goalX), static_cast<float>(s.goalY)), path)) {
            ++unfound;
            continue;
        }
        const auto length = ValidatedLength(lm.map, path, s.startX, s.startY, s.goalX, s.goalY);
        if (!length) {
            ++invalid;
            continue;
        }
        // The small tolerance absorbs rounding in the summed diagonal lengths. A path shorter than
        // the optimum by more than that means the length or the optimum is wrong.
        if (*length < s.optimal - 1e-6) ++belowOptimal;
        // A length of 22 against an optimum of 20 gives 1.1. A zero optimum, possible in a loaded
        // file, counts as 1 to avoid dividing by zero.
        const double ratio = s.optimal > 0 ? *length / s.optimal : 1.0;
        ratioSum += ratio;
        ratioMax = std::max(ratioMax, ratio);
    }
    // After this call the timed loop below does not run its body. Unfound scenarios alone do not
    // stop the run; they are only reported as a counter.
    if (invalid || belowOptimal) state.SkipWithError("invalid path or length below the optimum");
    for (auto _ : state) {
        for (const GridScenario& s : lm.scenarios) {
            finder.GetPath(lm.table, MapVector2(static_cast<float>(s.startX), static_cast<float>(s.startY)),
                           MapVector2(static_cast<float>(s.goalX), static_cast<float>(s.goalY)), path);
            benchmark::DoNotOptimize(path.data());
        }
    }
    // Just the scenarios that added to ratioSum, so the mean is not diluted by unfound or invalid
    // ones.
    const double found = static_cast<double>(lm.scenarios.size() - unfound - invalid);
    state.counters["scenarios"] = static_cast<double>(lm.scenarios.size());
    state.counters["unfound"] = static_cast<double>(unfound);
    state.counters["invalid"] = static_cast<double>(invalid);
    state.counters["len/opt_mean"] = found > 0 ? ratioSum / found : 0;
    state.counters["len/opt_max"] = ratioMax;
    state.counters["us/query"] = benchmark::Counter(static_cast<double>(state.iterations() * lm.scenarios.size()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                    benchmark::Counter::kIs1000);
}

void AllMaps(benchmark::internal::Benchmark* b) {
    // Apply calls this while the benchmark is being registered, before main, so the maps are
    // generated and loaded even if a filter later leaves these runs out.
    for (size_t i = 0; i < Maps().size(); ++i) b->Arg(static_cast<int64_t>(i));
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_GridScenarios)->Apply(AllMaps);

}  // namespace
}  // namespace BX::Map::Bench
