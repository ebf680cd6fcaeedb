/*
 * Turns a scene record into a component: the registered factory adds it to the owning object, then
 * copies the number triples of the JSON list in their order.
 */
#include "presentation/math/BSplineHolder.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/ObjectTree.h"

namespace BX::Math {

void BSplineHolder::RegisterComponentType() {
    engine::ComponentTypes::Register("BSplineHolder", [](engine::SceneObject& owner, const nlohmann::json& data) {
        auto* holder = owner.AddComponent<BSplineHolder>();
        const auto it = data.find("controlPoints");
        // Without a usable list the object still gets its component, with no points.
        if (it == data.end() || !it->is_array()) return static_cast<engine::Component*>(holder);
        for (const auto& p : *it) {
            if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number()) {
                engine::Log::Error("BSplineHolder '" + owner.name() + "': a control point is not [x, y, z]: " + p.dump());
                // Later points close the gap: good, bad, good gives two points, at indices 0 and
                // 1.
                continue;
            }
            holder->controlPoints.push_back({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
        }
        return static_cast<engine::Component*>(holder);
    });
}

}  // namespace BX::Math
