/*
 * Describes the shop map's C++ classes to Lua and lists the functions that do so under script
 * names. Each function builds its class or classes on the Lua state it is given, so nothing is
 * registered until an entry's function is called. Members are bound directly where possible;
 * lambdas adapt the rest by fixing argument types, converting vectors or unwrapping a holder with
 * Get.
 */
#include "map/MapScriptClasses.h"

#include <string>

#include "map/MapInputBindings.h"
#include "map/WalkableAreaBindings.h"
#include "map/characters/CharacterSkeletonAnimationController.h"
#include "map/layers/AreaData.h"
#include "map/layers/MapDataExport.h"
#include "map/layers/MapLockedAreaDataManager.h"
#include "map/tiles/TileMapWalkableViewer.h"
#include "map/tiles/TilemapUtil.h"
#include "platform/lua/ClassBuilder.h"

namespace BX::Map {
namespace {

using lua::ClassBuilder;
using lua::LuaState;

void RegisterTilemapUtil(LuaState& s) {
    ClassBuilder<TilemapUtil>(s, "TilemapUtil")
        .Static("GetTile", [](engine::TileLayer* t, engine::Vector3 p) { return TilemapUtil::GetTile(t, p); })
        .Static("ClearTiles", &TilemapUtil::ClearTiles)
        .Static("SetTileRotation", &TilemapUtil::SetTileRotation)
        .Static("ReSetTileRotation", &TilemapUtil::ReSetTileRotation);
}

void RegisterViewer(LuaState& s) {
    ClassBuilder<TileMapWalkableViewer>(s, "Map.TileMapWalkableViewer")
        .Base<engine::Component>()
        .Method("InitWalkableTileData", &TileMapWalkableViewer::InitWalkableTileData)
        .Method("SetFurnitureData", [](TileMapWalkableViewer& v, engine::Vector2 pos, engine::Vector2 size) {
            // Engine vectors are rebuilt component by component as the viewer's own argument
            // types: pos (3, 4) and size (2, 1) arrive as {3, 4} and {2, 1}.
            v.SetFurnitureData({pos.x, pos.y}, {size.x, size.y});
        });
}

// Binds no members of its own, so scripts reach the exporter only through what its Component base
// offers.
void RegisterExport(LuaState& s) {
    ClassBuilder<MapDataExport>(s, "Map.MapDataExport").Base<engine::Component>();
}

// The one class built here with a constructor, so scripts can create areas themselves. areaCross
// is bound through a getter alone, which hands out what the field's Get returns.
void RegisterAreaData(LuaState& s) {
    ClassBuilder<AreaData>(s, "Map.AreaData")
        .Constructor<>()
        .Property("areaId", &AreaData::areaId)
        .Property("isInternal", &AreaData::isInternal)
        .Property("areaCross", [](AreaData& a) { return a.areaCross.Get(); });
}

void RegisterLockedAreas(LuaState& s) {
    using M = MapLockedAreaDataManager;
    ClassBuilder<M>(s, "Map.MapLockedAreaDataManager")
        .Base<engine::Component>()
        .Method("GetAllLockAreaData", &M::GetAllLockAreaData)
        .Method("GetUnlockAreaCrossById", [](M& m, int id) { return m.GetUnlockAreaCrossById(id).Get(); });
}

// The lambdas set the argument order scripts must follow: skin, then face, then animation name.
void RegisterCharacterController(LuaState& s) {
    using C = CharacterSkeletonAnimationController;
    ClassBuilder<C>(s, "CharacterSkeletonAnimationController")
        .Base<engine::Component>()
        .Method("InitSkin", &C::InitSkin)
        .Method("SetSkin", [](C& c, const std::string& skin) { c.SetSkin(skin); })
        .Method("PlayAnimation", [](C& c, const std::string& skin, float face, const std::string& anim) {
            c.PlayAnimation(skin, face, anim);
        })
        .Method("PlayLoopAnimation", [](C& c, const std::string& skin, float face, const std::string& anim) {
            c.PlayLoopAnimation(skin, face, anim);
        })
        .Method("PlayEmptyAnimation", &C::PlayEmptyAnimation)
        .Method("PlayLastAnimation", &C::PlayLastAnimation)
        .Method("GetFaceID", &C::GetFaceID);
}

}  // namespace

// Makes a new list on each call. An entry's name repeats the one its function gives ClassBuilder,
// so both must change together. Entries with an empty body rely on Map.MapPointEventListener
// having run, so keep them after it.
std::vector<lua::BindEntry> MapScriptClasses() {
    return {
        {"WalkableTileDataManager", RegisterWalkableAreaClasses},
        {"TilemapUtil", RegisterTilemapUtil},
        {"Map.TileMapWalkableViewer", RegisterViewer},
        // The input, camera and furniture classes register together (MapInputBindings.h),
        // with the first of them in the list; the other four entries find them made.
        {"Map.MapPointEventListener", RegisterMapInputClasses},
        {"Map.MapCameraController", [](LuaState&) {}},
        {"BX.CameraController", [](LuaState&) {}},
        {"FurnitureArrangeStateManager", [](LuaState&) {}},
        {"FurniturePointEventListener", [](LuaState&) {}},
        {"Map.MapDataExport", RegisterExport},
        {"Map.AreaData", RegisterAreaData},
        {"Map.MapLockedAreaDataManager", RegisterLockedAreas},
        {"CharacterSkeletonAnimationController", RegisterCharacterController},
    };
}

}  // namespace BX::Map
