/*
 * Places the arrow and the two outlines by turning footprint cells into local positions with
 * cellToWorld. Start must run before DrawShadow, or the line handles are empty and no corners are
 * set. SetVisible(true) turns on both outlines, and a DrawShadow after it leaves just one.
 */
#include "map/furniture/DragingArrowContoller.h"

#include <vector>

namespace BX::Map {
namespace {

void SetActive(const engine::Handle<engine::SceneObject>& object, bool active) {
    if (engine::SceneObject* o = object.Get()) o->SetActive(active);
}

ui::LineRenderer* LineOf(const engine::Handle<engine::SceneObject>& object) {
    engine::SceneObject* o = object.Get();
    return o ? o->GetComponent<ui::LineRenderer>() : nullptr;
}

}  // namespace

// Cell (2, 1) lands at (0.25, 0.375).
engine::Vector3 DragingArrowContoller::cellToWorld(engine::Vector2 cell) {
    return {(cell.x - cell.y) * 0.25f, (cell.x + cell.y) * 0.125f, 0};
}

void DragingArrowContoller::Start() {
    redShadowLineRender = LineOf(redShadow);
    greenShadowLineRender = LineOf(greenShadow);
}

void DragingArrowContoller::SetVisible(bool visible) {
    SetActive(arrow, visible);
    SetActive(redShadow, visible);
    SetActive(greenShadow, visible);
}

// Cells count from 0, so the middle is (size - 1) / 2: a 3 x 2 footprint centres on cell (1, 0.5),
// at (0.125, 0.1875).
void DragingArrowContoller::SetArrowPosition(engine::Vector2 size) {
    if (engine::SceneObject* a = arrow.Get())
        a->transform().SetLocalPosition(cellToWorld({(size.x - 1) / 2, (size.y - 1) / 2}));
}

void DragingArrowContoller::DrawShadow(engine::Vector2 size, bool canBePlaced) {
    const float w = size.x - 1, h = size.y - 1;
    // The centres of the four corner cells; whether the line closes is the renderer's own.
    const std::vector<engine::Vector3> corners = {cellToWorld({0, 0}), cellToWorld({0, h}), cellToWorld({w, h}),
                                                  cellToWorld({w, 0})};
    // Both lines get the corners, whichever is shown. A 1 x 1 footprint puts all four on the
    // origin.
    for (const auto& line : {redShadowLineRender, greenShadowLineRender})
        if (ui::LineRenderer* l = line.Get()) l->SetPositions(corners);
    SetActive(redShadow, !canBePlaced);
    SetActive(greenShadow, canBePlaced);
}

}  // namespace BX::Map
