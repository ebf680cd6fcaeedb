#pragma once
// How a character's skeleton shows one of the eight directions: the face for the
// downward and left-hand directions, the back for the upward ones; the right-hand ones
// are the left-hand drawing mirrored (faceID -1, the skeleton's horizontal scale).
#include <string_view>

#include "map/characters/MoveDirection.h"

namespace BX::Map {

struct DirectionLook {
    bool back = false;
    float faceID = 1;
    // "walk_b"/"walk_f" while walking, "idle_b"/"idle_f" standing.
    std::string_view Animation(bool walking) const {
        if (walking) return back ? "walk_b" : "walk_f";
        return back ? "idle_b" : "idle_f";
    }
};

// False for a value outside the eight.
bool LookOfDirection(MoveDirection d, DirectionLook& out);

}  // namespace BX::Map
