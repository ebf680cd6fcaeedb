#pragma once
// Tile layers: a sparse grid of cells (x, y, z) that each hold at most one tile, laid out
// on the layer's object as a rectangular or an isometric grid, and drawn as one
// renderer. A tile is a small asset (a sprite and a colour) shared by every cell that
// shows it; the layer keeps the tiles it shows alive. Main thread only.
//
// Grid layout (in the layer object's local space; the object's transform places it):
// - Rectangle: cell (x, y, z) has its origin at (x * w, y * h, z * d).
// - Isometric: cell (x, y, z) has its origin at ((x - y) * w / 2, (x + y) * h / 2, z * d),
//   its bottom corner; the cell's diamond spans the fractional cells [x, x + 1) and
//   [y, y + 1) above it. With the default size (0.5, 0.25, 1) that is
//   ((x - y) * 0.25, (x + y) * 0.125): +x runs up and to the right, +y up and to the left.
// (w, h, d) is `cellSize`. A tile is drawn at the cell's anchor point (`tileAnchor`, in
// cells from the origin; the default (0.5, 0.5) is the cell's centre), its sprite placed
// around its pivot at its pixels per unit and then turned by the orientation matrix.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Vector3Int.h"

namespace engine {

// What a cell shows: a sprite tinted by a colour. Tiles are made at run time
// (`Tile::Create`) or by object trees; a layer holds them by shared pointer.
class Tile : public Asset {
public:
    static std::shared_ptr<Tile> Create(std::shared_ptr<Sprite> sprite = nullptr, Color color = Color::white(),
                                        std::string name = "Tile");
    using Asset::Asset;

    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
};

enum class CellLayout { Rectangle, Isometric };
// How a tile is turned inside its cell: as drawn (XY), or by `orientationMatrix` (Custom).
enum class TileOrientation { XY, Custom };

// One tile as a camera draws it: the world position of texture coordinate (u0, v0) and
// the edges to (u1, v0) and (u0, v1), the texture, and the tint (layer colour times tile
// colour). The layer's sorting layer and order (Renderer) apply to all of them.
struct TileQuad {
    Vector3Int cell;
    Vector3 origin, edgeU, edgeV;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    std::shared_ptr<Texture2D> texture;
    Color tint = Color::white();
};

class TileLayer : public Renderer {
public:
    CellLayout cellLayout = CellLayout::Isometric;
    Vector3 cellSize{0.5f, 0.25f, 1.0f};
    Vector3 tileAnchor{0.5f, 0.5f, 0.0f};
    Color color = Color::white();

    // Tiles. A null tile empties the cell.
    std::shared_ptr<Tile> GetTile(Vector3Int cell) const;
    bool HasTile(Vector3Int cell) const { return tiles_.count(cell) != 0; }
    void SetTile(Vector3Int cell, std::shared_ptr<Tile> tile);
    void ClearAllTiles();
    size_t tileCount() const { return tiles_.size(); }
    // The smallest box holding every cell with a tile (size zero when the layer is empty).
    BoundsInt cellBounds() const;
    // Every cell that holds a tile, ordered by x, then y, then z (column by column).
    void GetCellsWithTiles(std::vector<Vector3Int>& out) const;

    // Orientation of the tiles in their cells. SetOrientationMatrix applies while the
    // orientation is Custom; XY reads as the identity.
    TileOrientation orientation() const { return orientation_; }
    void SetOrientation(TileOrientation o) { orientation_ = o; }
    Matrix4x4 orientationMatrix() const {
        return orientation_ == TileOrientation::Custom ? customMatrix_ : Matrix4x4::identity();
    }
    void SetOrientationMatrix(const Matrix4x4& m) { customMatrix_ = m; }

    // Grid conversions (see the layout above). A world position maps to the cell whose
    // area holds it; coordinates beyond the integer range saturate and NaN gives 0.
    Vector3 CellToLocal(Vector3Int cell) const;
    Vector3 CellToLocalInterpolated(Vector3 cell) const;
    Vector3Int LocalToCell(Vector3 local) const;
    Vector3 CellToWorld(Vector3Int cell) const;
    Vector3Int WorldToCell(Vector3 world) const;
    // The world position of the cell's anchor point (where its tile is drawn).
    Vector3 GetCellCenterWorld(Vector3Int cell) const;

    // Drawing: every tile with a sprite, back to front (the order a camera draws them:
    // isometric rows from the top of the screen down, rectangular rows from the top;
    // lower z first). `out` keeps its storage between calls.
    void GetTileQuads(std::vector<TileQuad>& out) const;

private:
    std::unordered_map<Vector3Int, std::shared_ptr<Tile>, Vector3IntHash> tiles_;
    TileOrientation orientation_ = TileOrientation::XY;
    Matrix4x4 customMatrix_ = Matrix4x4::identity();
    mutable std::vector<Vector3Int> scratch_;
};

}  // namespace engine
