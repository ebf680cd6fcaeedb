/*
 * Builds a smooth cubic B-spline through a list of points and answers positions, length and
 * placements along it for a parameter from 0 to 1. GenerateInterpolationCurve must succeed first:
 * it spaces the knots by chord length, fixes the end directions, then solves for the control
 * points that make the curve meet the inputs. ComputePosition evaluates the result, and Length and
 * ComputPositionInTangentPlane build on it. These two keep cached results that a rebuild discards.
 */
#include "presentation/math/BSpline.h"

#include <algorithm>
#include <cmath>

namespace BX::Math {
namespace {

using engine::Quaternion;
using engine::Vector3;

// std::clamp would let NaN through, so it is turned into 0 first.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }

// The engine's normalisation: vectors too short to have a direction give zero.
Vector3 Normalized(Vector3 v) {
    const float m = v.Magnitude();
    return m > 1e-5f ? v / m : Vector3::zero();
}

// The rotation whose forward (+z) is `forward` and whose up (+y) leans towards `up`.
Quaternion LookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = Normalized(forward);
    if (f == Vector3::zero()) return Quaternion::identity();
    Vector3 r = Normalized(Vector3::Cross(up, f));
    if (r == Vector3::zero())  // up along forward: any up across it
        r = Normalized(Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0), f));
    // f and r are perpendicular unit vectors, so u is a unit vector without normalising.
    const Vector3 u = Vector3::Cross(f, r);
    // The quaternion of the matrix whose columns are r, u, f.
    const float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    // The branches pick a quaternion component that is well away from zero to divide by; one fixed
    // formula would lose precision or divide by zero for some rotations. For the identity, the
    // trace is 3, s is 0.25 and w is 1.
    if (trace > 0) {
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        return {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s};
    }
    if (m00 > m11 && m00 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
        return {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    }
    if (m11 > m22) {
        const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
        return {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    }
    const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
    return {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
}

}  // namespace

BSpline::BSpline(std::span<const Vector3> discretePoints) { GenerateInterpolationCurve(discretePoints); }

// Sets each point's parameter to its share of the total chord length: chords of 1 and 3 give 0,
// 0.25, 1. Needs at least one point, and neighbours that differ, or total could be 0; the caller
// ensures both.
void BSpline::ChordalParam(std::span<const Vector3> points, std::vector<float>& params) {
    const size_t n = points.size();
    params.assign(n, 0.0f);
    float total = 0;
    for (size_t i = 1; i < n; ++i) total += Distance(points[i], points[i - 1]);
    float run = 0;
    for (size_t i = 1; i + 1 < n; ++i) {
        run += Distance(points[i], points[i - 1]);
        params[i] = run / total;
    }
    params[n - 1] = 1.0f;
}

// Four zeros and four ones clamp the curve to its end points, with the inner parameters between.
// Parameters 0, 0.2, 0.6, 1 give knots 0 0 0 0 0.2 0.6 1 1 1 1, four more than the six control
// points.
void BSpline::CreateKnotsConsiderDrivatives(const std::vector<float>& params) {
    const size_t n = params.size();
    Knots_.assign(n + 6, 0.0f);
    for (size_t i = 1; i + 1 < n; ++i) Knots_[i + 3] = params[i];
    for (size_t i = n + 2; i < n + 6; ++i) Knots_[i] = 1.0f;
}

// Direction at p0 of the parabola through the three points. p1 is taken to lie at s, its share of
// the two chords, and the parabola's middle control point m is solved from that. For (0,0,0),
// (1,1,0), (2,0,0), s is 0.5 and m is (1,2,0), so the result points along (1,2,0). Equal
// neighbours would divide by zero.
Vector3 BSpline::EstimateParabolicTangent(Vector3 p0, Vector3 p1, Vector3 p2) {
    const float a = Distance(p0, p1), b = Distance(p1, p2);
    const float s = a / (a + b), c = 1.0f - s;
    const Vector3 m = (p1 - p0 * (c * c) - p2 * (s * s)) / (2.0f * s * c);
    const Vector3 v = m - p0;
    const float len = v.Magnitude();
    return len > TOLER ? v / len : v;
}

// Bisects for the index i with Knots_[i] <= u < Knots_[i + 1]; the early returns keep u at or
// beyond the ends inside the first and last spans that have length.
int BSpline::FindSpan(float u) const {
    if (u <= Knots_[3]) return 3;
    if (u >= Knots_[CtrlNumber_]) return CtrlNumber_ - 1;
    int low = 3, high = CtrlNumber_;
    int mid = (low + high) / 2;
    while (u < Knots_[mid] || u >= Knots_[mid + 1]) {
        if (u < Knots_[mid])
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

// Weights of the four control points that act at u, raised degree by degree from 1 to 3; b[k]
// belongs to control point i - 3 + k. Exactly on an inner knot b[3] is 0, which is why the solver
// below uses three weights per row.
void BSpline::BasisFuns(float u, float (&b)[4]) const {
    const int i = FindSpan(u);
    float left[4] = {}, right[4] = {};
    b[0] = 1.0f;
    for (int j = 1; j <= 3; ++j) {
        left[j] = u - Knots_[i + 1 - j];
        right[j] = Knots_[i + j] - u;
        float saved = 0;
        for (int r = 0; r < j; ++r) {
            const float temp = b[r] / (right[r + 1] + left[j - r]);
            b[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        b[j] = saved;
    }
}

// Unlike FindSpan, a u on an inner knot goes to the span on its left: with knots 0 0 0 0 0.2 0.6 1
// 1 1 1, u 0.2 gives 3 here and 4 there. The curve is continuous, so both spans give the same
// point.
int BSpline::GetIntervalIndex(float u) const {
    if (CtrlNumber_ - 3 < 2) return 3;
    int lo = 3, hi = CtrlNumber_;
    for (;;) {
        const int mid = (lo + hi) / 2;
        if (u - TOLER <= Knots_[mid] - TOLER) {
            if (mid - lo < 2) return lo;
            hi = mid;
        } else {
            if (hi - mid <= 1) return mid;
            lo = mid;
        }
    }
}

bool BSpline::GenerateInterpolationCurve(std::span<const Vector3> points) {
    // A rebuilt curve answers nothing from the old one's measures.
    _length = -1;
    // Parameters are clamped to 0..1, so a window from -1 to -1 matches none and forces a fresh
    // computation.
    cacheValue1 = cacheValue2 = -1;
    cacheInv = 1;
    std::vector<Vector3> q;
    q.reserve(points.size());
    // Equal neighbours would give a zero chord and so a repeated knot and divisions by zero. Equal
    // points further apart stay, which allows closed curves.
    for (const Vector3& p : points)
        if (q.empty() || !(p == q.back())) q.push_back(p);
    // The end tangents need three points; with fewer, the old curve is discarded as well.
    if (q.size() < 3) {
        Knots_.clear();
        ControlPoints_.clear();
        CtrlNumber_ = 0;
        return false;
    }
    const int N = static_cast<int>(q.size());
    const int n = N - 1;
    CtrlNumber_ = N + 2;
    std::vector<float> params;
    ChordalParam(q, params);
    CreateKnotsConsiderDrivatives(params);

    Vector3 d0 = EstimateParabolicTangent(q[0], q[1], q[2]) * (0.36f * Distance(q[1], q[0]));
    // The estimate runs backwards from the last point, so it is negated to point along the curve,
    // like d0.
    Vector3 dn = -EstimateParabolicTangent(q[n], q[n - 1], q[n - 2]) * (0.36f * Distance(q[n], q[n - 1]));
    if (Distance(q[0], q[n]) < TOLER) {
        // Closed: both ends take the direction through the closing point.
        Vector3 dir = q[1] - q[n - 1];
        if (dir.Magnitude() > TOLER) dir = dir / dir.Magnitude();
        d0 = dir * ((Distance(q[0], q[1]) + Distance(q[1], q[2])) * 0.18518518f);
        dn = dir * ((Distance(q[n], q[n - 1]) + Distance(q[n - 1], q[n - 2])) * 0.18518518f);
    }
    std::vector<Vector3>& P = ControlPoints_;
    P.assign(static_cast<size_t>(CtrlNumber_), Vector3::zero());
    // The end points are control points themselves, and their neighbours lie along the end
    // directions. That leaves P[2] to P[n] unknown.
    P[0] = q[0];
    P[1] = q[0] + d0;
    P[n + 1] = q[n] - dn;
    P[n + 2] = q[n];

    float b[4];
    if (N == 3) {
        // Three points leave a single unknown, solved directly from the condition at the middle
        // point.
        BasisFuns(Knots_[4], b);
        P[2] = (q[1] - P[1] * b[0] - P[3] * b[2]) / b[1];
        return true;
    }
    // The tridiagonal system of the interior points, solved forwards, then back.
    std::vector<float> dd(static_cast<size_t>(n + 1), 0.0f);
    BasisFuns(Knots_[4], b);
    float den = b[1];
    P[2] = (q[1] - P[1] * b[0]) / den;
    for (int i = 3; i < n; ++i) {
        // Uses b[2] of the previous row, so it must come before BasisFuns overwrites b. Row i says
        // that P[i - 1], P[i] and P[i + 1], weighted by b, give q[i - 1]; the forward pass removes
        // P[i - 1].
        dd[i] = b[2] / den;
        BasisFuns(Knots_[i + 2], b);
        den = b[1] - b[0] * dd[i];
        P[i] = (q[i - 1] - P[i - 1] * b[0]) / den;
    }
    dd[n] = b[2] / den;
    BasisFuns(Knots_[n + 2], b);
    den = b[1] - b[0] * dd[n];
    // P[n + 1] is already known, so its share moves to the right-hand side.
    P[n] = (q[n - 1] - P[n + 1] * b[2] - P[n - 1] * b[0]) / den;
    // Runs downwards because P[i] needs the finished P[i + 1].
    for (int i = n - 1; i >= 2; --i) P[i] = P[i] - P[i + 1] * dd[i + 1];
    return true;
}

Vector3 BSpline::ComputePosition(float value) const {
    if (!IsBuilt()) return Vector3::zero();
    const float u = Clamp01(value);
    const int s = GetIntervalIndex(u);
    Vector3 c[4];
    for (int k = 0; k < 4; ++k) c[k] = ControlPoints_[s - 3 + k];
    // De Boor's scheme: three rounds of blending neighbours reduce four control points to the
    // point on the curve. Going up in k lets it work in place, since c[k + 1] still holds the
    // previous round's value.
    for (int r = 1; r <= 3; ++r)
        for (int k = 0; k <= 3 - r; ++k) {
            const float hi = Knots_[s + k + 1], lo = Knots_[s + k + r - 3];
            c[k] = (c[k] * (hi - u) + c[k + 1] * (u - lo)) / (hi - lo);
        }
    return c[0];
}

// Adds up ten straight chords at equal parameter steps, so the result is an approximation that can
// fall short on strong bends. It is kept until the curve is rebuilt; a negative _length means not
// measured yet.
float BSpline::Length() {
    if (!IsBuilt()) return 0;
    if (_length < 0) {
        float sum = 0;
        Vector3 prev = ComputePosition(0);
        for (int i = 1; i <= 10; ++i) {
            const Vector3 p = ComputePosition(static_cast<float>(i) / 10.0f);
            sum += Distance(p, prev);
            prev = p;
        }
        _length = sum;
    }
    return _length;
}

bool BSpline::ComputPositionInTangentPlane(float value, float x, float y, bool isReverse, engine::Transform* target,
                                           Vector3 base1, bool ignoreCache) {
    if (!IsBuilt() || !target) return false;
    const float u = Clamp01(value);
    // A cache hit sets the position alone, on the straight line between the window's ends: the
    // rotation stays, and x, y, base1 and isReverse are not read. Pass ignoreCache when those have
    // changed. After a computation at 0.5 the window is 0.45 to 0.55, so 0.52 gives w = 0.7.
    if (!ignoreCache && cacheValue1 <= u && u <= cacheValue2) {
        const float w = (u - cacheValue1) * cacheInv;
        target->SetPosition(cachePos1 * (1.0f - w) + cachePos2 * w);
        return true;
    }
    const Vector3 p = ComputePosition(u);
    cacheValue1 = Clamp01(u - 0.05f);
    cachePos1 = ComputePosition(cacheValue1);
    cacheValue2 = Clamp01(u + 0.05f);
    cachePos2 = ComputePosition(cacheValue2);
    // Near an end the window is cut to one side, but it keeps some width: at u = 0 it runs from 0
    // to 0.05 and cacheInv is 20.
    cacheInv = 1.0f / (cacheValue2 - cacheValue1);

    const Vector3 tangent = Normalized(cachePos2 - cachePos1);
    // A base along the tangent leaves no side direction: it is nudged off the tangent.
    // (Testing the dot product for 0 instead would nudge every base across the tangent,
    // the usual case, and never this one.)
    if (Vector3::Cross(tangent, Normalized(base1)).Magnitude() < 1e-6f) {
        base1.z += 0.001f;
        base1 = Normalized(base1);
    }
    const Vector3 side = Normalized(Vector3::Cross(tangent, base1));
    // base1 is not normalised unless it was nudged, so x counts in lengths of base1, while y
    // counts in plain units.
    const Vector3 offset = base1 * x + side * y;
    target->SetPosition(p + offset);
    // Shifted so that later cache hits include this call's offset.
    cachePos1 = cachePos1 + offset;
    cachePos2 = cachePos2 + offset;
    target->SetRotation(LookRotation(isReverse ? -tangent : tangent, base1));
    // True is kept for answers from the cache; a fresh placement returns false, as does a curve
    // not built or a null target.
    return false;
}

}  // namespace BX::Math
