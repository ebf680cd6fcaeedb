#pragma once
// The eight screen directions a walker faces, with the suffix of its animator states
// ("Run NE", "Static S", ...). x grows towards the upper right of the screen and y
// towards the upper left.
#include <string_view>

#include "map/MapVector2.h"
#include "platform/engine/Math.h"

namespace BX::Map {

enum class MoveDirection : int {
    Down = 0,
    Up = 1,
    Left = 2,
    Right = 3,
    DownLeft = 4,
    DownRight = 5,
    UpLeft = 6,
    UpRight = 7,
};

// "S", "N", "W", "E", "SW", "SE", "NW", "NE"; "" for any other value.
std::string_view MoveDirectionSuffix(MoveDirection d);
// "Down", "Up", ... ; "" for any other value.
std::string_view MoveDirectionName(MoveDirection d);
// "Run <suffix>" and "Static <suffix>"; "" for any other value.
std::string_view RunStateName(MoveDirection d);
std::string_view StaticStateName(MoveDirection d);

// The direction from the player's cell to the target cell, by the signs of the
// differences; the same cell gives Down.
MoveDirection GetMoveDirection(MapVector2 playerCell, MapVector2 targetCell);
// The direction of the input axes h and v; nothing when both are 0.
bool DirectionOfAxes(float h, float v, MoveDirection& out);
// The per-frame step of a direction at speed s: (0, -s/2) for Down ... (s, s/2) for
// UpRight; (0, 0) for any other value.
engine::Vector2 MoveStep(MoveDirection d, float s);

}  // namespace BX::Map
