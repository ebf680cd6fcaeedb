#pragma once
// A 2-D polygon collider: one or more closed paths of points in its object's local
// space, shifted by `offset`. Headless there is no physics: it answers whether a world
// point lies inside (Physics2DRaycaster asks it) and keeps its points for those who read
// them. A point inside an odd number of paths is inside (paths cut holes). Main thread
// only.
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"
#include "platform/engine/ObjectMessage.h"

namespace ui {

class PolygonCollider2D : public engine::Collider2D {
public:
    engine::Vector2 offset;

    int pathCount() const { return static_cast<int>(paths_.size()); }
    // A path that does not exist is empty.
    const std::vector<engine::Vector2>& GetPath(int index) const;
    // A path past the last makes the paths in between empty.
    void SetPath(int index, std::vector<engine::Vector2> points);
    void SetPathCount(int count);
    // The first path.
    const std::vector<engine::Vector2>& points() const { return GetPath(0); }
    void SetPoints(std::vector<engine::Vector2> points) { SetPath(0, std::move(points)); }

    // Whether a world point (its x and y, on the collider's plane) lies inside.
    bool OverlapPoint(engine::Vector2 world) const;

    void OnEnable() override;
    void OnDisable() override;

    // The enabled colliders in the order they were enabled; a handle may have gone
    // null, and a collider's object may be inactive.
    static const std::vector<engine::Handle<PolygonCollider2D>>& Enabled();

private:
    std::vector<std::vector<engine::Vector2>> paths_{{}};
};

}  // namespace ui
