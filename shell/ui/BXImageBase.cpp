/*
 * Builds the quads of a UI image and picks the name of the material it draws with. BuildMesh
 * centres the rectangle on the origin and cuts it by image type, giving each piece the matching
 * part of the sprite. Trim size and mask are read through virtual methods, so a subclass changes
 * the outcome by overriding them, without touching the mesh code.
 */
#include "shell/ui/BXImageBase.h"

#include <algorithm>
#include <cmath>

namespace BX::UI {

std::string BXImageBase::SpriteName() const { return sprite ? sprite->name() : std::string(); }

engine::Vector2 BXImageBase::TrimSize() const { return sprite ? sprite->nativeSize() : engine::Vector2{}; }

namespace {

using Quad = BXImageBase::Quad;

// Takes opposite corners and stores origin and extent, for the rectangle and the sprite part
// alike.
Quad Make(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
    return {{x0, y0, x1 - x0, y1 - y0}, {u0, v0, u1 - u0, v1 - v0}};
}

}  // namespace

std::vector<BXImageBase::Quad> BXImageBase::BuildMesh(engine::Vector2 size, float border) const {
    std::vector<Quad> out;
    if (!sprite || size.x <= 0 || size.y <= 0) return out;
    const float x0 = -size.x / 2, y0 = -size.y / 2, x1 = size.x / 2, y1 = size.y / 2;
    switch (type) {
        case Type::Simple:
            out.push_back(Make(x0, y0, x1, y1, 0, 0, 1, 1));
            break;
        case Type::Sliced: {
            const engine::Vector2 trim = TrimSize();
            // At most half the shorter side, so opposite borders meet but never cross. A 100 x 40
            // image with border 30 gets b = 20: the middle row has no height and is skipped below,
            // leaving six quads.
            const float b = std::clamp(border, 0.0f, std::min(size.x, size.y) / 2);
            // The border as a share of the sprite, capped at half for the same reason: b = 20 on a
            // 64-wide sprite gives 0.3125. A trim size of 0 must not be divided by.
            const float bu = trim.x > 0 ? std::min(b / trim.x, 0.5f) : 0;
            const float bv = trim.y > 0 ? std::min(b / trim.y, 0.5f) : 0;
            const float xs[] = {x0, x0 + b, x1 - b, x1}, ys[] = {y0, y0 + b, y1 - b, y1};
            const float us[] = {0, bu, 1 - bu, 1}, vs[] = {0, bv, 1 - bv, 1};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                        out.push_back(Make(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1]));
            break;
        }
        case Type::Tiled: {
            const engine::Vector2 tile = TrimSize();
            // Guards the divisions by the tile size that follow.
            if (tile.x <= 0 || tile.y <= 0) break;
            // A bounded count, so a tiny sprite on a huge rectangle stays a small mesh.
            const int nx = std::min(256, static_cast<int>(std::ceil(size.x / tile.x)));
            const int ny = std::min(256, static_cast<int>(std::ceil(size.y / tile.y)));
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    const float ax = x0 + i * tile.x, ay = y0 + j * tile.y;
                    // The last tile is cut at the edge and shows only that share of the sprite:
                    // width 100 with 40-wide tiles gives three columns, the last 20 wide with u
                    // from 0 to 0.5.
                    const float bx = std::min(ax + tile.x, x1), by = std::min(ay + tile.y, y1);
                    out.push_back(Make(ax, ay, bx, by, 0, 0, (bx - ax) / tile.x, (by - ay) / tile.y));
                }
            break;
        }
        case Type::Filled: {
            const float f = fillAmount();
            if (f <= 0) break;
            if (fillMethod == FillMethod::Horizontal) {
                const bool fromRight = fillOrigin == 1;
                const float w = size.x * f;
                // Position and sprite part are cut by the same share, so the picture is uncovered,
                // not squeezed. A quarter from the right of a 200-wide image covers x 50 to 100
                // and u 0.75 to 1.
                out.push_back(fromRight ? Make(x1 - w, y0, x1, y1, 1 - f, 0, 1, 1) : Make(x0, y0, x0 + w, y1, 0, 0, f, 1));
            } else if (fillMethod == FillMethod::Vertical) {
                const bool fromTop = fillOrigin == 1;
                const float h = size.y * f;
                out.push_back(fromTop ? Make(x0, y1 - h, x1, y1, 0, 1 - f, 1, 1) : Make(x0, y0, x1, y0 + h, 0, 0, 1, f));
            } else {
                out.push_back(Make(x0, y0, x1, y1, 0, 0, 1, 1));
            }
            break;
        }
    }
    return out;
}

std::string BXImageBase::MaterialName() const {
    if (material()) return material()->name();
    if (!Mask()) return "UI/Default";
    return MaskUV2() ? "UI/SplitAlphaUV2" : "UI/SplitAlpha";
}

}  // namespace BX::UI
