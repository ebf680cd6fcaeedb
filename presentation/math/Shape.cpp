/*
 * Tests points against shapes with inclusive comparisons.
 */
#include "presentation/math/Shape.h"

#include "foundation/extensions/GeometryUtil.h"

namespace BX::Math {

bool Rectangle::Contains(engine::Vector2 p) const {
    return lb.x <= p.x && p.x <= rt.x && lb.y <= p.y && p.y <= rt.y;
}

// Each call takes an edge and the corner after it as the reference side, so clockwise and
// anticlockwise corners both work.
bool Diamond::Contains(engine::Vector2 p) const {
    using Util::GeometryUtil;
    return GeometryUtil::SameSide(top, right, bottom, p) && GeometryUtil::SameSide(right, bottom, left, p) &&
           GeometryUtil::SameSide(bottom, left, top, p) && GeometryUtil::SameSide(left, top, right, p);
}

}  // namespace BX::Math
