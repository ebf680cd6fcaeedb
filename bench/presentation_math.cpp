// The math helpers against baselines in the same run: the Mersenne Twister's Next
// against std::mt19937_64 (the same sequence), the B-spline's build against one pass
// over its points (copying them and measuring the chords, the least any build does), and
// its evaluation against piecewise-linear interpolation through the same points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "presentation/math/BSpline.h"
#include "presentation/math/MersenneTwister.h"

namespace {

using engine::Vector3;

// x grows by exactly 1 per point, so neighbouring points are never closer than 1 and no chord has
// zero length, which the linear baseline relies on when it divides by a segment's width. The fixed
// seed gives the spline and its baseline the same points for the same n.
std::vector<Vector3> Path(int n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<Vector3> pts;
    Vector3 p{};
    for (int i = 0; i < n; ++i) {
        p = p + Vector3(1, d(rng), d(rng));
        pts.push_back(p);
    }
    return pts;
}

// Positions are drawn ahead of the timed loops, so random number generation is not measured. The
// count must stay a power of two, because the callers wrap their index with the mask 4095.
std::vector<float> Samples() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> d(0, 1);
    std::vector<float> u(4096);
    for (auto& v : u) v = d(rng);
    return u;
}

}  // namespace

static void BM_MersenneTwister_Next(benchmark::State& state) {
    // The seed must match the one in the standard library baseline, or the two would no longer
    // produce the same sequence.
    BX::Math::MersenneTwister mt(5489);
    for (auto _ : state) benchmark::DoNotOptimize(mt.Next());
}
BENCHMARK(BM_MersenneTwister_Next);

static void BM_Baseline_StdMt19937_64(benchmark::State& state) {
    std::mt19937_64 mt(5489);
    for (auto _ : state) benchmark::DoNotOptimize(mt());
}
BENCHMARK(BM_Baseline_StdMt19937_64);

static void BM_MersenneTwister_NextRange(benchmark::State& state) {
    BX::Math::MersenneTwister mt(5489);
    for (auto _ : state) benchmark::DoNotOptimize(mt.Next(1000, 2000));
}
BENCHMARK(BM_MersenneTwister_NextRange);

static void BM_BSpline_Build(benchmark::State& state) {
    const auto pts = Path(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        BX::Math::BSpline s(pts);
        benchmark::DoNotOptimize(s.ControlPoints().data());
    }
}
BENCHMARK(BM_BSpline_Build)->Arg(8)->Arg(64)->Arg(512);

static void BM_Baseline_CopyAndChords(benchmark::State& state) {
    const auto pts = Path(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Both vectors are created inside the loop, so their allocation and release count as part
        // of the baseline.
        std::vector<Vector3> copy(pts);
        std::vector<float> chords(copy.size(), 0.0f);
        for (size_t i = 1; i < copy.size(); ++i) chords[i] = chords[i - 1] + (copy[i] - copy[i - 1]).Magnitude();
        benchmark::DoNotOptimize(chords.data());
    }
}
BENCHMARK(BM_Baseline_CopyAndChords)->Arg(8)->Arg(64)->Arg(512);

static void BM_BSpline_Evaluate(benchmark::State& state) {
    const BX::Math::BSpline s(Path(static_cast<int>(state.range(0))));
    const auto u = Samples();
    size_t i = 0;
    // The mask wraps the index without a division: after 4095 comes 4096 & 4095 = 0.
    for (auto _ : state) benchmark::DoNotOptimize(s.ComputePosition(u[i++ & 4095]));
}
BENCHMARK(BM_BSpline_Evaluate)->Arg(8)->Arg(64)->Arg(512);

static void BM_Baseline_LinearEvaluate(benchmark::State& state) {
    const auto pts = Path(static_cast<int>(state.range(0)));
    std::vector<float> t(pts.size(), 0.0f);
    for (size_t k = 1; k < pts.size(); ++k) t[k] = t[k - 1] + (pts[k] - pts[k - 1]).Magnitude();
    // The total is the last element and is itself divided last, so every earlier entry still sees
    // the undivided value. Running lengths 0, 2, 5 become 0, 0.4, 1.
    for (float& v : t) v /= t.back();
    const auto u = Samples();
    size_t i = 0;
    for (auto _ : state) {
        const float x = u[i++ & 4095];
        // Finds the first knot above x. With knots 0, 0.4, 1, x = 0.7 gives k = 2 and a weight of
        // 0.5. The clamp keeps k - 1 and k in range, so x = 1 falls in the last segment; it needs
        // at least two points.
        const size_t k = std::clamp<size_t>(std::upper_bound(t.begin(), t.end(), x) - t.begin(), 1, t.size() - 1);
        const float w = (x - t[k - 1]) / (t[k] - t[k - 1]);
        benchmark::DoNotOptimize(pts[k - 1] * (1 - w) + pts[k] * w);
    }
}
BENCHMARK(BM_Baseline_LinearEvaluate)->Arg(8)->Arg(64)->Arg(512);
