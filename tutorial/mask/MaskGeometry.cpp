/*
 * Builds the pieces of a dimming mesh by plain arithmetic on corner pairs, keeping no state. A
 * rectangular hole needs only the bands around it; a diamond is first boxed, so that bands can go
 * around the box and four triangles fill the box's corners. Pieces append to the caller's lists,
 * so emptying these between rebuilds is up to the caller.
 */
#include "tutorial/mask/MaskGeometry.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace BX::FTUE::MaskGeometry {

// At scale 0.95, corners (100, 100) and (200, 200) become (102.5, 102.5) and (197.5, 197.5).
Corners ScaleAboutCentre(Corners c, float scale) {
    Vector2 centre = (c.lb + c.rt) * 0.5f;
    return {(c.lb - centre) * scale + centre, (c.rt - centre) * scale + centre};
}

Corners OwnArea(Vector2 rectMin, Vector2 rectMax) {
    constexpr float kMargin = 10;
    return {{rectMin.x - kMargin, rectMin.y - kMargin}, {rectMax.x + kMargin, rectMax.y + kMargin}};
}

void AddRectangle(std::vector<Vector3>& positions, std::vector<int>& indices, Vector2 lb, Vector2 rt) {
    // Taken before the pushes, so the indices point at this piece's own vertices, behind those
    // already in the list.
    int n = static_cast<int>(positions.size());
    positions.push_back({lb.x, lb.y, 0});
    positions.push_back({lb.x, rt.y, 0});
    positions.push_back({rt.x, rt.y, 0});
    positions.push_back({rt.x, lb.y, 0});
    indices.insert(indices.end(), {n, n + 1, n + 2, n + 2, n + 3, n});
}

void AddTriangle(std::vector<Vector3>& positions, std::vector<int>& indices, Vector2 a, Vector2 b, Vector2 c) {
    int n = static_cast<int>(positions.size());
    positions.push_back({a.x, a.y, 0});
    positions.push_back({b.x, b.y, 0});
    positions.push_back({c.x, c.y, 0});
    indices.insert(indices.end(), {n, n + 1, n + 2});
}

// Own area (0, 0)-(100, 100) with hole (40, 40)-(60, 60) gives x 0-40 and 60-100 at full height,
// then y 60-100 and 0-40 between them, sharing edges without overlap. A hole of zero width drops
// the last two, and the first two meet at its x.
void AddBands(std::vector<Vector3>& positions, std::vector<int>& indices, Corners own, Corners hole) {
    const Vector2 sLb = own.lb, sRt = own.rt, hLb = hole.lb, hRt = hole.rt;
    if (sLb.x < hLb.x && sLb.y < sRt.y) AddRectangle(positions, indices, {sLb.x, sLb.y}, {hLb.x, sRt.y});
    if (hRt.x < sRt.x && sLb.y < sRt.y) AddRectangle(positions, indices, {hRt.x, sLb.y}, {sRt.x, sRt.y});
    if (hLb.x < hRt.x && hRt.y < sRt.y) AddRectangle(positions, indices, {hLb.x, hRt.y}, {hRt.x, sRt.y});
    if (hLb.x < hRt.x && sLb.y < hLb.y) AddRectangle(positions, indices, {hLb.x, sLb.y}, {hRt.x, hLb.y});
}

// Corners (0, 0) and (10, 6) give top (5, 6), right (10, 3), bottom (5, 0) and left (0, 3); BoxOf
// turns these back into the same corners.
DiamondPoints DiamondThrough(Corners c) {
    float mx = (c.lb.x + c.rt.x) / 2;
    float my = (c.lb.y + c.rt.y) / 2;
    return {{mx, c.rt.y}, {c.rt.x, my}, {mx, c.lb.y}, {c.lb.x, my}};
}

Corners BoxOf(const DiamondPoints& d) { return {{d.left.x, d.bottom.y}, {d.right.x, d.top.y}}; }

void AddDiamondCorners(std::vector<Vector3>& positions, std::vector<int>& indices, const DiamondPoints& d) {
    Vector2 lowerLeft{d.left.x, d.bottom.y}, upperLeft{d.left.x, d.top.y};
    Vector2 upperRight{d.right.x, d.top.y}, lowerRight{d.right.x, d.bottom.y};
    AddTriangle(positions, indices, d.bottom, lowerLeft, d.left);
    AddTriangle(positions, indices, d.left, upperLeft, d.top);
    AddTriangle(positions, indices, d.top, upperRight, d.right);
    AddTriangle(positions, indices, d.right, lowerRight, d.bottom);
}

Corners FoldProjectedBounds(std::span<const Corners> projected) {
    if (projected.empty()) return {};
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Infinite seeds let the first box set all four limits; seeds of 0 would stretch the result to
    // the screen's origin.
    float xMin = kInf, yMin = kInf, xMax = -kInf, yMax = -kInf;
    for (const Corners& b : projected) {
        xMin = std::min(xMin, b.lb.x);
        yMin = std::min(yMin, b.lb.y);
        xMax = std::max(xMax, b.rt.x);
        yMax = std::max(yMax, b.rt.y);
        if (xMin > xMax) std::swap(xMin, xMax);
        if (yMin > yMax) std::swap(yMin, yMax);
    }
    return {{xMin, yMin}, {xMax, yMax}};
}

}  // namespace BX::FTUE::MaskGeometry
