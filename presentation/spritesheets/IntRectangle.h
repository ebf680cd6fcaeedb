#pragma once
// BX::SpritePacker::IntRectangle: a pixel rectangle of the packer (corner with the
// smallest coordinates, size, and right = x + width, bottom = y + height kept in step),
// and SortableSize, a size request.
#include "platform/engine/AssetBundle.h"

namespace BX::SpritePacker {

struct IntRectangle {
    int x = 0, y = 0, width = 0, height = 0;
    int right = 0, bottom = 0;
    int id = 0;  // never assigned by the packer

    // The rectangle in units of (widthUnit, heightUnit), each a single-precision quotient:
    // a pixel rectangle of a sheet as texture coordinates.
    engine::Rect Normalize(int widthUnit, int heightUnit) const {
        const float wu = static_cast<float>(widthUnit), hu = static_cast<float>(heightUnit);
        return {static_cast<float>(x) / wu, static_cast<float>(y) / hu, static_cast<float>(width) / wu,
                static_cast<float>(height) / hu};
    }
    bool HoldRect(int w, int h) const { return width >= w && height >= h; }
    // Grows the rectangle by p towards larger x and y.
    void FillFreeRect(int p) {
        width += p;
        height += p;
        right += p;
        bottom += p;
    }
};

struct SortableSize {
    int width = 0, height = 0;
};

}  // namespace BX::SpritePacker
