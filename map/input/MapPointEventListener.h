#pragma once
// The shop map's touch input, on the map's click surface: one finger drags the map
// camera and lets it glide on release, two fingers zoom, a tap reports the touched world
// point, and turning the device reports the new orientation. The camera stays inside the
// map bounds, and its largest size follows the bounds and the screen's aspect.
//
// Bridge calls (through LuaFacade): "OnMapPointDrag" when a one-finger drag starts and in
// any frame in which a touch of a two-finger gesture begins; "OnMapClick"(x, y) for a tap
// while no drag runs; "CallScriptMethod"("LandscapeHandler" | "PortraitHandler") when the
// screen turns.
//
// At creation it adds an event trigger to its object whose pointer-click entry is the
// click handler (the surface needs something the event system's ray casters hit, such
// as a 2-D polygon collider seen by the map camera's Physics2DRaycaster).
//
// Frame order: the click handler runs in the event system's pass, before this
// component's Update (so a release that ends a drag still sees the drag and reports no
// click); the touches are read in Update; the glide runs in LateUpdate. Main thread only.
#include "platform/engine/Camera.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace BX::Map {

class MapPointEventListener : public engine::Component {
public:
    static constexpr const char* kMaskPanelPath = "TopCanvas/MaskPanel";
    static constexpr const char* kMapCameraPath = "Cameras/MapCamera";
    static constexpr int kUiLayer = 5;
    static constexpr int kHideLayer = 8;
    // Updates after the event system (order 0), whose pass delivers the surface's clicks.
    static constexpr int kExecutionOrder = 100;

    engine::Handle<engine::Camera> mapCamera;  // found at creation
    static float ScaleSpeed;                   // zoom rate factor
    // While set the per-frame bounds clamp is skipped; a drag start or any two-finger
    // frame clears it.
    bool isForce = false;
    // While set neither drag nor zoom happens (taps are still reported).
    static bool isFinishing;
    float _baseSize = 5.5f;  // smallest camera size
    float _maxSize = 11;     // largest camera size (CheckCameraOrthographicSizeMax)
    static float baseXMax, baseXMin, baseYMax, baseYMin;  // map bounds, world units
    float dragDelta = 1;     // per-frame pixels on either axis above which one finger drags
    float _lastDis = 0;      // finger distance when the second finger went down
    float _newSize = 11;     // working value of the zoom
    bool isDrag = false;     // a drag or pinch runs; clicks are not reported meanwhile
    engine::Vector3 moveTarget;  // glide target; (0, 0, 0) is none
    float moveSpeed = 0.5f;      // glide rate per second
    bool isPortrait = true;      // orientation last reported
    engine::Vector3 targetPos{1, 1, 1};  // working camera position of a drag
    float momentumAmount = 0.4f;         // glide distance after a release
    engine::Vector3 mMomentum;           // the position the last glide step wrote

    void SetDragState(bool state) { _canDrag = state; }
    bool canDrag() const { return _canDrag; }
    // Clamps pos into the bounds; when anything was clamped or isUpdate is set, moves the
    // camera there and re-evaluates the largest size.
    void CheckMapRageLimit(engine::Vector3 pos, bool isUpdate);
    void CheckCameraOrthographicSizeMax();

    // The pointer-click handler of the surface (its event trigger calls it with the press's
    // ray-cast hit): stops a glide and, unless a drag runs, reports the hit's world point.
    void OnMapPointClick(engine::Vector3 pressWorldPosition);

    // True when a UI object on layer 5 or 8 lies under the screen point.
    static bool IsHitUi(engine::Vector2 screen);

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    void HandleGesture(const engine::Touch& t0, const engine::Touch& t1);
    // False when the frame ends early (no clamp).
    bool HandleOneFinger(const engine::Touch& touch);
    // Orientation report and bounds clamp, unless isForce.
    void CalculateClamp();
    void EndOfFrameClamp() {
        if (!isForce) CalculateClamp();
    }

    bool _canDrag = true;
};

}  // namespace BX::Map
