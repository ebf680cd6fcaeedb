#pragma once
// An axis-aligned box (centre and half extents), as the scroll view measures its
// content and view. Plain data.
#include <algorithm>

#include "platform/engine/Math.h"

namespace ui {

struct Bounds {
    engine::Vector3 center;
    engine::Vector3 extents;

    Bounds() = default;
    Bounds(engine::Vector3 c, engine::Vector3 size) : center(c), extents(size * 0.5f) {}

    engine::Vector3 size() const { return extents * 2; }
    engine::Vector3 min() const { return center - extents; }
    engine::Vector3 max() const { return center + extents; }
    void SetMinMax(engine::Vector3 mn, engine::Vector3 mx) {
        extents = (mx - mn) * 0.5f;
        center = mn + extents;
    }
    void Encapsulate(engine::Vector3 p) {
        const engine::Vector3 mn = min(), mx = max();
        SetMinMax({std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)},
                  {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)});
    }
    bool operator==(const Bounds&) const = default;
};

}  // namespace ui
