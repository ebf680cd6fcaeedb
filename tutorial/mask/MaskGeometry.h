#pragma once
// The tutorial mask's geometry as pure functions: holes scaled about their centre, the
// dimming bands around a hole inside the mask's own area, the diamond hole's corner
// triangles, and the screen rectangle of projected mesh bounds. Mesh pieces append to the
// caller's vertex and index lists (three indices per triangle).
#include <span>
#include <vector>

#include "platform/engine/Math.h"

namespace BX::FTUE::MaskGeometry {

using engine::Vector2;
using engine::Vector3;

// Lower-left and upper-right corners.
struct Corners {
    Vector2 lb, rt;
    bool operator==(const Corners&) const = default;
};

struct DiamondPoints {
    Vector2 top, right, bottom, left;
};

// Both corners moved towards (scale < 1) or away from the centre.
Corners ScaleAboutCentre(Corners c, float scale);
// The mask's local rectangle grown by 10 units on each side: all dimming is built inside it.
Corners OwnArea(Vector2 rectMin, Vector2 rectMax);

// Vertices lb, (lb.x, rt.y), rt, (rt.x, lb.y); triangles (n, n+1, n+2), (n+2, n+3, n).
void AddRectangle(std::vector<Vector3>& positions, std::vector<int>& indices, Vector2 lb, Vector2 rt);
void AddTriangle(std::vector<Vector3>& positions, std::vector<int>& indices, Vector2 a, Vector2 b, Vector2 c);
// Up to four rectangles around the hole, in this order, each only when it has room: left
// and right over the own area's full height, top and bottom over the hole's width. They
// are not clipped to the own area.
void AddBands(std::vector<Vector3>& positions, std::vector<int>& indices, Corners own, Corners hole);

// The diamond through the edge midpoints of a rectangle.
DiamondPoints DiamondThrough(Corners c);
// The diamond's bounding box.
Corners BoxOf(const DiamondPoints& d);
// The four triangles that fill the box's corners outside the diamond.
void AddDiamondCorners(std::vector<Vector3>& positions, std::vector<int>& indices, const DiamondPoints& d);

// The screen rectangle of mesh bounds whose minimum and maximum corners were projected to
// the screen: the running minimum and maximum, each pair put back in order after every
// step. No bounds: the empty rectangle at (0, 0).
Corners FoldProjectedBounds(std::span<const Corners> projected);

}  // namespace BX::FTUE::MaskGeometry
