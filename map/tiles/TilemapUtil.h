#pragma once
// Static helpers the scripts use on the map's tile layers: world <-> cell conversions,
// reading, placing and clearing tiles, tinted run-time tiles, and the layer's rotation.
//
// Cells given as floats are truncated toward zero with z set to 0 before the layer is
// addressed ((2.9, -1.9, 5) is the cell (2, -1, 0)). A cell that has no integer form
// (NaN, infinite, beyond the 32-bit range) and a missing layer are logged; the call then
// does nothing and gives its neutral result (no tile, the zero vector).
#include <memory>
#include <optional>

#include "platform/engine/TileLayer.h"

namespace BX::Map {

class TilemapUtil {
public:
    static engine::Vector3Int WorldToCell(const engine::TileLayer* tilemap, engine::Vector3 worldPosition);
    static engine::Vector3 CellToWorld(const engine::TileLayer* tilemap, engine::Vector3 cellPosition);
    static std::shared_ptr<engine::Tile> GetTile(const engine::TileLayer* tilemap, engine::Vector3 position);
    static void SetTile(engine::TileLayer* tilemap, engine::Vector3 position, std::shared_ptr<engine::Tile> tile);
    static void ClearTiles(engine::TileLayer* target);
    // A new tile showing `sprite` tinted with `color` at (x, y, 0): every call makes a new
    // tile object, so a cell never shares its tint with another.
    static void SetTileColor(engine::TileLayer* target, int x, int y, engine::Color color,
                             std::shared_ptr<engine::Sprite> sprite);
    // Custom orientation: the rotation by Euler angles (0, angle, 125) in degrees (z, then
    // x, then y), no translation, unit scale.
    static void SetTileRotation(engine::TileLayer* target, float angle);
    // Custom orientation with the identity rotation (not the layer's earlier mode).
    static void ReSetTileRotation(engine::TileLayer* target);

    static engine::Matrix4x4 TileRotationMatrix(float angle);
    // The truncated cell (z 0), or nothing for a coordinate without an integer form.
    static std::optional<engine::Vector3Int> TruncatedCell(engine::Vector3 position);
};

}  // namespace BX::Map
