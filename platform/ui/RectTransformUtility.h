#pragma once
// Geometry of UI rectangles beyond what engine::RectTransform keeps (anchors, pivot,
// size delta, anchored position): the local rectangle and its corners, the corners in
// the world or in another object's space, screen points into a rectangle, and the edge
// placements that layouts use. Corners come in the engine's order: bottom-left,
// top-left, top-right, bottom-right. Main thread only.
#include <array>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Camera.h"
#include "platform/engine/RectTransform.h"
#include "platform/ui/Bounds.h"

namespace ui {

using Corners = std::array<engine::Vector3, 4>;

enum class RectEdge : int { Left = 0, Right = 1, Top = 2, Bottom = 3 };
enum class RectAxis : int { Horizontal = 0, Vertical = 1 };

class RectTransformUtility {
public:
    // The rectangle in its own local space: (x, y) its bottom-left corner relative to the
    // pivot, then its size.
    static engine::Rect LocalRect(const engine::RectTransform& rect);
    static Corners LocalCorners(const engine::RectTransform& rect);
    static Corners WorldCorners(const engine::RectTransform& rect);
    // The world corners taken into the local space of `space` (another rectangle's
    // transform, say), z included.
    static Corners CornersIn(const engine::RectTransform& rect, const engine::Transform& space);

    // Where the ray through the screen point meets the rectangle's plane, in the
    // rectangle's local space (relative to its pivot). False when the ray runs along the
    // plane. `camera` is the canvas's event camera (null for a screen-space overlay).
    static bool ScreenPointToLocalPointInRectangle(const engine::RectTransform& rect, engine::Vector2 screen,
                                                   const engine::Camera* camera, engine::Vector2& local);
    static bool ScreenPointToWorldPointInRectangle(const engine::RectTransform& rect, engine::Vector2 screen,
                                                   const engine::Camera* camera, engine::Vector3& world);
    // Inside the local rectangle: minimum edges included, maximum edges excluded.
    static bool RectangleContainsScreenPoint(const engine::RectTransform& rect, engine::Vector2 screen,
                                             const engine::Camera* camera);
    static engine::Vector2 WorldToScreenPoint(const engine::Camera* camera, engine::Vector3 world);

    // Anchors the rectangle to one edge of its parent, `inset` from it, with `size` along
    // that axis (the layout groups place their children this way).
    static void SetInsetAndSizeFromParentEdge(engine::RectTransform& rect, RectEdge edge, float inset, float size);
    // Gives the rectangle that size along the axis, keeping its anchors and its pivot's
    // place.
    static void SetSizeWithCurrentAnchors(engine::RectTransform& rect, RectAxis axis, float size);
    // Mirrors the rectangle's pivot (and, unless keepPositioning, its anchors and
    // anchored position) on the axis; with recursive, its child rectangles too.
    static void FlipLayoutOnAxis(engine::RectTransform& rect, RectAxis axis, bool keepPositioning, bool recursive);

    // The box around every rectangle at or below `child`, in the local space of `root`
    // (an empty box at the origin when there is none).
    static Bounds CalculateRelativeRectTransformBounds(const engine::Transform& root, const engine::Transform& child);
};

}  // namespace ui
