/*
 * Reduces the eight directions to four looks, front or back drawing, each plain or mirrored; for a
 * value outside the eight the caller's look stays as it was.
 */
#include "map/characters/DirectionLook.h"

namespace BX::Map {

bool LookOfDirection(MoveDirection d, DirectionLook& out) {
    switch (d) {
        case MoveDirection::Down:
        case MoveDirection::Left:
        case MoveDirection::DownLeft: out = {false, 1}; return true;
        case MoveDirection::Right:
        case MoveDirection::DownRight: out = {false, -1}; return true;
        case MoveDirection::Up:
        case MoveDirection::UpLeft: out = {true, 1}; return true;
        case MoveDirection::UpRight: out = {true, -1}; return true;
    }
    return false;
}

}  // namespace BX::Map
