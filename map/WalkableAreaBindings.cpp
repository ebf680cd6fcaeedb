#include "map/WalkableAreaBindings.h"

#include <lua.hpp>

#include <optional>

#include "map/WalkableTileDataManager.h"
#include "platform/engine/Math.h"
#include "platform/lua/ClassBuilder.h"
#include "platform/lua/LuaStack.h"
#include "shell/lua/BxLuaScriptMng.h"

namespace BX::Map {
namespace {

MapVector2 Cell(const engine::Vector2& v) { return {v.x, v.y}; }

std::optional<std::vector<engine::Vector2>> Cells(const std::optional<TilePath>& path) {
    if (!path) return std::nullopt;
    std::vector<engine::Vector2> out;
    out.reserve(path->size());
    for (const MapVector2& c : *path) out.emplace_back(c.x, c.y);
    return out;
}

// The pairs of the table at idx, in the order next visits them. With `nested`, a value
// that is a table is read the same way one level down (and no further: deeper tables
// are kept as empty tables, which the manager skips as not numbers).
ScriptTable ReadPairs(lua_State* L, int idx, bool nested) {
    ScriptTable out;
    if (!lua_checkstack(L, 3)) return out;
    idx = lua_absindex(L, idx);
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
        // The key is read without converting it in place (next needs it as it is).
        ScriptValue key = lua::ReadScriptValue(L, -2);
        if (lua_type(L, -1) == LUA_TTABLE)
            out.Add(std::move(key), nested ? ReadPairs(L, -1, false) : ScriptTable{});
        else
            out.Add(std::move(key), lua::ReadScriptValue(L, -1));
        lua_pop(L, 1);
    }
    return out;
}

// The areas argument: the script's table as the manager reads it.
void SetAreas(WalkableTileDataManager& m, const lua::LuaTable& areas) {
    lua_State* L = areas.state();
    if (!L) return;
    areas.Push(L);
    const ScriptTable table = ReadPairs(L, -1, true);
    lua_pop(L, 1);
    m.SetWalkableAreaDicValueByAreaID(table);
}

}  // namespace

void RegisterWalkableAreaClasses(lua::LuaState& state) {
    using M = WalkableTileDataManager;
    lua::ClassBuilder<M>(state, "WalkableTileDataManager")
        .LongLived()
        .StaticProperty("Instance", [] { return &M::Instance(); })
        .Method("JumpMap", &M::JumpMap)
        .Method("SetWalkableAreaDicValueByAreaID", SetAreas)
        .Method("SetWalkableAreaDicValue", &M::SetWalkableAreaDicValue)
        .Method("SetWalkableAreaTransportPointList", &M::SetWalkableAreaTransportPointList)
        .Method("CleatWalkableAreaTransportPointList", &M::CleatWalkableAreaTransportPointList)
        .Method("RefreshMapWalkableConnnection", &M::RefreshMapWalkableConnnection)
        .Method("RefreshMapWalkableConnnectionInArea", &M::RefreshMapWalkableConnnectionInArea)
        .Method("GetAreaID", [](M& m, engine::Vector2 pos) { return m.GetAreaID(Cell(pos)); })
        .Method("GetPath", [](M& m, engine::Vector2 start, engine::Vector2 end) {
            return Cells(m.GetPath(Cell(start), Cell(end)));
        })
        .Method("FindPathFromTileToFurniture",
                [](M& m, engine::Vector2 start, engine::Vector2 furniturePosition, engine::Vector2 furnitureSize) {
                    return Cells(m.FindPathFromTileToFurniture(Cell(start), Cell(furniturePosition), Cell(furnitureSize)));
                })
        .Method("GetMuseumPath", [](M& m, engine::Vector2 start, engine::Vector2 end) {
            return Cells(m.GetMuseumPath(Cell(start), Cell(end)));
        });
}

std::vector<lua::Registration> WalkableAreaRegistrations() { return {RegisterWalkableAreaClasses}; }

void InstallWalkableAreaBindings() {
    if (BxLuaScriptMng* host = BxLuaScriptMng::Instance()) host->AddBindings(WalkableAreaRegistrations());
}

}  // namespace BX::Map
