/*
 * Checks the interpolating cubic B-spline three ways: its shape against an independent
 * basis-function sum, its answers for refused or repeated points, and the placing of a transform
 * along it. Most shape tests build a curve from points, compute the chord-length parameters again
 * with ChordParams and compare positions there. The Placement fixture adds an engine and a rider
 * object, and its tests depend on call order, because a placement leaves a cache that the next
 * call may interpolate. The last test loads a holder's control points from scene JSON.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectTree.h"
#include "presentation/math/BSpline.h"
#include "presentation/math/BSplineHolder.h"

namespace {

using BX::Math::BSpline;
using engine::Vector3;

// An open path with uneven spacing and no point repeated, so chord parameters differ clearly from
// evenly spaced ones.
const std::vector<Vector3> kPath = {{0, 0, 0}, {1, 0.5f, 0}, {2, 0, 1}, {3.5f, -1, 1}, {4, 0, 3}, {6, 1, 3}};

float Dist(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }

void ExpectNear(Vector3 a, Vector3 b, float tol, const char* why = "") {
    EXPECT_NEAR(a.x, b.x, tol) << why;
    EXPECT_NEAR(a.y, b.y, tol) << why;
    EXPECT_NEAR(a.z, b.z, tol) << why;
}

std::vector<float> ChordParams(const std::vector<Vector3>& q) {
    std::vector<float> t(q.size(), 0);
    float total = 0;
    for (size_t i = 1; i < q.size(); ++i) total += Dist(q[i], q[i - 1]);
    for (size_t i = 1; i < q.size(); ++i) t[i] = t[i - 1] + Dist(q[i], q[i - 1]) / total;
    t.back() = 1;
    return t;
}

// The textbook sum of basis functions times control points (Cox-de Boor recursion), to
// check the span search and de Boor's algorithm against.
double Basis(const std::vector<float>& k, int i, int p, double u) {
    // The span is half open, so at u = 1 on clamped knots every basis function is 0 and Reference
    // returns the origin. Compare against it only below 1.
    if (p == 0) return (k[i] <= u && u < k[i + 1]) ? 1.0 : 0.0;
    double a = 0, b = 0;
    // Clamped knots repeat at the ends, which makes some spans zero wide. Such a term counts as 0
    // instead of dividing 0 by 0.
    if (k[i + p] > k[i]) a = (u - k[i]) / (k[i + p] - k[i]) * Basis(k, i, p - 1, u);
    if (k[i + p + 1] > k[i + 1]) b = (k[i + p + 1] - u) / (k[i + p + 1] - k[i + 1]) * Basis(k, i + 1, p - 1, u);
    return a + b;
}
// Fixed to degree 3 and summed in double, so its own rounding stays far below the tolerance of the
// comparison.
Vector3 Reference(const BSpline& s, double u) {
    double x = 0, y = 0, z = 0;
    for (int i = 0; i < s.CtrlNumber(); ++i) {
        const double n = Basis(s.Knots(), i, 3, u);
        x += n * s.ControlPoints()[i].x;
        y += n * s.ControlPoints()[i].y;
        z += n * s.ControlPoints()[i].z;
    }
    return {float(x), float(y), float(z)};
}

TEST(BSpline, PassesThroughEveryPointAtItsChordParameterOnClampedKnots) {
    BSpline s(kPath);
    ASSERT_TRUE(s.IsBuilt());
    const int N = static_cast<int>(kPath.size());
    EXPECT_EQ(s.CtrlNumber(), N + 2);
    ASSERT_EQ(s.Knots().size(), size_t(N + 6));
    const auto t = ChordParams(kPath);
    // Six points give 8 control points and 12 knots: 0 to 3 are all 0, 8 to 11 are all 1, and 4 to
    // 7 hold the parameters of the four inner points.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.Knots()[i], 0.0f);
        EXPECT_EQ(s.Knots()[N + 2 + i], 1.0f);
    }
    for (int i = 1; i <= N - 2; ++i) EXPECT_NEAR(s.Knots()[i + 3], t[i], 1e-6f);
    for (int i = 0; i < N; ++i) ExpectNear(s.ComputePosition(t[i]), kPath[i], 1e-4f, "point at its parameter");
    // Steps from 0.0125 to 0.9875, staying short of 1, where the reference sum breaks down.
    for (double u = 0.0125; u < 1; u += 0.025)
        ExpectNear(s.ComputePosition(float(u)), Reference(s, u), 1e-4f, "de Boor against the basis sum");
}

TEST(BSpline, ValuesAreClampedToTheEnds) {
    BSpline s(kPath);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Every ordered comparison with NaN is false, so a plain range check would let it through; the
    // curve must answer with its start.
    for (float v : {0.0f, -0.5f, -1e9f, nan}) ExpectNear(s.ComputePosition(v), kPath.front(), 1e-6f);
    for (float v : {1.0f, 1.5f, 1e9f}) ExpectNear(s.ComputePosition(v), kPath.back(), 1e-6f);
}

TEST(BSpline, FewerThanThreePointsBuildNothingAndQueriesGiveNeutralAnswers) {
    // The last two lists have three entries but fewer than three distinct points in a row, so they
    // are refused as too short as well.
    const std::vector<std::vector<Vector3>> refused = {
        {}, {{1, 2, 3}}, {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}};
    for (const auto& pts : refused) {
        SCOPED_TRACE(pts.size());
        BSpline s;
        EXPECT_FALSE(s.GenerateInterpolationCurve(pts));
        EXPECT_FALSE(s.IsBuilt());
        EXPECT_EQ(s.ComputePosition(0.5f), Vector3::zero());
        EXPECT_EQ(s.Length(), 0.0f);
    }
    engine::Engine eng;
    engine::SceneObject* o = engine::SceneObject::Create("Rider");
    o->transform().SetPosition({7, 7, 7});
    BSpline none;
    // With no curve the call reports false, as a cache miss does, but must leave the rider where
    // it stood.
    EXPECT_FALSE(none.ComputPositionInTangentPlane(0.5f, 1, 1, false, &o->transform(), {0, 1, 0}));
    EXPECT_EQ(o->transform().position(), Vector3(7, 7, 7));

    BSpline built(kPath);  // and a rebuild that fails leaves no curve behind
    EXPECT_FALSE(built.GenerateInterpolationCurve(refused[2]));
    EXPECT_FALSE(built.IsBuilt());
}

// Three points are the fewest that build. Both chords here are sqrt(5), so t1 is 0.5 and the end
// control points lie 0.36 x 2.236 = 0.805 from the ends.
TEST(BSpline, ThreePointsGiveFiveControlPoints) {
    const std::vector<Vector3> q = {{0, 0, 0}, {1, 2, 0}, {3, 1, 0}};
    BSpline s(q);
    ASSERT_EQ(s.CtrlNumber(), 5);
    const auto& P = s.ControlPoints();
    EXPECT_EQ(P[0], q[0]);
    EXPECT_EQ(P[4], q[2]);
    // The end control points sit along the parabolic end tangents, 0.36 of the end chord out.
    EXPECT_NEAR(Dist(P[1], q[0]), 0.36f * Dist(q[1], q[0]), 1e-5f);
    EXPECT_NEAR(Dist(P[3], q[2]), 0.36f * Dist(q[2], q[1]), 1e-5f);
    const float t1 = ChordParams(q)[1];
    // Knot 4 is the only inner knot. Just three cubic basis functions are non-zero there, and P[1]
    // and P[3] are already known from the end tangents, so passing through q[1] fixes P[2].
    EXPECT_NEAR(s.Knots()[4], t1, 1e-6f);
    ExpectNear(s.ComputePosition(t1), q[1], 1e-5f, "P2 from the one basis evaluation at knot 4");
}

TEST(BSpline, AClosedCurveLeavesAndReturnsAlongOneDirection) {
    const std::vector<Vector3> q = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}, {-0.5f, 0, 1}, {0, 0, 0}};
    BSpline s(q);
    ASSERT_TRUE(s.IsBuilt());
    // Directions are measured as short chords over 0.001 of the parameter, which is why they are
    // compared with a tolerance.
    const float e = 1e-3f;
    auto dir = [](Vector3 v) { return v / v.Magnitude(); };
    const Vector3 start = dir(s.ComputePosition(e) - s.ComputePosition(0));
    const Vector3 end = dir(s.ComputePosition(1) - s.ComputePosition(1 - e));
    EXPECT_GT(Vector3::Dot(start, end), 0.999f) << "the tangent runs on through the closing point";
    // Repeating the first point as the last is what closes the curve. The shared tangent then runs
    // from q[4] to q[1], along (2.5, 0, -1).
    ExpectNear(start, dir(q[1] - q[4]), 2e-3f, "the direction from the last point before to the first after");
    for (size_t i = 0; i < q.size(); ++i) ExpectNear(s.ComputePosition(ChordParams(q)[i]), q[i], 1e-4f);

    std::vector<Vector3> open = q;  // the same path, stopping short of its start
    // Ending close to the start is not enough to close the path, so this end gets a tangent of its
    // own and no longer lines up with the closed curve's start.
    open.back() = {0.1f, 0, 0.1f};
    BSpline o(open);
    const Vector3 openEnd = dir(o.ComputePosition(1) - o.ComputePosition(1 - e));
    EXPECT_LT(Vector3::Dot(start, openEnd), 0.99f);
}

TEST(BSpline, PointsRepeatedInARowArePassedOver) {
    std::vector<Vector3> doubled = kPath;
    // Doubles the second point and the last one. Dropping the repeats leaves kPath itself, so the
    // positions must match exactly and not just nearly.
    doubled.insert(doubled.begin() + 2, kPath[1]);
    doubled.push_back(kPath.back());
    BSpline a(kPath), b(doubled);
    ASSERT_TRUE(b.IsBuilt());
    EXPECT_EQ(b.CtrlNumber(), a.CtrlNumber());
    for (float u = 0; u <= 1; u += 0.05f) {
        const Vector3 p = b.ComputePosition(u);
        EXPECT_EQ(p, a.ComputePosition(u));
        EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
    }
}

TEST(BSpline, LengthIsMeasuredOnceOverElevenSamples) {
    BSpline s(kPath);
    float want = 0;
    // Length is the sum of ten straight chords between samples 0.1 apart, not the true arc length,
    // so the expected value is built from the same samples.
    for (int i = 1; i <= 10; ++i) want += Dist(s.ComputePosition(i / 10.0f), s.ComputePosition((i - 1) / 10.0f));
    EXPECT_FLOAT_EQ(s.Length(), want);
    EXPECT_FLOAT_EQ(s.Length(), want);
    // A rebuilt curve measures itself anew.
    ASSERT_TRUE(s.GenerateInterpolationCurve(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    // On a straight line the chords add up to the real length, 2. The length kept from the earlier
    // curve would fail this.
    EXPECT_NEAR(s.Length(), 2.0f, 1e-4f);
}

// A fresh curve for every test, so each starts with an empty placement cache. eng is declared
// before rider because members are initialised in order and rider's initialiser creates a scene
// object.
class Placement : public ::testing::Test {
protected:
    engine::Engine eng;
    engine::Transform* rider = &engine::SceneObject::Create("Rider")->transform();
    BSpline s{std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}, {4, 0, 1}, {6, 0, 3}}};
    const Vector3 up{0, 1, 0};

    Vector3 Forward() const { return rider->rotation() * Vector3(0, 0, 1); }
    Vector3 Up() const { return rider->rotation() * Vector3(0, 1, 0); }
};

TEST_F(Placement, AMissComputesAndTurnsAndACallNearItInterpolatesTheCache) {
    // The arguments are the curve value, the offset along the base direction, the sideways offset,
    // whether to look back, the transform, the base direction and, optionally, whether to ignore
    // the cache. The result is true only when the cache was used.
    EXPECT_FALSE(s.ComputPositionInTangentPlane(0.5f, 0.5f, 0, false, rider, up)) << "first call: a miss";
    ExpectNear(rider->position(), s.ComputePosition(0.5f) + up * 0.5f, 1e-4f);
    // The miss takes its tangent from the curve 0.05 either side of the value. Those two points,
    // offset included, are also what a later hit interpolates.
    const Vector3 tangent = s.ComputePosition(0.55f) - s.ComputePosition(0.45f);
    ExpectNear(Forward(), tangent / tangent.Magnitude(), 1e-4f);
    EXPECT_NEAR(Vector3::Dot(Up(), up), 1.0f, 1e-3f);
    const engine::Quaternion turned = rider->rotation();

    EXPECT_TRUE(s.ComputPositionInTangentPlane(0.53f, 0.5f, 0, false, rider, up)) << "within 0.05: a hit";
    const Vector3 a = s.ComputePosition(0.45f) + up * 0.5f, b = s.ComputePosition(0.55f) + up * 0.5f;
    // 0.53 lies (0.53 - 0.45) / 0.1 = 0.8 of the way between the cached points, hence the weights
    // 0.2 and 0.8.
    ExpectNear(rider->position(), a * 0.2f + b * 0.8f, 1e-4f, "the straight line between the cached points");
    EXPECT_EQ(rider->rotation(), turned) << "a hit leaves the rotation";

    EXPECT_FALSE(s.ComputPositionInTangentPlane(0.53f, 0.5f, 0, false, rider, up, true)) << "the cache ignored";
    EXPECT_FALSE(s.ComputPositionInTangentPlane(0.7f, 0.5f, 0, false, rider, up)) << "beyond 0.05: a miss";
    // 0.68 is too far from 0.5 or 0.53 but within 0.05 of 0.7, so this hit shows that the miss
    // just before it moved the cache.
    EXPECT_TRUE(s.ComputPositionInTangentPlane(0.68f, 0.5f, 0, false, rider, up));
}

TEST_F(Placement, TheSideOffsetCrossesTheTangentAndReverseLooksBack) {
    // This base is neither of unit length nor square to the tangent, yet the side offset must come
    // out exactly 1 long and perpendicular to the curve.
    s.ComputPositionInTangentPlane(0.2f, 0, 1, true, rider, {0, 1, 0.5f});
    const Vector3 t = s.ComputePosition(0.25f) - s.ComputePosition(0.15f);
    const Vector3 tangent = t / t.Magnitude();
    const Vector3 offset = rider->position() - s.ComputePosition(0.2f);
    EXPECT_NEAR(offset.Magnitude(), 1.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Dot(offset, tangent), 0.0f, 1e-4f);
    ExpectNear(Forward(), -tangent, 1e-4f, "isReverse looks back along the curve");
    // Placements at both ends stay on the curve's ends.
    s.ComputPositionInTangentPlane(-3, 0, 0, false, rider, up, true);
    ExpectNear(rider->position(), {0, 0, 0}, 1e-5f);
    s.ComputPositionInTangentPlane(9, 0, 0, false, rider, up, true);
    ExpectNear(rider->position(), {6, 0, 3}, 1e-5f);
}

// A base along the tangent has no side: it is nudged off the tangent so the side and the
// rotation stay defined; a base across the tangent is used as it is.
TEST_F(Placement, ABaseAlongTheTangentIsNudgedOffItAndOnlyThatOne) {
    // Evenly spaced points on the x axis put 0.5 at x = 1.5, and the tangent is the x axis
    // everywhere, so a base of (1, 0, 0) is parallel to it.
    BSpline straight(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    straight.ComputPositionInTangentPlane(0.5f, 0, 1, false, rider, {1, 0, 0}, true);
    const Vector3 p = rider->position();
    EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
    EXPECT_NEAR((p - Vector3(1.5f, 0, 0)).Magnitude(), 1.0f, 1e-3f) << "a side offset exists";
    ExpectNear(Forward(), {1, 0, 0}, 1e-4f);

    straight.ComputPositionInTangentPlane(0.5f, 0.5f, 0, false, rider, {0, 1, 0}, true);
    EXPECT_NEAR(rider->position().x, 1.5f, 1e-5f);
    // Compared for equality on purpose: even a tiny nudge of the base would leave a trace in y or
    // z.
    EXPECT_EQ(rider->position().y, 0.5f);
    EXPECT_EQ(rider->position().z, 0.0f) << "exactly along the base, nothing nudged";
}

// The third entry has a string where a number belongs. It is dropped with one logged error, and
// the other three still load. The type must be registered before the tree is built.
TEST(BSplineHolder, SceneDataSetsTheControlPoints) {
    engine::Engine eng;
    BX::Math::BSplineHolder::RegisterComponentType();
    engine::LogCapture log;
    auto* root = engine::InstantiateTree(nlohmann::json::parse(R"({"name": "Track", "components": [
        {"type": "BSplineHolder", "controlPoints": [[0, 0, 0], [1, 2, 3], [1, "x", 3], [4, 5, 6]]}]})"));
    ASSERT_NE(root, nullptr);
    auto* holder = root->GetComponent<BX::Math::BSplineHolder>();
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->controlPoints.size(), 3u);
    EXPECT_EQ(holder->controlPoints[1], Vector3(1, 2, 3));
    EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace
