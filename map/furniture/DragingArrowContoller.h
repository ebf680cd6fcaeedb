#pragma once
// The placement outline of a piece being placed: an arrow at the centre of its footprint
// and a red or green outline through the centres of the footprint's four corner cells
// (green where the piece can be placed). Footprint cells are isometric: cell (x, y) lies
// at ((x - y) * 0.25, (x + y) * 0.125, 0) from the origin cell, x towards the upper right
// of the screen, y towards the upper left. Main thread only.
#include "platform/engine/Handle.h"
#include "platform/ui/LineRenderer.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace BX::Map {

class DragingArrowContoller : public engine::Component {
public:
    // Set on the scene template.
    engine::Handle<engine::SceneObject> arrow;
    engine::Handle<engine::SceneObject> redShadow;
    engine::Handle<engine::SceneObject> greenShadow;
    // Looked up on the two outlines when the component starts.
    engine::Handle<ui::LineRenderer> redShadowLineRender;
    engine::Handle<ui::LineRenderer> greenShadowLineRender;

    // Shows or hides the arrow and both outlines together.
    void SetVisible(bool visible);
    // The arrow at the centre of a w x h footprint.
    void SetArrowPosition(engine::Vector2 size);
    // Both outlines through the footprint's corner cells; the green one shown when the
    // piece can be placed, else the red one. The arrow is not touched.
    void DrawShadow(engine::Vector2 size, bool canBePlaced);
    // The local position of a footprint cell.
    static engine::Vector3 cellToWorld(engine::Vector2 cell);

    void Start() override;
};

}  // namespace BX::Map
