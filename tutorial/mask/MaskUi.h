#pragma once
// What the tutorial mask needs of the 2-D UI layer, in one narrow seam: where UI
// rectangles sit on the screen and in each other's space, the on-screen meshes of a scene
// object, and the event system's ray cast and hierarchy dispatch. The mask reaches the UI
// layer only through the seam in use (FTUEMask::SetUi), so the layer's own types never
// appear in the mask.
//
// FlatMaskUi is the seam until the UI layer provides one: a flat screen on which world x
// and y are screen pixels (every rectangle on a screen-space overlay canvas of scale 1),
// no meshes, and an event system with nothing to hit.
#include <optional>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/SceneObject.h"
#include "tutorial/mask/MaskGeometry.h"

namespace BX::FTUE {

enum class MaskPointerEventKind { Down, Up, Click };

// What the mask reads of a pointer event: where it is, in screen pixels.
struct MaskPointerEvent {
    engine::Vector2 position;
};

struct MaskRaycastHit {
    engine::Handle<engine::SceneObject> object;
};

// A mesh component under a scene object and the object that carries it; no bounds when
// the component has no mesh data.
struct MaskMeshBounds {
    engine::Handle<engine::SceneObject> carrier;
    std::optional<std::pair<engine::Vector3, engine::Vector3>> localBounds;  // minimum, maximum corner
};

class IMaskUi {
public:
    virtual ~IMaskUi() = default;
    // The bottom-left and top-right world corners of a UI rectangle projected to the
    // screen by its canvas's render mode; nothing when no canvas is on it or above it.
    virtual std::optional<MaskGeometry::Corners> ScreenCorners(engine::RectTransform& rect) = 0;
    // A screen point in the local space of a UI rectangle (through its canvas's camera
    // unless the canvas is a screen-space overlay).
    virtual engine::Vector2 ScreenToLocal(engine::RectTransform& rect, engine::Vector2 screen) = 0;
    // A world point on the screen, by the scene's main camera.
    virtual engine::Vector2 WorldToScreen(engine::Vector3 world) = 0;
    // The active mesh components under root (root included), then the active skinned
    // meshes, in that order; appended to out.
    virtual void CollectMeshes(engine::SceneObject& root, std::vector<MaskMeshBounds>& out) = 0;
    // Every ray-cast target under the pointer, nearest first, through all ray casters;
    // appended to out.
    virtual void RaycastAll(const MaskPointerEvent& event, std::vector<MaskRaycastHit>& out) = 0;
    // Runs the event on the nearest object of object's parent chain that handles it;
    // returns that object, or nullptr when none does.
    virtual engine::SceneObject* ExecuteHierarchy(engine::SceneObject& object, MaskPointerEventKind kind,
                                                  const MaskPointerEvent& event) = 0;
};

class FlatMaskUi : public IMaskUi {
public:
    std::optional<MaskGeometry::Corners> ScreenCorners(engine::RectTransform& rect) override;
    engine::Vector2 ScreenToLocal(engine::RectTransform& rect, engine::Vector2 screen) override;
    engine::Vector2 WorldToScreen(engine::Vector3 world) override { return {world.x, world.y}; }
    void CollectMeshes(engine::SceneObject&, std::vector<MaskMeshBounds>&) override {}
    void RaycastAll(const MaskPointerEvent&, std::vector<MaskRaycastHit>&) override {}
    engine::SceneObject* ExecuteHierarchy(engine::SceneObject&, MaskPointerEventKind, const MaskPointerEvent&) override {
        return nullptr;
    }
};

// The local rectangle of a UI rectangle: its size around its pivot.
MaskGeometry::Corners LocalRectOf(const engine::RectTransform& rect);

}  // namespace BX::FTUE
