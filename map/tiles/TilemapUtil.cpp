/*
 * Wraps tile layer calls for scripts. Calls first pass through Present, which rejects a missing
 * layer, and those that take a cell as floats then pass through CellOf, which truncates it or logs
 * why it cannot. The layer is reached only when the checks succeed.
 */
#include "map/tiles/TilemapUtil.h"

#include "foundation/debug/Debug.h"
#include "map/MapPosKey.h"

namespace BX::Map {
namespace {

bool Present(const engine::TileLayer* layer, const char* call) {
    if (layer) return true;
    Debug::LogError(std::string("TilemapUtil.") + call + ": no tile layer");
    return false;
}

// Adds the log line to TruncatedCell, which itself stays silent so that it can be used as a plain
// test.
std::optional<engine::Vector3Int> CellOf(engine::Vector3 p, const char* call) {
    auto cell = TilemapUtil::TruncatedCell(p);
    if (!cell) Debug::LogErrorFormat("TilemapUtil.{0}: ({1}, {2}) is not a cell", call, p.x, p.y);
    return cell;
}

}  // namespace

std::optional<engine::Vector3Int> TilemapUtil::TruncatedCell(engine::Vector3 p) {
    const auto x = TruncateCellCoordinate(p.x);
    const auto y = TruncateCellCoordinate(p.y);
    // One bad coordinate rejects the whole cell: (3.5, NaN) gives nothing rather than (3, 0).
    if (!x || !y) return std::nullopt;
    return engine::Vector3Int{*x, *y, 0};
}

engine::Vector3Int TilemapUtil::WorldToCell(const engine::TileLayer* tilemap, engine::Vector3 worldPosition) {
    if (!Present(tilemap, "WorldToCell")) return {};
    // The world position goes to the layer untruncated; the layer itself decides which cell it
    // falls in.
    return tilemap->WorldToCell(worldPosition);
}

engine::Vector3 TilemapUtil::CellToWorld(const engine::TileLayer* tilemap, engine::Vector3 cellPosition) {
    if (!Present(tilemap, "CellToWorld")) return {};
    const auto cell = CellOf(cellPosition, "CellToWorld");
    return cell ? tilemap->CellToWorld(*cell) : engine::Vector3{};
}

std::shared_ptr<engine::Tile> TilemapUtil::GetTile(const engine::TileLayer* tilemap, engine::Vector3 position) {
    if (!Present(tilemap, "GetTile")) return nullptr;
    const auto cell = CellOf(position, "GetTile");
    return cell ? tilemap->GetTile(*cell) : nullptr;
}

void TilemapUtil::SetTile(engine::TileLayer* tilemap, engine::Vector3 position, std::shared_ptr<engine::Tile> tile) {
    if (!Present(tilemap, "SetTile")) return;
    if (const auto cell = CellOf(position, "SetTile")) tilemap->SetTile(*cell, std::move(tile));
}

void TilemapUtil::ClearTiles(engine::TileLayer* target) {
    if (Present(target, "ClearTiles")) target->ClearAllTiles();
}

void TilemapUtil::SetTileColor(engine::TileLayer* target, int x, int y, engine::Color color,
                               std::shared_ptr<engine::Sprite> sprite) {
    if (!Present(target, "SetTileColor")) return;
    target->SetTile({x, y, 0}, engine::Tile::Create(std::move(sprite), color));
}

engine::Matrix4x4 TilemapUtil::TileRotationMatrix(float angle) {
    // Only the second angle varies, so an angle of 0 is not the identity: the fixed 125 degrees
    // about z remain. Going back to no rotation therefore takes ReSetTileRotation.
    return engine::Matrix4x4::TRS({}, engine::Quaternion::Euler(0, angle, 125), engine::Vector3::one());
}

void TilemapUtil::SetTileRotation(engine::TileLayer* target, float angle) {
    if (!Present(target, "SetTileRotation")) return;
    target->SetOrientation(engine::TileOrientation::Custom);
    target->SetOrientationMatrix(TileRotationMatrix(angle));
}

void TilemapUtil::ReSetTileRotation(engine::TileLayer* target) {
    if (!Present(target, "ReSetTileRotation")) return;
    target->SetOrientation(engine::TileOrientation::Custom);
    // Overwrites the matrix that SetTileRotation stored, so its 125 degree turn goes too.
    target->SetOrientationMatrix(engine::Matrix4x4::identity());
}

}  // namespace BX::Map
