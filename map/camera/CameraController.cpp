/*
 * Moves a camera rig over the ground by following a target, by touch or by a scripted pan, all of
 * which write the same transform. Start has to run first, since it derives the view distance and
 * ground plane that ScreenCenterGroundPoint and GroundPointUnder rely on. While a pan runs,
 * LateUpdate only refreshes CurrentCenterPos; otherwise it takes a follow step and then reads the
 * touches. The last seen target position lets the rig finish its move after the target is gone.
 */
#include "map/camera/CameraController.h"

#include <cmath>
#include <string>

#include "map/input/UiHitTest.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EulerAngles.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scalar.h"
#include "platform/tween/Shortcuts.h"
#include "platform/ui/RectTransformUtility.h"

namespace BX {
namespace {

using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

float Distance(Vector2 a, Vector2 b) {
    const Vector2 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// True for states 1 and 2, so the easing-out phase still gets its follow steps.
bool FollowedIn(int32_t state) { return state > static_cast<int32_t>(CameraFollowingState::NOT_FOLLOWING); }

}  // namespace

void CameraController::Start() {
    const engine::Camera* camera = mapCamera.Get();
    if (!camera) {
        engine::Log::Warning("CameraController: no map camera on " + sceneObject()->name());
        return;
    }
    const float pitch = engine::ToEulerAngles(camera->transform().rotation()).x;
    // Height divided by the sine of the downward tilt is the length of the view line to the
    // ground: at 30 degrees and height 10, the factor is 2 and the distance 20. A level or upward
    // view has no such length, so the factor falls back to 1, which also avoids dividing by zero.
    float a = std::sin(pitch * 3.14159265f / 180.0f);
    a = a > 0 ? 1 / a : 1;
    cameraDistance = a * camera->transform().position().y;
    // The third component is the depth for ViewportToWorldPoint, which puts the centre point on
    // the ground as long as the camera keeps the height and tilt it had here.
    screen_center_view_port = {0.5f, 0.5f, cameraDistance};
    base_plane = engine::Plane({0, 1, 0}, {0, 0, 0});
}

Vector3 CameraController::ScreenCenterGroundPoint() const {
    const engine::Camera* camera = mapCamera.Get();
    return camera ? camera->ViewportToWorldPoint(screen_center_view_port) : Vector3{};
}

Vector3 CameraController::GroundPointUnder(Vector2 screen) const {
    const engine::Camera* camera = mapCamera.Get();
    if (!camera) return {};
    const engine::Ray ray = camera->ScreenPointToRay({screen.x, screen.y, 0});
    float enter = 0;
    base_plane.Raycast(ray, enter);  // the line's meeting point, behind the camera too
    return ray.GetPoint(enter);
}

void CameraController::LateUpdate() {
    if (isPanning) {
        CurrentCenterPos = ScreenCenterGroundPoint();
        return;
    }
    // Following goes first, so a drag step in the same frame has the last word on the rig's
    // position.
    if (FollowedIn(cameraFollowingState)) Follow();
    HandleTouches();
}

Vector3 CameraController::TargetPosition() {
    if (const engine::SceneObject* target = FollowingTarget.Get()) lastSeenTargetPos_ = target->transform().position();
    return lastSeenTargetPos_;
}

bool CameraController::InsideCameraRect(Vector3 world) {
    // The lookup is repeated on later calls for as long as the handle is empty, so a panel created
    // late is still picked up; only the warning is limited to once.
    if (!CameraRectPanel) {
        engine::SceneObject* panel = engine::Engine::Current().Find(kCameraRectPanelPath);
        CameraRectPanel = panel ? panel->GetComponent<engine::RectTransform>() : nullptr;
    }
    const engine::RectTransform* rect = CameraRectPanel.Get();
    if (!rect) {
        // Without the rectangle the target always counts as outside: the rig centres on it.
        if (!warnedNoRect_) engine::Log::Warning(std::string("CameraController: no rectangle at ") + kCameraRectPanelPath);
        warnedNoRect_ = true;
        return false;
    }
    const engine::Camera* camera = mapCamera.Get();
    if (!camera) return false;
    const Vector3 screen = camera->WorldToScreenPoint(world);
    return ui::RectTransformUtility::RectangleContainsScreenPoint(*rect, {screen.x, screen.y}, engine::Camera::main());
}

// One easing step towards the target plus its offset. State 1 repeats this for as long as the
// target lives, and state 2 heads for the fixed finalFollowingPos until it arrives.
void CameraController::Follow() {
    constexpr auto kFollowing = static_cast<int32_t>(CameraFollowingState::IN_FOLLOWING);
    constexpr auto kStopping = static_cast<int32_t>(CameraFollowingState::TO_BE_STOP_FOLLOWING);
    if (cameraFollowingState == kFollowing && !FollowingTarget) {
        // The target was destroyed: ease to where it was last seen, then stop.
        cameraFollowingState = kStopping;
        finalFollowingPos = lastSeenTargetPos_;
    }
    const Vector3 p = FollowingTarget ? TargetPosition() : finalFollowingPos;
    Vector3 o = followedOffset;
    // Leaving the rectangle drops the offset until CalculateFollowOffset sets a new one. With the
    // target at x = 10 and an offset of 3, the goal moves from 13.5 to 10.5, and it stays centred
    // even after the target is back inside.
    if (!InsideCameraRect(p)) {
        followedOffset = Vector3::zero();
        o = Vector3::zero();
    }
    const float gx = p.x + o.x + 0.5f;
    const float gz = p.z + o.z + 0.5f;
    // Each step covers a tenth of the remaining gap, so going from 0 to 10 gives 1, then 1.9. The
    // pace depends on the number of frames, not on elapsed time.
    followedPos = {engine::Lerp(followedPos.x, gx, 0.1f), 0, engine::Lerp(followedPos.z, gz, 0.1f)};
    transform().SetPosition(followedPos);
    if (cameraFollowingState == kStopping) {
        const Vector3 at = transform().position();
        // The easing only approaches its goal, so arrival needs a tolerance, and both axes must
        // meet it. A gap of 1 takes about 66 steps.
        if (std::fabs(at.x - gx) < 0.001f && std::fabs(at.z - gz) < 0.001f)
            cameraFollowingState = static_cast<int32_t>(CameraFollowingState::NOT_FOLLOWING);
    }
    NeedUpdateCorner = true;
}

void CameraController::HandleTouches() {
    const int count = engine::Input::touchCount();
    // After a pinch, lifting one finger must not turn the other into a drag, so moreTouches blocks
    // this branch until a frame with no touches. Three or more fingers match no branch and leave
    // the flag as it was.
    if (!moreTouches && count == 1) {
        const engine::Touch t = engine::Input::GetTouch(0);
        HandleTouch(t.position, t.phase);
    } else if (count == 2) {
        moreTouches = true;
        Zoom(engine::Input::GetTouch(0), engine::Input::GetTouch(1));
    } else if (count == 0) {
        moreTouches = false;
    }
}

void CameraController::Zoom(const engine::Touch& t0, const engine::Touch& t1) {
    if (t0.phase == TouchPhase::Began || t1.phase == TouchPhase::Began) {
        // A new finger only sets the baseline; measuring against the distance left by an earlier
        // pinch would make the size jump.
        _mobileDist = Distance(t0.position, t1.position);
    } else if (t0.phase == TouchPhase::Moved || t1.phase == TouchPhase::Moved) {
        const float d = Distance(t0.position, t1.position);
        // Spreading the fingers shrinks the view size and so zooms in: from 100 to 120 at
        // sensitivity 0.03 changes a size of 6 to 5.4, within the limits 4 and 7.
        if (engine::Camera* camera = mapCamera.Get())
            camera->orthographicSize =
                engine::Clamp(camera->orthographicSize + (_mobileDist - d) * scaleSensitivity, minFov, maxFov);
        _mobileDist = d;
        isRotatingOrMoving = true;
    } else {
        isRotatingOrMoving = false;
    }
}

void CameraController::HandleTouch(Vector2 pos, TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Ended:
            if (IsUsingJoyStick) return;
            if (isDragging) {
                isDragging = false;
                SetRoateCeneter();
                isRotatingOrMoving = false;
                CurrentCenterPos = ScreenCenterGroundPoint();
            }
            current_touch_position = pos;
            return;
        case TouchPhase::Moved:
            if (IsUsingJoyStick) return;
            // A touch that began on the UI starts its drag once it has moved off it.
            if (!isDragging) HandleTouchBegan(pos);
            if (isDragging && isRotatingOrMoving) {
                const Vector3 g = GroundPointUnder(pos);
                // Shifting the rig by the grabbed point minus the point now under the finger
                // brings the grabbed ground back to the finger. With the rig at x = 5, a grab at
                // 10 and the finger now over 8, the target is 7, and a modifier of 0.5 moves
                // draggedPos from 5 to 6.
                const Vector3 target = transform().position() + (startRayPoint - g);
                draggedPos.x = engine::Lerp(draggedPos.x, target.x, DragLerpModifier);
                draggedPos.z = engine::Lerp(draggedPos.z, target.z, DragLerpModifier);
                transform().SetPosition(draggedPos);
                CurrentCenterPos = ScreenCenterGroundPoint();
                current_touch_position = pos;
                NeedUpdateCorner = true;
            } else if (isDragging) {
                // Until the finger has moved past the threshold on either axis, measured from
                // where the drag began, the rig stays put. The event that passes it only arms the
                // drag; the next move event shifts the rig.
                if (std::fabs(pos.x - current_touch_position.x) > DragMoveThreshold ||
                    std::fabs(pos.y - current_touch_position.y) > DragMoveThreshold) {
                    isRotatingOrMoving = true;
                    if (cameraFollowingState == static_cast<int32_t>(CameraFollowingState::IN_FOLLOWING)) {
                        // This call clears the target but leaves state 2, which would ease the rig
                        // back against the finger, so the state is then forced to 0.
                        SetFollowingObj(nullptr);
                        cameraFollowingState = static_cast<int32_t>(CameraFollowingState::NOT_FOLLOWING);
                    }
                }
            }
            return;
        case TouchPhase::Began:
            if (!IsUsingJoyStick) HandleTouchBegan(pos);
            return;
        case TouchPhase::Stationary:
        case TouchPhase::Canceled:
            return;
    }
}

void CameraController::HandleTouchBegan(Vector2 pos) {
    if (Map::UiHitTest::HitsLayer(pos, {kUiLayer})) {
        isDragging = false;
        return;
    }
    // These values anchor the whole drag: the threshold counts from pos, startRayPoint is the
    // grabbed ground, and draggedPos starts at the rig so that the first step does not jump.
    isDragging = true;
    current_touch_position = pos;
    CurrentCenterPos = ScreenCenterGroundPoint();
    startRayPoint = GroundPointUnder(pos);
    draggedPos = transform().position();
}

void CameraController::SetRoateCeneter() { CurrentCenterPos = ScreenCenterGroundPoint(); }

void CameraController::SetFollowingObj(engine::SceneObject* target) {
    isCameraFollowing = target != nullptr;
    // Setting the target already being followed keeps the current offset, which a fresh start
    // would recompute from the rig's present place.
    if (cameraFollowingState != 0 && target && FollowingTarget.Get() == target) return;
    if (target) {
        cameraFollowingState = static_cast<int32_t>(CameraFollowingState::IN_FOLLOWING);
    } else if (FollowedIn(cameraFollowingState) && FollowingTarget.slot() != 0) {
        // A target that was set, live or destroyed since: ease to where it was last seen.
        cameraFollowingState = static_cast<int32_t>(CameraFollowingState::TO_BE_STOP_FOLLOWING);
        // This must be read before FollowingTarget is overwritten below, or the position to ease
        // to would be lost.
        finalFollowingPos = TargetPosition();
    }
    FollowingTarget = target;
    CalculateFollowOffset();
}

void CameraController::SetCameraFollow(bool isFollow) {
    if (!isFollow) {
        BackedUpFollowingTarget = FollowingTarget;
        FollowingTarget = nullptr;
        cameraFollowingState = static_cast<int32_t>(CameraFollowingState::NOT_FOLLOWING);
        return;
    }
    if (FollowingTarget) return;
    // The offset is measured afresh from where the rig stands now. If the stored target has been
    // destroyed in the meantime, this passes null and no follow starts.
    SetFollowingObj(BackedUpFollowingTarget.Get());
    BackedUpFollowingTarget = nullptr;
}

// Makes following start without a jump: with the rig at x = 8 and the target at 5, the offset is 3
// and followedPos is 8. Without a target it changes nothing, so the old offset still serves while
// the rig eases out.
void CameraController::CalculateFollowOffset() {
    const engine::SceneObject* target = FollowingTarget.Get();
    if (!target) return;
    const Vector3 at = target->transform().position();
    lastSeenTargetPos_ = at;
    followedOffset = transform().position() - at;
    followedPos = at + followedOffset;
}

void CameraController::SetCameraPanningPos(float x, float y, float time, int easeType, bool /*disableFollowing*/,
                                           ScriptFunctionRef callback) {
    isPanning = true;
    // EaseFromNumber gives the linear ease for every number outside 1..35 (and 1 is linear).
    const engine::Handle<CameraController> self(this);
    tween::MoveLocalTo(transform(), {x, 0, y}, time)
        .SetEase(tween::EaseFromNumber(easeType))
        .OnComplete([self, callback] {
            // The rig may be destroyed before the tween completes, hence the handle; the callback
            // runs either way. The flag is cleared first, so a callback that starts another pan
            // keeps its own isPanning.
            if (CameraController* rig = self.Get()) rig->isPanning = false;
            CallScript(callback);
        });
}

void CameraController::SetCameraPos(Vector3 pos) {
    transform().SetPosition({pos.x, 0, pos.z});
    cameraFollowingState = static_cast<int32_t>(CameraFollowingState::NOT_FOLLOWING);
    // Has to come after the move, because the centre point is computed from the camera's current
    // position.
    CurrentCenterPos = ScreenCenterGroundPoint();
    NeedUpdateCorner = true;
}

}  // namespace BX
