#pragma once
// A camera rig over a ground plane (y = 0). The rig moves its own object, which carries
// the orthographic camera `mapCamera`: one finger grabs the ground and drags the view,
// two fingers zoom, the rig can follow a scene object (keeping it inside the screen
// rectangle "/UICanvas/CameraRectPanel"), and the scripts can pan it with an eased tween
// and a completion callback or place it directly. Everything runs after the frame's
// updates (LateUpdate). Main thread only.
//
// Following: 0 -> 1 on SetFollowingObj with a target; 1 -> 2 on SetFollowingObj without
// one (the rig eases to the old target's last position, then stops); 2 -> 0 on arrival;
// 1 or 2 -> 0 on SetCameraFollow(false), SetCameraPos, or a one-finger drag passing its
// threshold in state 1. A target destroyed while followed counts as dropped at the
// position it was last seen at.
#include <cstdint>

#include "platform/engine/Camera.h"
#include "platform/engine/Geometry.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/ScriptFunction.h"

namespace BX {

enum class CameraFollowingState : int32_t { NOT_FOLLOWING = 0, IN_FOLLOWING = 1, TO_BE_STOP_FOLLOWING = 2 };

class CameraController : public engine::Component {
public:
    static constexpr const char* kCameraRectPanelPath = "/UICanvas/CameraRectPanel";
    static constexpr int kUiLayer = 5;

    engine::Handle<engine::Camera> mapCamera;
    // The screen area a followed target may move in without the rig recentring; found on
    // first need.
    engine::Handle<engine::RectTransform> CameraRectPanel;
    // Set whenever the rig moves by following, dragging or SetCameraPos; the scripts
    // read and clear it.
    bool NeedUpdateCorner = false;
    engine::Handle<engine::SceneObject> FollowingTarget;
    engine::Handle<engine::SceneObject> BackedUpFollowingTarget;  // put aside by SetCameraFollow(false)
    bool isPanning = false;
    engine::Vector3 screen_center_view_port;  // (0.5, 0.5, cameraDistance)
    engine::Plane base_plane;                 // the ground
    engine::Vector2 current_touch_position;
    bool moreTouches = false;  // a two-finger gesture happened; one finger waits until none is down
    float _mobileDist = 0;     // finger distance of the previous two-finger frame
    float scaleSensitivity = 0.03f;
    float maxFov = 7;  // largest camera size
    float minFov = 4;  // smallest camera size
    float cameraDistance = 0;  // camera to ground along the view direction
    bool isDragging = false;
    bool isRotatingOrMoving = false;
    bool isCameraFollowing = false;
    int32_t cameraFollowingState = 0;  // CameraFollowingState
    engine::Vector3 finalFollowingPos;
    engine::Vector3 followedPos;
    engine::Vector3 followedOffset;
    engine::Vector3 CurrentCenterPos;
    bool IsUsingJoyStick = false;  // one-finger touches are ignored while set
    float DragMoveThreshold = 0.3f;
    float DragLerpModifier = 0.5f;
    engine::Vector3 startRayPoint;
    engine::Vector3 draggedPos;

    // Data the scripts keep on the rig; the rig itself never reads them.
    float VerticalPanningTime = 0.3f;
    float HorizonPanningTime = 0.3f;
    float rotateSensitivity = 0;
    float clickDiffThreshold = 5;
    float dragSensitivity = 0.3f;
    bool enableDragging = false;
    float HitWorldX = 0, HitWorldY = 0, WorldCenterX = 0, WorldCenterY = 0;

    // Starts, changes or ends following (none ends it).
    void SetFollowingObj(engine::SceneObject* target);
    void SetCameraFollow(bool isFollow);
    void CalculateFollowOffset();
    // Tweens the rig to (x, 0, y) with the tweening library's ease number easeType (2..35;
    // any other number is linear); on completion isPanning clears, then the callback runs.
    // Following and touches wait while the pan runs; disableFollowing has no effect.
    void SetCameraPanningPos(float x, float y, float time, int easeType, bool disableFollowing,
                             ScriptFunctionRef callback);
    void SetCameraPos(engine::Vector3 pos);
    void SetUsingJoyStick(bool value) { IsUsingJoyStick = value; }

    // The ground point at the screen centre, and under a screen position (where the line
    // of the camera's ray meets the ground, even behind the camera; a ray along the ground
    // gives its origin).
    engine::Vector3 ScreenCenterGroundPoint() const;
    engine::Vector3 GroundPointUnder(engine::Vector2 screen) const;

    void Start() override;
    void LateUpdate() override;

protected:
    // One touch (no two-finger gesture pending).
    virtual void HandleTouch(engine::Vector2 pos, engine::TouchPhase phase);
    // A touch that may start a drag: not over a UI object on layer 5.
    virtual void HandleTouchBegan(engine::Vector2 pos);
    // Refreshes CurrentCenterPos.
    virtual void SetRoateCeneter();

private:
    void Follow();
    void HandleTouches();
    void Zoom(const engine::Touch& t0, const engine::Touch& t1);
    // The followed target's position (remembered), or where it was last seen once it is
    // gone.
    engine::Vector3 TargetPosition();
    bool InsideCameraRect(engine::Vector3 world);

    engine::Vector3 lastSeenTargetPos_;
    bool warnedNoRect_ = false;
};

}  // namespace BX
