#pragma once
// The shell's classes as scripts see them (its entries of BindCustom's list):
//   varnelo.Lua.LuaFacade     no members: scripts can name it, not call it
//   BX.Util.LuaUtil           the script utilities (statics)
//   BxLuaComponentBase        GetLuaTable()
//   BxLuaComponent            GetLuaClassName(), SetLuaParam(v), OnAniEvent(e), NewEvent(e),
//                             BridgeFunction(name, func [, a | , a, b, c]) -> result
//   BxLuaSeldomComponent, BxLuaSeldomComponentBase   no members
//   Engine.UI.BXImageBase     SpriteName, TrimSize, PolygonMode, MaskInUV2, MaterialName,
//                             SetNativeSize()
//   Engine.UI.BXImage         MaskTexture, MaskInUV2, polygonMode, trimSize, spriteName
// They build on the binding layer's engine classes (platform/luaclasses), which the
// application registers first.
#include <vector>

#include "shell/lua/BindCustom.h"

namespace BX::Shell {

std::vector<BindEntry> ScriptClasses();

}  // namespace BX::Shell
