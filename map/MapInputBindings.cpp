/*
 * Exposes the map's input, camera and furniture classes to Lua by describing each one to a
 * ClassBuilder. InstallMapInputBindings passes a registration list to the script host, and the
 * function in that list, RegisterMapInputClasses, later receives the Lua state and declares the
 * classes. Most entries bind C++ members directly. Lambdas stand in where a script value needs
 * converting, such as a handle to a raw pointer, or where a member should be readable only.
 * Classes that other bindings may have declared are looked up by C++ type first.
 */
#include "map/MapInputBindings.h"

#include <typeinfo>

#include "map/camera/CameraController.h"
#include "map/camera/MapCameraController.h"
#include "map/furniture/FurnitureArrangeStateManager.h"
#include "map/furniture/FurniturePointEventListener.h"
#include "map/input/MapPointEventListener.h"
#include "platform/engine/Camera.h"
#include "platform/engine/UI.h"
#include "platform/lua/ClassBuilder.h"
#include "platform/lua/LuaRef.h"
#include "platform/lua/LuaStack.h"
#include "shell/lua/BxLuaScriptMng.h"

namespace BX::Map {
namespace {

using engine::SceneObject;
using engine::Transform;

// The static properties are class-wide values, so a script that writes one changes it for all
// listeners, whereas the plain properties belong to a single listener.
void RegisterListener(lua::LuaState& s) {
    using L = MapPointEventListener;
    lua::ClassBuilder<L>(s, "Map.MapPointEventListener")
        .StaticProperty("ScaleSpeed", &L::ScaleSpeed)
        .StaticProperty("isFinishing", &L::isFinishing)
        .StaticProperty("baseXMax", &L::baseXMax)
        .StaticProperty("baseXMin", &L::baseXMin)
        .StaticProperty("baseYMax", &L::baseYMax)
        .StaticProperty("baseYMin", &L::baseYMin)
        .Property("mapCamera", &L::mapCamera)
        .Property("isForce", &L::isForce)
        .Property("dragDelta", &L::dragDelta)
        .Property("isDrag", &L::isDrag)
        .Property("moveSpeed", &L::moveSpeed)
        .Property("momentumAmount", &L::momentumAmount)
        .Method("SetDragState", &L::SetDragState)
        .Method("CheckMapRageLimit", &L::CheckMapRageLimit)
        .Method("CheckCameraOrthographicSizeMax", &L::CheckCameraOrthographicSizeMax);
    using F = MapCameraController;
    lua::ClassBuilder<F>(s, "Map.MapCameraController")
        .Property("isFollow", &F::isFollow)
        .Property("smooth", &F::smooth)
        .Method("AddFollow", [](F& f, engine::Handle<Transform> t, engine::Vector3 offset) {
            // Scripts hold handles but AddFollow takes a raw pointer, so the handle is resolved at
            // the moment of the call. A destroyed transform arrives there as null.
            return f.AddFollow(t.Get(), offset);
        })
        .Method("StopFollow", &F::StopFollow);
}

// Fields and methods are bound straight to the class, so a script's write to a field bypasses the
// setter methods. SetFollowingObj alone needs a lambda, to turn the script's handle into the
// pointer it expects; that pointer is null once the object is gone.
void RegisterRig(lua::LuaState& s) {
    using C = CameraController;
    lua::ClassBuilder<C>(s, "BX.CameraController")
        .Property("mapCamera", &C::mapCamera)
        .Property("NeedUpdateCorner", &C::NeedUpdateCorner)
        .Property("FollowingTarget", &C::FollowingTarget)
        .Property("BackedUpFollowingTarget", &C::BackedUpFollowingTarget)
        .Property("scaleSensitivity", &C::scaleSensitivity)
        .Property("maxFov", &C::maxFov)
        .Property("minFov", &C::minFov)
        .Property("isCameraFollowing", &C::isCameraFollowing)
        .Property("CurrentCenterPos", &C::CurrentCenterPos)
        .Property("IsUsingJoyStick", &C::IsUsingJoyStick)
        .Property("DragMoveThreshold", &C::DragMoveThreshold)
        .Property("DragLerpModifier", &C::DragLerpModifier)
        .Property("VerticalPanningTime", &C::VerticalPanningTime)
        .Property("HorizonPanningTime", &C::HorizonPanningTime)
        .Property("rotateSensitivity", &C::rotateSensitivity)
        .Property("clickDiffThreshold", &C::clickDiffThreshold)
        .Property("dragSensitivity", &C::dragSensitivity)
        .Property("enableDragging", &C::enableDragging)
        .Property("HitWorldX", &C::HitWorldX)
        .Property("HitWorldY", &C::HitWorldY)
        .Property("WorldCenterX", &C::WorldCenterX)
        .Property("WorldCenterY", &C::WorldCenterY)
        .Method("SetFollowingObj", [](C& c, engine::Handle<SceneObject> target) { c.SetFollowingObj(target.Get()); })
        .Method("SetCameraFollow", &C::SetCameraFollow)
        .Method("CalculateFollowOffset", &C::CalculateFollowOffset)
        .Method("SetCameraPanningPos", &C::SetCameraPanningPos)
        .Method("SetCameraPos", &C::SetCameraPos)
        .Method("SetUsingJoyStick", &C::SetUsingJoyStick);
}

void RegisterFurniture(lua::LuaState& s) {
    using M = FurnitureArrangeStateManager;
    // Instance hands out the address of the one manager, so scripts change the same state the C++
    // code uses and not a copy.
    lua::ClassBuilder<M>(s, "FurnitureArrangeStateManager")
        .LongLived()
        .StaticProperty("Instance", [] { return &M::Instance(); })
        .Property("furnitureArrangeState", &M::furnitureArrangeState)
        .Property("arrangingFurniture", &M::arrangingFurniture)
        .Property("isFurnitureDraging", &M::isFurnitureDraging)
        .Property("isFishGo", &M::isFishGo);
    // The check goes by C++ type, not by script name, so an earlier registration of the event
    // class is kept even if it used another name.
    if (!s.FindClass(typeid(engine::ClickEvent)))
        lua::ClassBuilder<engine::ClickEvent>(s, "Engine.ClickEvent")
            .Method("AddListener",
                    [](engine::ClickEvent& e, ScriptFunctionRef fn) {
                        // An empty function reference is ignored. Otherwise the closure holds its
                        // own copy of the reference, so the function stays callable for as long as
                        // the listener is in the list.
                        if (fn) e.AddListener([fn] { CallScript(fn); });
                    })
            .Method("RemoveAllListeners", &engine::ClickEvent::RemoveAllListeners)
            .Method("Invoke", [](engine::ClickEvent& e) { e.Invoke(); })
            .Property("listenerCount", [](engine::ClickEvent& e) { return static_cast<int>(e.ListenerCount()); });
    using P = FurniturePointEventListener;
    // startPress and isPressing get a getter and no setter, so scripts can watch the press but
    // change it only through the pointer methods. Each of those is declared twice, with and
    // without an argument, because a lambda has a fixed parameter list.
    lua::ClassBuilder<P>(s, "FurniturePointEventListener")
        // The two lists by reference, valid while the script's call runs; assigning one
        // copies its listeners.
        .Property("onPressStart", [](P& p) { return &p.onPressStart; },
                  [](P& p, engine::ClickEvent& e) { p.onPressStart = e; })
        .Property("onPressOver", [](P& p) { return &p.onPressOver; },
                  [](P& p, engine::ClickEvent& e) { p.onPressOver = e; })
        .Property("startPressTime", &P::startPressTime)
        .Property("pressInterval", &P::pressInterval)
        .Property("startPress", [](P& p) { return p.startPress; })
        .Property("isPressing", [](P& p) { return p.isPressing; })
        .Method("OnPointerDown", [](P& p) { p.OnPointerDown(); })
        .Method("OnPointerDown", [](P& p, lua::LuaRef) { p.OnPointerDown(); })
        .Method("OnPointerUp", [](P& p) { p.OnPointerUp(); })
        .Method("OnPointerUp", [](P& p, lua::LuaRef) { p.OnPointerUp(); })
        .Method("OnPointerExit", [](P& p) { p.OnPointerExit(); })
        .Method("OnPointerExit", [](P& p, lua::LuaRef) { p.OnPointerExit(); });
}

}  // namespace

// Engine.Camera comes first, and only if nobody has declared it, so that it is known before the
// classes that have a mapCamera property. The three groups after it declare separate classes.
void RegisterMapInputClasses(lua::LuaState& state) {
    if (!state.FindClass(typeid(engine::Camera)))
        lua::ClassBuilder<engine::Camera>(state, "Engine.Camera")
            .Property("orthographicSize", &engine::Camera::orthographicSize)
            .Property("depth", &engine::Camera::depth);
    RegisterListener(state);
    RegisterRig(state);
    RegisterFurniture(state);
}

// The list has a single entry, since RegisterMapInputClasses fixes the order of the declarations
// itself.
std::vector<lua::Registration> MapInputRegistrations() { return {RegisterMapInputClasses}; }

// Does nothing when there is no script host yet, so the host must exist before this is called.
// Repeated calls are not filtered here: each one hands the list over again.
void InstallMapInputBindings() {
    if (BxLuaScriptMng* host = BxLuaScriptMng::Instance()) host->AddBindings(MapInputRegistrations());
}

}  // namespace BX::Map
