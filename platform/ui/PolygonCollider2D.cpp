/*
 * Decides whether a world point lies inside a collider's closed paths and keeps the list of
 * enabled colliders. OverlapPoint takes the point into local space, removes the offset and
 * combines the even-odd results of the paths. OnEnable and OnDisable maintain the shared list that
 * Enabled hands out.
 */
#include "platform/ui/PolygonCollider2D.h"

#include <algorithm>

#include "platform/ui/detail/EnabledList.h"

namespace ui {
namespace {

detail::EnabledList<PolygonCollider2D>& Registry() {
    static detail::EnabledList<PolygonCollider2D> s;
    return s;
}

// Even-odd rule: a ray towards +x crosses the path's edges an odd number of times.
bool InsidePath(const std::vector<engine::Vector2>& path, engine::Vector2 p) {
    bool inside = false;
    const size_t n = path.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const engine::Vector2 a = path[i], b = path[j];
        // The one-sided height test counts a corner shared by two edges once and skips level
        // edges, so the division never meets zero. In the square (0,0) to (2,2), point (1,1)
        // crosses only the edge at x = 2.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

}  // namespace

const std::vector<engine::Vector2>& PolygonCollider2D::GetPath(int index) const {
    static const std::vector<engine::Vector2> kEmpty;
    return index >= 0 && index < pathCount() ? paths_[index] : kEmpty;
}

void PolygonCollider2D::SetPath(int index, std::vector<engine::Vector2> points) {
    if (index < 0) return;
    if (index >= pathCount()) paths_.resize(index + 1);
    paths_[index] = std::move(points);
}

void PolygonCollider2D::SetPathCount(int count) { paths_.resize(std::max(0, count)); }

bool PolygonCollider2D::OverlapPoint(engine::Vector2 world) const {
    const engine::Vector3 local = transform().InverseTransformPoint({world.x, world.y, transform().position().z});
    const engine::Vector2 p{local.x - offset.x, local.y - offset.y};
    bool inside = false;
    // Each containing path flips the answer, so a point in an outer path and its hole ends
    // outside.
    for (const auto& path : paths_)
        if (path.size() >= 3 && InsidePath(path, p)) inside = !inside;
    return inside;
}

void PolygonCollider2D::OnEnable() { Registry().Add(this); }

void PolygonCollider2D::OnDisable() { Registry().Remove(this); }

const std::vector<engine::Handle<PolygonCollider2D>>& PolygonCollider2D::Enabled() { return Registry().items(); }

}  // namespace ui
