/*
 * Turns touches into camera movement over the map: one finger drags and leaves a glide on release,
 * two fingers zoom, and a click sends its world point to the scripts. Update reads the touches,
 * and LateUpdate carries out the glide towards moveTarget, where the zero vector means there is
 * none. isDrag links the two input paths: touch handling sets it and OnMapPointClick ignores
 * clicks while it is set. Drags and zooms pass through CheckMapRageLimit, which holds the view
 * inside the map bounds and can lower the zoom limit.
 */
#include "map/input/MapPointEventListener.h"

#include <cmath>
#include <string>

#include "map/input/TutorialGate.h"
#include "map/input/UiHitTest.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Orientation.h"
#include "platform/engine/Scalar.h"
#include "platform/engine/Screen.h"
#include "platform/ui/EventTrigger.h"
#include "presentation/ui/Extention.h"
#include "shell/lua/LuaFacade.h"

namespace BX::Map {
namespace {

using engine::TouchPhase;
using engine::Vector3;
using varnelo::Lua::LuaFacade;

// Cast to float so the ratios of width and height keep their fraction.
float ScreenWidth() { return static_cast<float>(engine::Screen::width()); }
float ScreenHeight() { return static_cast<float>(engine::Screen::height()); }

float Distance(engine::Vector2 a, engine::Vector2 b) {
    const engine::Vector2 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

bool Moved(const engine::Touch& t) { return t.phase == TouchPhase::Moved; }
bool Began(const engine::Touch& t) { return t.phase == TouchPhase::Began; }
bool Canceled(const engine::Touch& t) { return t.phase == TouchPhase::Canceled; }

// The two-finger zoom is held back while a tutorial section runs, while the mask panel
// is up, or while the scripts finish a move.
bool GestureBlocked() {
    if (TutorialGate::SectionRunning() || MapPointEventListener::isFinishing) return true;
    // Without a current engine there is no mask panel to find, so the gesture is allowed.
    const engine::Engine* eng = engine::Engine::TryCurrent();
    return eng && eng->Find(MapPointEventListener::kMaskPanelPath) != nullptr;
}

}  // namespace

float MapPointEventListener::ScaleSpeed = 2;
bool MapPointEventListener::isFinishing = false;
// The bounds are static, so all listeners share them, and each clamp reads them again. These
// values span 28.1 across and 29.5 up.
float MapPointEventListener::baseXMax = 17.1f;
float MapPointEventListener::baseXMin = -11;
float MapPointEventListener::baseYMax = 14.5f;
float MapPointEventListener::baseYMin = -15;

void MapPointEventListener::Awake() {
    engine::SceneObject* cameraObject = engine::Engine::Current().Find(kMapCameraPath);
    engine::Camera* camera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
    mapCamera = camera;
    if (camera)
        camera->orthographicSize = 7;
    else
        engine::Log::Warning(std::string("MapPointEventListener: no camera at ") + kMapCameraPath);
    // Has to follow the size set above, because the clamp works out the view's extents from
    // orthographicSize.
    CalculateClamp();
    // After the event system's pass, which delivers the click of a release before this
    // Update sees the release end the drag.
    SetExecutionOrder(kExecutionOrder);
    ui::EventTrigger::Entry click;
    click.eventID = ui::EventTriggerType::PointerClick;
    // Captures a handle instead of this, so a click that arrives after the listener is destroyed
    // does nothing.
    click.callback->AddListener([self = engine::Handle<MapPointEventListener>(this)](ui::BaseEventData& data) {
        MapPointEventListener* listener = self.Get();
        const auto* pointer = dynamic_cast<const ui::PointerEventData*>(&data);
        // Reports the point where the press began, not where it was released.
        if (listener && pointer) listener->OnMapPointClick(pointer->pointerPressRaycast.worldPosition);
    });
    Extention::AddEntry(*sceneObject()->AddComponent<ui::EventTrigger>(), click);
}

void MapPointEventListener::Update() {
    const int count = engine::Input::touchCount();
    if (count >= 2) {
        isForce = false;
        if (GestureBlocked()) return;
        HandleGesture(engine::Input::GetTouch(0), engine::Input::GetTouch(1));
    } else if (count == 1 && !isFinishing) {
        // False means the finger is over UI or dragging is off, and the frame ends without
        // EndOfFrameClamp, as it does for a blocked gesture. With no touch, or with one finger
        // while isFinishing, only that clamp runs.
        if (!HandleOneFinger(engine::Input::GetTouch(0))) return;
    }
    EndOfFrameClamp();
}

void MapPointEventListener::HandleGesture(const engine::Touch& t0, const engine::Touch& t1) {
    if (Began(t0) || Began(t1)) LuaFacade::CallMethod("OnMapPointDrag");
    if (Began(t1)) {
        isDrag = true;
        // Set only when the second finger lands, this stays the reference distance for the whole
        // pinch.
        _lastDis = Distance(t0.position, t1.position);
    } else if (Moved(t0) || Moved(t1)) {
        engine::Camera* camera = mapCamera.Get();
        if (!camera) return;
        // The rate follows the distance gained or lost since the second finger went down.
        const float current = Distance(t0.position, t1.position);
        // _newSize first holds the step, then the resulting size. With ScaleSpeed 2, fingers 100
        // further apart and a frame of 0.02 s, the step is 0.4, so size 7 becomes 6.6: spreading
        // the fingers zooms in.
        _newSize = engine::Time::deltaTime() * (current - _lastDis) * ScaleSpeed * 0.1f;
        _newSize = engine::Clamp(camera->orthographicSize - _newSize, _baseSize, _maxSize);
        camera->orthographicSize = _newSize;
        // Zooming out widens the view, which can push an edge over the bounds even though the
        // camera has not moved.
        CheckMapRageLimit(camera->transform().localPosition(), false);
    } else if (Canceled(t0) || Canceled(t1)) {
        isDrag = false;
    }
}

bool MapPointEventListener::HandleOneFinger(const engine::Touch& touch) {
    // Any single touch stops a running glide, even one over UI; only the Ended branch below sets a
    // new target.
    moveTarget = Vector3::zero();
    if (IsHitUi(touch.position) || !_canDrag) return false;
    engine::Camera* camera = mapCamera.Get();
    if (touch.phase == TouchPhase::Moved) {
        const engine::Vector2 d = touch.deltaPosition;
        // Tests this frame's movement alone. A slow frame within a drag clears isDrag, and the
        // next fast one sends OnMapPointDrag again.
        if (std::fabs(d.x) > dragDelta || std::fabs(d.y) > dragDelta) {
            if (!isDrag) {
                LuaFacade::CallMethod("OnMapPointDrag");
                isDrag = true;
                isForce = false;
            }
            if (camera) {
                // Both axes are scaled by the screen height: a whole screen height of
                // finger movement is twice the camera size.
                const float size = camera->orthographicSize;
                targetPos = camera->transform().localPosition();
                // The minus sign moves the camera against the finger, so the map follows it. On a
                // screen 1000 high at size 7, a finger moving 100 to the right shifts the camera
                // by -1.4.
                targetPos.x += d.x / ScreenHeight() * size * -2;
                targetPos.y += d.y / ScreenHeight() * size * -2;
                // Passing true makes the clamp write the position even when it lies within the
                // bounds; with false an ordinary drag would be dropped.
                CheckMapRageLimit(targetPos, true);
            }
        } else {
            isDrag = false;
        }
    } else if (touch.phase == TouchPhase::Ended) {
        isDrag = false;
        if (camera) {
            // Normalizing keeps only the direction, so the glide's length comes from
            // momentumAmount and not from the finger's speed.
            const Vector3 direction =
                engine::Normalize({touch.deltaPosition.x / ScreenWidth(), touch.deltaPosition.y / ScreenHeight(), 0});
            moveTarget = camera->transform().localPosition() - direction * momentumAmount;
        }
    }
    return true;
}

void MapPointEventListener::LateUpdate() {
    if (engine::Approximately(moveTarget, Vector3::zero())) return;
    engine::Camera* camera = mapCamera.Get();
    if (!camera) {
        moveTarget = Vector3::zero();
        return;
    }
    const Vector3 p = camera->transform().localPosition();
    // Each frame covers a fraction of the distance still left, so the glide slows as it nears the
    // target.
    mMomentum = engine::Lerp(p, moveTarget, engine::Time::deltaTime() * moveSpeed);
    camera->transform().SetLocalPosition(mMomentum);
    const Vector3 left = p - moveTarget;
    // The distance is measured from before this frame's step and compared squared, so the glide
    // ends within about 0.17 units of its target.
    if (Vector3::Dot(left, left) < 0.03f) moveTarget = Vector3::zero();
}

void MapPointEventListener::OnMapPointClick(Vector3 pressWorldPosition) {
    // Comes before the drag test, so even an ignored click ends the glide.
    moveTarget = Vector3::zero();
    if (isDrag) return;
    const BX::ScriptValue point[] = {pressWorldPosition.x, pressWorldPosition.y};
    LuaFacade::CallMethod("OnMapClick", point);
}

bool MapPointEventListener::IsHitUi(engine::Vector2 screen) { return UiHitTest::HitsLayer(screen, {kUiLayer, kHideLayer}); }

void MapPointEventListener::CalculateClamp() {
    // A square screen counts as portrait. The scripts are called only when the orientation differs
    // from isPortrait, not on each call.
    const bool landscape = engine::Screen::width() > engine::Screen::height();
    if (landscape && isPortrait) {
        isPortrait = false;
        const BX::ScriptValue arg[] = {"LandscapeHandler"};
        LuaFacade::CallMethod("CallScriptMethod", arg);
    } else if (!landscape && !isPortrait) {
        isPortrait = true;
        const BX::ScriptValue arg[] = {"PortraitHandler"};
        LuaFacade::CallMethod("CallScriptMethod", arg);
    }
    if (engine::Camera* camera = mapCamera.Get()) CheckMapRageLimit(camera->transform().localPosition(), false);
}

void MapPointEventListener::CheckMapRageLimit(Vector3 pos, bool isUpdate) {
    engine::Camera* camera = mapCamera.Get();
    if (!camera) return;
    const float s = camera->orthographicSize;
    // s is half the view's height and w half its width. At size 7 on a 1920 x 1080 screen w is
    // about 12.4, so with the bounds set above x is held between about 1.4 and 4.7.
    const float w = s * ScreenWidth() / ScreenHeight();
    bool changed = false;
    // Left before right and bottom before top: a view larger than the bounds sits against
    // the right and top edges.
    if (pos.x - w < baseXMin) {
        pos.x = baseXMin + w;
        changed = true;
    }
    if (pos.x + w > baseXMax) {
        pos.x = baseXMax - w;
        changed = true;
    }
    if (pos.y - s < baseYMin) {
        pos.y = baseYMin + s;
        changed = true;
    }
    if (pos.y + s > baseYMax) {
        pos.y = baseYMax - s;
        changed = true;
    }
    // A view already inside the bounds is left untouched unless the caller brings a new position,
    // and then the zoom limit is not recomputed either.
    if (!changed && !isUpdate) return;
    camera->transform().SetLocalPosition(pos);
    // May shrink the view after it was placed; a smaller view around the same centre stays inside
    // the bounds.
    CheckCameraOrthographicSizeMax();
}

void MapPointEventListener::CheckCameraOrthographicSizeMax() {
    _maxSize = 11;
    // Adding the absolute values gives the real span only while the minimum is not above 0 and the
    // maximum not below it.
    const float h = (std::fabs(baseYMin) + std::fabs(baseYMax)) * 0.5f;
    float c = 11;
    if (h <= 11) {
        _maxSize = h - 1;
        c = h - 1;
    }
    const float wd = std::fabs(baseXMin) + std::fabs(baseXMax);
    // Where the width is the tighter limit, it sets the size, less a margin of 1. With the bounds
    // above, 1920 x 1080 gives 28.1 * 1080 / 1920 * 0.5 - 1, about 6.9, while 1080 x 1920 keeps
    // 11.
    if (c * ScreenWidth() / ScreenHeight() >= wd * 0.5f) _maxSize = wd * ScreenHeight() / ScreenWidth() * 0.5f - 1;
    // Bounds smaller than the closest zoom would cross the zoom limits: the largest size
    // never drops below the smallest.
    if (_maxSize < _baseSize) _maxSize = _baseSize;
    engine::Camera* camera = mapCamera.Get();
    if (camera && camera->orthographicSize > _maxSize) camera->orthographicSize = _maxSize;
}

}  // namespace BX::Map
