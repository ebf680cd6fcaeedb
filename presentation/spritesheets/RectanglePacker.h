#pragma once
// BX::SpritePacker::RectanglePacker: the sheets' packer: the shared free-rectangle core
// over IntRectangle, with the touch slack of 1 and pooled size requests.
#include "presentation/spritesheets/FreeRectanglePacker.h"

namespace BX::SpritePacker {

struct SheetPacking {
    static constexpr int kTouchSlack = 1;
    static constexpr bool kPoolSizes = true;
};

class RectanglePacker : public FreeRectanglePacker<IntRectangle, SheetPacking> {
public:
    using FreeRectanglePacker::FreeRectanglePacker;

    std::optional<IntRectangle> AddRectangle(int width, int height) { return PackRectangle(AllocateSize(width, height)); }

    // Copies x, y, width and height of the placed rectangle at `index` into `into` (its
    // right and bottom are left as they were) and returns it.
    IntRectangle& GetRectangle(int index, IntRectangle& into) const {
        const IntRectangle& r = insertedRectangles().at(size_t(index));
        into.x = r.x;
        into.y = r.y;
        into.width = r.width;
        into.height = r.height;
        return into;
    }
    int GetRectangleId(int index) const { return insertedRectangles().at(size_t(index)).id; }
};

}  // namespace BX::SpritePacker
