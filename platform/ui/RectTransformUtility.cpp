/*
 * Computes where UI rectangles lie and changes their anchors, size and pivot along one axis.
 * Corners start from LocalRect, which is relative to the pivot, and pass through world space into
 * whichever space is asked for. Screen tests go the other way: a ray meets the rectangle's plane,
 * and the hit is taken back into local space and compared with LocalRect. The placement methods
 * select x or y through Axis, so one formula serves both directions.
 */
#include "platform/ui/RectTransformUtility.h"

#include <cmath>
#include <limits>

#include "platform/ui/ScreenProjection.h"

namespace ui {
namespace {

using engine::RectTransform;
using engine::Vector2;
using engine::Vector3;

float& Axis(Vector2& v, RectAxis a) { return a == RectAxis::Horizontal ? v.x : v.y; }
float Axis(const Vector2& v, RectAxis a) { return a == RectAxis::Horizontal ? v.x : v.y; }

Vector2 ParentSize(const RectTransform& rect) {
    const engine::Transform* p = rect.transform().parent();
    const RectTransform* pr = p ? p->sceneObject()->GetComponent<RectTransform>() : nullptr;
    // Without a parent, or with one that has no RectTransform, the size is zero, so anchors
    // contribute nothing to a rectangle's size.
    return pr ? pr->size() : Vector2{};
}

void Encapsulate(Bounds& b, bool& any, Vector3 p) {
    // The first point replaces the box instead of growing it; otherwise the default box's origin
    // would be counted in.
    if (!any) {
        b = Bounds(p, {});
        any = true;
    } else {
        b.Encapsulate(p);
    }
}

void CollectBounds(const engine::Transform& root, const engine::Transform& t, Bounds& b, bool& any) {
    if (const auto* rect = t.sceneObject()->GetComponent<RectTransform>()) {
        // Objects without a RectTransform add no corners, but the walk still goes on to their
        // children. Whether an object is active is not checked.
        for (const Vector3& w : RectTransformUtility::WorldCorners(*rect)) Encapsulate(b, any, root.InverseTransformPoint(w));
    }
    for (const engine::Transform* child : t.children()) CollectBounds(root, *child, b, any);
}

}  // namespace

engine::Rect RectTransformUtility::LocalRect(const RectTransform& rect) {
    const Vector2 size = rect.size();
    // A 200 by 100 rectangle with pivot (0.5, 0) gives (-100, 0, 200, 100).
    return {-rect.pivot().x * size.x, -rect.pivot().y * size.y, size.x, size.y};
}

Corners RectTransformUtility::LocalCorners(const RectTransform& rect) {
    const engine::Rect r = LocalRect(rect);
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    return {Vector3{x0, y0, 0}, Vector3{x0, y1, 0}, Vector3{x1, y1, 0}, Vector3{x1, y0, 0}};
}

Corners RectTransformUtility::WorldCorners(const RectTransform& rect) {
    Corners c = LocalCorners(rect);
    for (Vector3& v : c) v = rect.transform().TransformPoint(v);
    return c;
}

Corners RectTransformUtility::CornersIn(const RectTransform& rect, const engine::Transform& space) {
    Corners c = WorldCorners(rect);
    for (Vector3& v : c) v = space.InverseTransformPoint(v);
    return c;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screen,
                                                               const engine::Camera* camera, Vector3& world) {
    const Ray ray = ScreenProjection::ScreenPointToRay(camera, screen);
    const engine::Transform& t = rect.transform();
    const Vector3 normal = t.rotation() * Vector3{0, 0, -1};
    const float facing = Vector3::Dot(ray.direction, normal);
    // A ray almost parallel to the plane has no usable meeting point; `world` is then left
    // untouched, as it is when the plane lies behind the ray's start.
    if (std::fabs(facing) < std::numeric_limits<float>::epsilon()) return false;
    // The normal appears above and below the division, so its sign cancels out. An overlay ray
    // from z -1000 reaches an unrotated rectangle at z 0 at distance 1000.
    const float distance = Vector3::Dot(t.position() - ray.origin, normal) / facing;
    if (distance < 0) return false;
    world = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen,
                                                               const engine::Camera* camera, Vector2& local) {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screen, camera, world)) return false;
    const Vector3 p = rect.transform().InverseTransformPoint(world);
    local = {p.x, p.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen,
                                                        const engine::Camera* camera) {
    Vector2 p;
    if (!ScreenPointToLocalPointInRectangle(rect, screen, camera, p)) return false;
    const engine::Rect r = LocalRect(rect);
    // With the maximum edges left out, a point on the border between two adjoining rectangles
    // belongs to just one of them, and a rectangle of zero size contains nothing.
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

Vector2 RectTransformUtility::WorldToScreenPoint(const engine::Camera* camera, Vector3 world) {
    const Vector3 s = ScreenProjection::WorldToScreenPoint(camera, world);
    return {s.x, s.y};
}

void RectTransformUtility::SetInsetAndSizeFromParentEdge(RectTransform& rect, RectEdge edge, float inset, float size) {
    const RectAxis axis = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? RectAxis::Vertical : RectAxis::Horizontal;
    const bool end = edge == RectEdge::Top || edge == RectEdge::Right;
    const float anchor = end ? 1.0f : 0.0f;
    Vector3 anchored3 = rect.anchoredPosition3D();
    Vector2 mn = rect.anchorMin(), mx = rect.anchorMax(), sd = rect.sizeDelta();
    // Both anchors go to the same edge, so the parent's size no longer adds to the rectangle's and
    // the size delta is the size itself.
    Axis(mn, axis) = anchor;
    Axis(mx, axis) = anchor;
    Axis(sd, axis) = size;
    rect.SetAnchorMin(mn);
    rect.SetAnchorMax(mx);
    rect.SetSizeDelta(sd);
    const float pivot = Axis(rect.pivot(), axis);
    // The anchored position locates the pivot, so the pivot's share of the size is added to the
    // inset. With inset 10, size 100 and pivot 0.25, the left edge gives 10 + 25 = 35 and the
    // right edge gives -10 - 75 = -85.
    const float place = end ? -inset - size * (1 - pivot) : inset + size * pivot;
    (axis == RectAxis::Horizontal ? anchored3.x : anchored3.y) = place;
    rect.SetAnchoredPosition3D(anchored3);
}

void RectTransformUtility::SetSizeWithCurrentAnchors(RectTransform& rect, RectAxis axis, float size) {
    Vector2 sd = rect.sizeDelta();
    // Size is the anchors' share of the parent plus the size delta, so that share is subtracted.
    // For width 300 in a parent 400 wide with anchors 0.25 and 0.75, the delta becomes 300 - 200 =
    // 100.
    Axis(sd, axis) = size - Axis(ParentSize(rect), axis) * (Axis(rect.anchorMax(), axis) - Axis(rect.anchorMin(), axis));
    rect.SetSizeDelta(sd);
}

void RectTransformUtility::FlipLayoutOnAxis(RectTransform& rect, RectAxis axis, bool keepPositioning, bool recursive) {
    // Children are mirrored with keepPositioning false, whatever the caller passed for this
    // rectangle, so their anchors and positions flip as well.
    if (recursive)
        for (engine::Transform* child : rect.transform().children())
            if (auto* r = child->sceneObject()->GetComponent<RectTransform>()) FlipLayoutOnAxis(*r, axis, false, true);
    // The anchored position is read before anything moves, so it is the one mirrored.
    Vector3 anchored3 = rect.anchoredPosition3D();
    Vector2 pivot = rect.pivot();
    Axis(pivot, axis) = 1 - Axis(pivot, axis);
    if (keepPositioning) {
        rect.SetPivot(pivot);
        rect.SetAnchoredPosition3D(anchored3);
        return;
    }
    Vector2 mn = rect.anchorMin(), mx = rect.anchorMax();
    const float oldMin = Axis(mn, axis);
    // Mirroring swaps the roles of the two anchors, which keeps the minimum below the maximum: 0
    // and 0.25 become 0.75 and 1. The old minimum is saved because this line overwrites it.
    Axis(mn, axis) = 1 - Axis(mx, axis);
    Axis(mx, axis) = 1 - oldMin;
    float& a = axis == RectAxis::Horizontal ? anchored3.x : anchored3.y;
    a = -a;
    rect.SetPivot(pivot);
    rect.SetAnchorMin(mn);
    rect.SetAnchorMax(mx);
    rect.SetAnchoredPosition3D(anchored3);
}

Bounds RectTransformUtility::CalculateRelativeRectTransformBounds(const engine::Transform& root,
                                                                  const engine::Transform& child) {
    Bounds b;
    // Stays false when no rectangle is found, and the default box is returned.
    bool any = false;
    CollectBounds(root, child, b, any);
    return b;
}

}  // namespace ui
