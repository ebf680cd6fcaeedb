#pragma once
// The map's input, camera and furniture classes as scripts see them:
//   Map.MapPointEventListener   statics ScaleSpeed, isFinishing, baseXMax, baseXMin,
//                               baseYMax, baseYMin; mapCamera, isForce, dragDelta, isDrag,
//                               moveSpeed, momentumAmount; SetDragState(state),
//                               CheckMapRageLimit(pos, isUpdate), CheckCameraOrthographicSizeMax()
//   Map.MapCameraController     isFollow, smooth; AddFollow(transform, offset) -> bool, StopFollow()
//   BX.CameraController         mapCamera, NeedUpdateCorner, FollowingTarget,
//                               BackedUpFollowingTarget, scaleSensitivity, maxFov, minFov,
//                               isCameraFollowing, CurrentCenterPos, IsUsingJoyStick,
//                               DragMoveThreshold, DragLerpModifier and the plain slots
//                               (VerticalPanningTime, HorizonPanningTime, rotateSensitivity,
//                               clickDiffThreshold, dragSensitivity, enableDragging, HitWorldX,
//                               HitWorldY, WorldCenterX, WorldCenterY); SetFollowingObj(target),
//                               SetCameraFollow(isFollow), CalculateFollowOffset(),
//                               SetCameraPanningPos(x, y, time, easeType, disableFollowing, callback),
//                               SetCameraPos(pos), SetUsingJoyStick(value)
//   FurnitureArrangeStateManager  Instance; furnitureArrangeState, arrangingFurniture,
//                               isFurnitureDraging, isFishGo
//   FurniturePointEventListener onPressStart, onPressOver (event lists: read, or replaced by
//                               assigning another list), startPressTime, pressInterval,
//                               startPress, isPressing (read);
//                               OnPointerDown(), OnPointerUp(), OnPointerExit() (the event data
//                               is not read, so any argument is accepted and ignored)
//   Engine.Camera               orthographicSize, depth, and Engine.ClickEvent
//                               AddListener(fn), RemoveAllListeners(), Invoke(), listenerCount
//                               (when nothing registered them before)
// Objects go by handle: a destroyed one reads as nil. They build on the engine classes
// (scene object, transform) that the Lua-bound components register, which come first in
// the bind list.
#include <vector>

#include "platform/lua/LuaSetup.h"

namespace BX::Map {

void RegisterMapInputClasses(lua::LuaState& state);

// For BxLuaScriptMng::AddBindings, before the host's set-up starts.
std::vector<lua::Registration> MapInputRegistrations();

// Adds the registrations to the Lua host's bind list; the application calls it once,
// before the host's set-up starts.
void InstallMapInputBindings();

}  // namespace BX::Map
