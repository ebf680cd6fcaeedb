#pragma once
// BX::Math::BSpline: the cubic B-spline that passes through a list of points at their
// chord-length parameters (global interpolation with end derivatives): clamped knots, two
// extra control points set from parabolic end tangents, or from one shared direction
// when the curve closes on itself. Evaluation is de Boor's algorithm.
#include <span>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace BX::Math {

class BSpline {
public:
    static constexpr float TOLER = 1e-10f;
    static constexpr int OrderNumber_ = 4;

    BSpline() = default;
    // Builds the curve at once (an unbuilt curve when the points do not make one).
    explicit BSpline(std::span<const engine::Vector3> discretePoints);

    // Builds the curve through the points. Repeats of the point before are passed over (a
    // point twice in a row adds nothing to the path and would make the system singular);
    // false, and no curve, with fewer than three points left.
    bool GenerateInterpolationCurve(std::span<const engine::Vector3> points);
    bool IsBuilt() const { return CtrlNumber_ > 0; }

    // The point at value in [0, 1] (clamped; NaN is 0). The origin without a curve.
    engine::Vector3 ComputePosition(float value) const;
    // The length of the 10-segment polyline through 11 samples, measured on first use;
    // 0 without a curve.
    float Length();

    // Places the target on the curve at value, offset by x along base1 and y across the
    // tangent, and turns it to look along the curve (backwards with isReverse) with base1
    // up. Positions within 0.05 of the last miss are interpolated from a cache (true,
    // rotation untouched); a miss computes anew and refills the cache (false). False and
    // nothing moved without a curve or target.
    bool ComputPositionInTangentPlane(float value, float x, float y, bool isReverse, engine::Transform* target,
                                      engine::Vector3 base1, bool ignoreCache = false);

    const std::vector<float>& Knots() const { return Knots_; }
    const std::vector<engine::Vector3>& ControlPoints() const { return ControlPoints_; }
    int CtrlNumber() const { return CtrlNumber_; }

private:
    static void ChordalParam(std::span<const engine::Vector3> points, std::vector<float>& params);
    void CreateKnotsConsiderDrivatives(const std::vector<float>& params);
    static engine::Vector3 EstimateParabolicTangent(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2);
    int FindSpan(float u) const;
    void BasisFuns(float u, float (&b)[4]) const;
    int GetIntervalIndex(float u) const;

    std::vector<float> Knots_;
    std::vector<engine::Vector3> ControlPoints_;
    int CtrlNumber_ = 0;
    float _length = -1;
    float cacheValue1 = -1, cacheValue2 = -1;
    float cacheInv = 1;
    engine::Vector3 cachePos1, cachePos2;
};

}  // namespace BX::Math
