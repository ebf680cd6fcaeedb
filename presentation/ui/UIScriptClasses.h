#pragma once
// The panel, helper and widget classes as scripts see them (for
// BxLuaScriptMng::AddBindings, after the shell's own list, whose engine classes they
// build on):
//   ToolUtil                    GetFirstPY(str), StringToOrder(data)        (statics)
//   UIPanelUtility              ShowEnablePanelEffect(fn?), ShowDisablePanelEffect(fn?),
//                               PlayEffect(effect, fn?), OnEnableEffect, OnDisableEffect,
//                               animRectTransform, delta, time
//   Extention                   every operation but IsPointerSubGo, target first
//                               (statics): AddEntry, ClearEntry, IsPointerGo,
//                               GetPolygonColliderOffsetX/AvgX/MaxY/Offset,
//                               SetColorGradient, DoCanvasFade, DoJumpScene,
//                               DoCameraSize, DoBounceMove (the tweens run; scripts get
//                               no handle of them)
//   UITools.CenterOn            InitPageArray(fn), OnBeginDrag(e), OnEndDrag(e),
//                               CurrentPage, ScrollRect, scrollSpeed
//   Engine.UI.UITextTypeWriter     StartPlay, FinishDisplay, ForceFinish, IsDisplayFinished,
//                               SpeedUpDisplay, SetInfoBg(image, variable), pause,
//                               DisplayCallback (write), CurrentTextHeight, CurrentText,
//                               Speed (write)
//   Engine.UI.Empty4RaycastWithClick  its five pointer handlers, buttonEffect, clickCooldown
//   Engine.UI.BXDropdownItem     SetData(idx, isHeader, dropdown), OnPointerEnter(e),
//                               OnPointerClick(e), OnCancel(e)
// and, where nothing registered them before, the engine classes they take: the event
// data ("Engine.EventSystems.BaseEventData" with IsPointerGo(name), "PointerEventData"
// with position and button), event triggers and their entries, canvas groups, cameras,
// line renderers, images and scroll views. IsPointerGo on event data that is not pointer
// data raises a Lua error in the script.
#include <vector>

#include "platform/lua/LuaSetup.h"

namespace BX::Presentation {

// The engine UI classes these take, where the binding layer did not register them, and
// IsPointerGo on every event data (added to the registered class).
void RegisterEngineUIAdditions(lua::LuaState& s);
// The list's entries of these classes (all but Extention), by full name.
std::vector<lua::BindEntry> UIScriptClasses();
// The engine classes they take, Extention and the entries, for a host of its own.
std::vector<lua::Registration> UIScriptClassRegistrations();

}  // namespace BX::Presentation
