/*
 * Derives a rectangle's local corners from its size and pivot, and carries points between that
 * space and the flat screen with the rectangle's own transform, dropping z.
 */
#include "tutorial/mask/MaskUi.h"

namespace BX::FTUE {

MaskGeometry::Corners LocalRectOf(const engine::RectTransform& rect) {
    engine::Vector2 size = rect.size(), pivot = rect.pivot();
    // Size (200, 100) with pivot (0.5, 0) spans (-100, 0) to (100, 100).
    engine::Vector2 min{-pivot.x * size.x, -pivot.y * size.y};
    return {min, min + size};
}

std::optional<MaskGeometry::Corners> FlatMaskUi::ScreenCorners(engine::RectTransform& rect) {
    MaskGeometry::Corners local = LocalRectOf(rect);
    engine::Vector3 lb = rect.transform().TransformPoint({local.lb.x, local.lb.y, 0});
    engine::Vector3 rt = rect.transform().TransformPoint({local.rt.x, local.rt.y, 0});
    return MaskGeometry::Corners{{lb.x, lb.y}, {rt.x, rt.y}};
}

engine::Vector2 FlatMaskUi::ScreenToLocal(engine::RectTransform& rect, engine::Vector2 screen) {
    engine::Vector3 p = rect.transform().InverseTransformPoint({screen.x, screen.y, 0});
    return {p.x, p.y};
}

}  // namespace BX::FTUE
