#pragma once
// The walkable-area manager as scripts see it: the class "WalkableTileDataManager" (no
// namespace) with the static property Instance and the calls of the map's scripts:
//   JumpMap(maxAreaNum)
//   SetWalkableAreaDicValueByAreaID(areas)      areas: {[areaId] = {[key] = value, ...}, ...}
//   SetWalkableAreaDicValue(posX, posY, key, value)
//   SetWalkableAreaTransportPointList(areaID1, areaID2, tilePosX, tilePosY)
//   CleatWalkableAreaTransportPointList()
//   RefreshMapWalkableConnnection(), RefreshMapWalkableConnnectionInArea(areaID)
//   GetAreaID(pos) -> integer
//   GetPath(start, end), FindPathFromTileToFurniture(start, furniturePos, furnitureSize),
//   GetMuseumPath(start, end) -> a sequence of cells, or nil when there is no route
// Cells are 2-vectors ({x = , y = }); integers are Lua integers (or floats holding one).
// The areas table is read in the order Lua's next visits it; keys and values that are
// not numbers are skipped with a warning by the manager.
#include <vector>

#include "platform/lua/LuaSetup.h"

namespace BX::Map {

void RegisterWalkableAreaClasses(lua::LuaState& state);

// For BxLuaScriptMng::AddBindings, before the host's set-up starts.
std::vector<lua::Registration> WalkableAreaRegistrations();

// Adds the registrations to the Lua host's bind list; the application calls it once,
// before the host's set-up starts.
void InstallWalkableAreaBindings();

}  // namespace BX::Map
