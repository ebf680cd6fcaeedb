#pragma once
// The classes of the Lua-bound components and script utilities as scripts see them:
//   BxLuaComponentBase      GetLuaTable()
//   BxLuaComponent          GetLuaClassName(), SetLuaParam(v), OnAniEvent(e), NewEvent(e),
//                           BridgeFunction(name, func [, a | , a, b, c]) -> result
//   BxLuaSeldomComponent, BxLuaSeldomComponentBase (no members)
//   BX.Util.LuaUtil         the script utilities (statics)
//   BX.UI.BXImage           MaskInUV2
// and, when nothing registered them before, the engine classes they hand out: the
// scene object, transform, component, text and rich text, image, material, colliders and
// the contact and animation-event records, under "Engine.".
#include <vector>

#include "platform/lua/LuaSetup.h"

namespace BxLuaComponentTypes {

// For BxLuaScriptMng::AddBindings, before the host's set-up starts.
std::vector<lua::Registration> LuaClassRegistrations();

// What the boot calls once, before the first scene loads and before the Lua host's set-up
// starts: the object-tree factories (RegisterLuaComponentTypes) and these classes added
// to the host's bind list.
void InstallLuaComponents();

}  // namespace BxLuaComponentTypes
