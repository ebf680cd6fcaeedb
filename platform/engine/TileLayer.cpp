/*
 * Keeps the tiles of a sparse grid in a hash map keyed by cell and turns them into world-space
 * quads for drawing. Cell positions go through CellToLocalInterpolated and then the object's
 * transform; LocalToCell undoes the same layout and floors to whole cells. The map has no useful
 * order of its own, so GetCellsWithTiles and GetTileQuads sort what they return. GetTileQuads
 * works in the member scratch_, so calls on one layer share that buffer even though the method is
 * const.
 */
#include "platform/engine/TileLayer.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {
namespace {

// Floor to an integer cell coordinate, saturating outside the int range; NaN gives 0.
int FloorCell(double v) {
    if (std::isnan(v)) return 0;
    // Floor, not a plain cast, which rounds toward zero: -0.25 gives cell -1, where a cast would
    // give 0. The range checks come before the cast because converting an out-of-range double to
    // int is undefined.
    const double f = std::floor(v);
    if (f >= 2147483647.0) return INT_MAX;
    if (f <= -2147483648.0) return INT_MIN;
    return static_cast<int>(f);
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

std::shared_ptr<Tile> Tile::Create(std::shared_ptr<Sprite> sprite, Color color, std::string name) {
    auto tile = std::make_shared<Tile>(std::move(name));
    tile->sprite = std::move(sprite);
    tile->color = color;
    return tile;
}

std::shared_ptr<Tile> TileLayer::GetTile(Vector3Int cell) const {
    auto it = tiles_.find(cell);
    return it == tiles_.end() ? nullptr : it->second;
}

void TileLayer::SetTile(Vector3Int cell, std::shared_ptr<Tile> tile) {
    if (!tile) {
        // Erasing instead of storing null keeps tileCount and HasTile right, and lets GetTileQuads
        // dereference its tiles unchecked.
        tiles_.erase(cell);
        return;
    }
    tiles_[cell] = std::move(tile);
}

void TileLayer::ClearAllTiles() { tiles_.clear(); }

BoundsInt TileLayer::cellBounds() const {
    if (tiles_.empty()) return {};
    // Starts from a real cell, so the box does not stretch to the origin when all tiles lie away
    // from it.
    Vector3Int lo = tiles_.begin()->first, hi = lo;
    for (const auto& [c, tile] : tiles_) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    // A layer spanning the whole int range cannot state its size; it saturates.
    auto extent = [](int a, int b) { return static_cast<int>(std::min<int64_t>(int64_t{b} - a + 1, INT_MAX)); };
    // Both corners hold cells, hence the + 1 in extent: x from -2 to 3 gives size 6.
    return {lo, {extent(lo.x, hi.x), extent(lo.y, hi.y), extent(lo.z, hi.z)}};
}

void TileLayer::GetCellsWithTiles(std::vector<Vector3Int>& out) const {
    out.clear();
    out.reserve(tiles_.size());
    for (const auto& entry : tiles_) out.push_back(entry.first);
    std::sort(out.begin(), out.end(), [](Vector3Int a, Vector3Int b) {
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return a.z < b.z;
    });
}

Vector3 TileLayer::CellToLocalInterpolated(Vector3 c) const {
    if (cellLayout == CellLayout::Isometric)
        return {(c.x - c.y) * cellSize.x * 0.5f, (c.x + c.y) * cellSize.y * 0.5f, c.z * cellSize.z};
    return {c.x * cellSize.x, c.y * cellSize.y, c.z * cellSize.z};
}

Vector3 TileLayer::CellToLocal(Vector3Int c) const {
    return CellToLocalInterpolated({static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)});
}

Vector3Int TileLayer::LocalToCell(Vector3 local) const {
    // A zero cell size divides to infinity or NaN here, which FloorCell turns into a saturated or
    // zero coordinate.
    const double w = cellSize.x, h = cellSize.y, d = cellSize.z;
    const double z = local.z / d;
    if (cellLayout == CellLayout::Isometric) {
        // With a = (x - y) / 2 and b = (x + y) / 2 in cells, a + b gives x and b - a gives y. At
        // the default size, local (0.25, 0.375) gives a = 0.5 and b = 1.5, so cell (2, 1).
        const double a = local.x / w, b = local.y / h;
        return {FloorCell(a + b), FloorCell(b - a), FloorCell(z)};
    }
    return {FloorCell(local.x / w), FloorCell(local.y / h), FloorCell(z)};
}

Vector3 TileLayer::CellToWorld(Vector3Int cell) const { return transform().TransformPoint(CellToLocal(cell)); }

Vector3Int TileLayer::WorldToCell(Vector3 world) const { return LocalToCell(transform().InverseTransformPoint(world)); }

Vector3 TileLayer::GetCellCenterWorld(Vector3Int c) const {
    // The anchor is added in cells, before the layout, so an isometric (0.5, 0.5) moves straight
    // up to the middle of the diamond.
    const Vector3 anchor{static_cast<float>(c.x) + tileAnchor.x, static_cast<float>(c.y) + tileAnchor.y,
                         static_cast<float>(c.z) + tileAnchor.z};
    return transform().TransformPoint(CellToLocalInterpolated(anchor));
}

void TileLayer::GetTileQuads(std::vector<TileQuad>& out) const {
    out.clear();
    scratch_.clear();
    for (const auto& [cell, tile] : tiles_) {
        const Sprite* s = tile->sprite.get();
        // The second loop dereferences the sprite and texture and divides by these sizes without
        // checking again.
        if (s && s->texture() && s->texture()->width() > 0 && s->texture()->height() > 0 && s->pixelsPerUnit() > 0)
            scratch_.push_back(cell);
    }
    const bool iso = cellLayout == CellLayout::Isometric;
    // In an isometric grid, (0, 1) and (1, 0) share row 1 and come before (0, 0) in row 0. The
    // final comparison by x makes the order independent of the map's. Row sums are 64-bit so that
    // large coordinates cannot overflow.
    std::sort(scratch_.begin(), scratch_.end(), [iso](Vector3Int a, Vector3Int b) {
        if (a.z != b.z) return a.z < b.z;
        // Rows further up the screen are further back: drawn first.
        const int64_t ra = iso ? int64_t{a.x} + a.y : a.y, rb = iso ? int64_t{b.x} + b.y : b.y;
        if (ra != rb) return ra > rb;
        return a.x < b.x;
    });
    const Matrix4x4 turn = orientationMatrix();
    const Transform& t = transform();
    for (Vector3Int cell : scratch_) {
        const Tile& tile = *tiles_.find(cell)->second;
        const Sprite& s = *tile.sprite;
        const Texture2D& tex = *s.texture();
        const Rect px = s.rect();
        const float ppu = s.pixelsPerUnit();
        // Corners are measured from the pivot in units: 64 pixels wide, pivot at 32 and 100 pixels
        // per unit gives -0.32 to 0.32.
        const float x0 = -s.pivot().x / ppu, x1 = (px.width - s.pivot().x) / ppu;
        const float y0 = -s.pivot().y / ppu, y1 = (px.height - s.pivot().y) / ppu;
        const Vector3 anchor = CellToLocalInterpolated({static_cast<float>(cell.x) + tileAnchor.x,
                                                        static_cast<float>(cell.y) + tileAnchor.y,
                                                        static_cast<float>(cell.z) + tileAnchor.z});
        // The turn is applied before the anchor is added, so a tile rotates about its pivot and
        // stays at its place in the grid.
        auto world = [&](float x, float y) { return t.TransformPoint(anchor + turn.MultiplyPoint3x4({x, y, 0})); };
        TileQuad q;
        q.cell = cell;
        q.origin = world(x0, y0);
        q.edgeU = world(x1, y0) - q.origin;
        q.edgeV = world(x0, y1) - q.origin;
        // Pixels become fractions of the whole texture: x 32 and width 16 in a 64-pixel texture
        // give 0.5 to 0.75.
        q.u0 = px.x / tex.width();
        q.u1 = (px.x + px.width) / tex.width();
        q.v0 = px.y / tex.height();
        q.v1 = (px.y + px.height) / tex.height();
        q.texture = s.texture();
        q.tint = Multiply(color, tile.color);
        out.push_back(std::move(q));
    }
}

}  // namespace engine
