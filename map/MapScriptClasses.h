#pragma once
// The shop map's entries of the program's list of script classes (BindCustom): the
// walkable-area manager (map/WalkableAreaBindings.h), the tile helpers and walkable
// viewer, the map exporter, areas and the locked-area manager, and the character
// animation controller.
#include <vector>

#include "platform/lua/LuaSetup.h"

namespace BX::Map {

std::vector<lua::BindEntry> MapScriptClasses();

}  // namespace BX::Map
