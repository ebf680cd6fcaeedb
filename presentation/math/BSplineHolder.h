#pragma once
// BX::Math::BSplineHolder: a component that holds the control points of a curve as the
// scene data sets them (component record "BSplineHolder", {"controlPoints": [[x, y, z],
// ...]}); it does nothing with them itself.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace BX::Math {

class BSplineHolder final : public engine::Component {
public:
    std::vector<engine::Vector3> controlPoints;

    // Lets scene files carry the component; points that are not three numbers are logged
    // and skipped.
    static void RegisterComponentType();
};

}  // namespace BX::Math
