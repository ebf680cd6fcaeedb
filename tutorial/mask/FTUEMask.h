#pragma once
// The tutorial's dimming layer: a UI graphic over its own rectangle that draws one
// colour everywhere except in holes over the UI element or scene object the player is
// meant to touch. It is a ray-cast target over its whole rectangle, holes included; its
// click areas (hit shapes, in screen space, tested in list order) decide whether a click,
// press or release is passed on to what lies underneath (click-through) and which of the
// owner's callbacks runs. A press inside an area can also start a long press.
//
// Two spaces: click areas live in screen space (pixels, origin bottom-left), mesh
// vertices in mask-local space (the mask's own rectangle, relative to its pivot). A UI
// rectangle reaches the screen through its nearest canvas (overlay: no camera; screen-space
// camera: the canvas's camera; world: the canvas's camera or the main camera); screen
// points reach the mask through its own canvas's camera unless that canvas is an overlay.
//
// A hole operation enables the component and marks the mesh for rebuilding; the lists
// (click areas, vertices, indices) are the mask's own, cleared and refilled, never
// replaced. A missing target (or one under no canvas) gives a hole of zero size at screen
// (0, 0): for a mask over the screen that dims everything. Main thread only; input
// handling allocates nothing in steady state (one ray-cast list shared by every mask,
// filled and walked synchronously).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/UI.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Graphic.h"
#include "presentation/math/Shape.h"
#include "tutorial/manager/IFtueMask.h"
#include "tutorial/mask/MaskGeometry.h"

namespace BX::FTUE {

// The long-press modes of the framework's buttons.
enum class LongPressStatus : int32_t { DISABLE = 0, ONCE = 1, MULTIPLY = 2 };

class FTUEMask final : public ui::Graphic,
                       public IFtueMask,
                       public ui::IPointerClickHandler,
                       public ui::IPointerDownHandler,
                       public ui::IPointerUpHandler {
public:
    LongPressStatus longPressStatus = LongPressStatus::DISABLE;
    float timeThreshold = 0.2f;  // long-press delay and repeat interval, seconds
    bool IsMaskVisible = true;

    void SetRectangleMask(engine::RectTransform* target = nullptr, engine::RectTransform* hint = nullptr,
                          bool clickThrough = true, engine::SceneObject* clickTarget = nullptr,
                          bool isHintCellArr = false, float scaleNum = 0.95f) override;
    void SetRectangleMaskNoHollow(engine::RectTransform* target = nullptr, engine::RectTransform* hint = nullptr,
                                  bool clickThrough = true, engine::SceneObject* clickTarget = nullptr,
                                  bool isHintCellArr = false, float scaleNum = 0.95f) override;
    // A hole over a non-UI scene object's on-screen meshes (the hole is their screen
    // rectangle by the main camera, scaled about its centre).
    void SetSceneObjectMask(engine::SceneObject* target, engine::RectTransform* hint = nullptr,
                            bool clickThrough = true, bool isHintCellArr = false, float scaleNum = 0.95f);
    void SetDiamondMask(engine::RectTransform* target = nullptr, engine::RectTransform* hint = nullptr,
                        bool clickThrough = true, engine::SceneObject* clickTarget = nullptr, float scaleNum = 0.95f);

    void SetCallback(Callback outside = nullptr, Callback inside = nullptr) override;
    void SetPointerDownCallback(Callback outside = nullptr, Callback inside = nullptr) override;
    void SetInsideCallback(Callback inside);
    void SetInsidePointerDownCallback(Callback inside);
    // Hides or shows the dimming only: areas and callbacks stay.
    void SetMaskVisible(bool visible) override;
    // Hides the dimming and disables the component (no drawing, no input).
    void DisableMask();
    // Cancels every pending delayed call of the mask (the long press).
    void CanelAllInvoke();
    engine::ClickEvent& onLongPress() { return m_OnLongPress; }
    void SetOnLongPress(engine::ClickEvent e) { m_OnLongPress = std::move(e); }
    engine::SceneObject* MaskObject() override { return sceneObject(); }

    // The event system's pointer events on the mask (scripts may call them too).
    void OnPointerClick(ui::PointerEventData& e) override;
    void OnPointerDown(ui::PointerEventData& e) override;
    void OnPointerUp(ui::PointerEventData& e) override;

    const std::vector<std::unique_ptr<Math::Shape>>& clickAreas() const { return clickRangeArr; }
    const std::vector<engine::Vector3>& positions() const { return positions_; }
    const std::vector<int>& indices() const { return indices_; }
    bool canClickThrough() const { return canClickThrough_; }

protected:
    void Awake() override;
    // Every disable or hide ends a pending long press (a repeating one would run on).
    void OnDisable() override;
    // Empty when the dimming is hidden or there is nothing to draw.
    void OnPopulateMesh(ui::VertexHelper& vh) override;

private:
    const Math::Shape* isClickInside(engine::Vector2 screen) const;
    MaskGeometry::Corners GetRectTransformPosition(engine::RectTransform* target, float scaleNum);
    MaskGeometry::Corners GetScreenPosition();
    MaskGeometry::Corners GUIRectWithObject(engine::SceneObject& target);
    engine::Vector2 ToLocal(engine::Vector2 screen);
    // Click area, bands and hint of a rectangular hole at screen corners (lb, rt).
    void CutHole(MaskGeometry::Corners screen, std::string targetPath, engine::RectTransform* hint,
                 bool isHintCellArr);
    void PlaceHint(engine::RectTransform* hint, MaskGeometry::Corners local);
    void Refresh();
    void Raycast(const ui::PointerEventData& e);
    // True for objects under the mask's own (the hint placed in a hole): an event passed
    // to them would climb back to the mask and be passed on again, without end.
    bool IsBelowMask(const engine::SceneObject& o) const;
    // From the second hit on, passes the event down until an object handles it; the
    // mask's own object ends the walk.
    template <class H>
    void PassOn(ui::PointerEventData& e, void (H::*fn)(ui::PointerEventData&));
    void StartClick();
    void LongPress4Click() { m_OnLongPress.Invoke(); }
    void Run(Callback& slot);

    static inline std::vector<ui::RaycastResult> results;  // shared by every mask
    std::vector<std::unique_ptr<Math::Shape>> clickRangeArr;
    bool canClickThrough_ = true;
    Callback outsideCallback, insideCallback, outsidePointerDownCallback, insidePointerDownCallback;
    engine::ClickEvent m_OnLongPress;
    std::vector<engine::Vector3> positions_;
    std::vector<int> indices_;
    std::vector<engine::RoutineId> pendingCalls_;
    std::vector<MaskGeometry::Corners> projectedScratch_;
    uint64_t callbackSettings_ = 0;  // counts every setting of a callback
};

}  // namespace BX::FTUE
