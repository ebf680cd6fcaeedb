#pragma once
// BX::Skeleton::BxAtlasRegion: a region of a runtime atlas page: the skeletal runtime's
// region record with the packing fields added (Right = x + width, Bottom = y + height,
// kept in step by the packer, and a reference count that is 1 once packed).
#include "platform/skeleton/Atlas.h"
#include "presentation/spritesheets/FreeRectanglePacker.h"

namespace BX::Skeleton {

struct BxAtlasRegion : skeleton::AtlasRegion {
    int ReferenceCount = 0;
    int Right = 0, Bottom = 0;
};

}  // namespace BX::Skeleton

namespace BX::SpritePacker {

template <>
struct RectangleEdges<Skeleton::BxAtlasRegion> {
    static int& Right(Skeleton::BxAtlasRegion& r) { return r.Right; }
    static int& Bottom(Skeleton::BxAtlasRegion& r) { return r.Bottom; }
    static int Right(const Skeleton::BxAtlasRegion& r) { return r.Right; }
    static int Bottom(const Skeleton::BxAtlasRegion& r) { return r.Bottom; }
};

}  // namespace BX::SpritePacker
