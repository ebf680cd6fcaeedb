/*
 * Holds the conversions between cells, input axes, directions, state names and movement steps. The
 * name lookups share Pick, which indexes a table by the direction's number. Cell differences and
 * input axes are read in different frames: a positive cell x alone means UpRight, while a positive
 * h alone means Right.
 */
#include "map/characters/MoveDirection.h"

namespace BX::Map {
namespace {

// The entries of this and the next three tables must keep the order of MoveDirection's values,
// since the number is the index.
constexpr std::string_view kSuffix[] = {"S", "N", "W", "E", "SW", "SE", "NW", "NE"};
constexpr std::string_view kName[] = {"Down", "Up", "Left", "Right", "DownLeft", "DownRight", "UpLeft", "UpRight"};
constexpr std::string_view kRun[] = {"Run S", "Run N", "Run W", "Run E", "Run SW", "Run SE", "Run NW", "Run NE"};
constexpr std::string_view kStatic[] = {"Static S",  "Static N",  "Static W",  "Static E",
                                        "Static SW", "Static SE", "Static NW", "Static NE"};

template <size_t N>
std::string_view Pick(const std::string_view (&table)[N], MoveDirection d) {
    const int i = static_cast<int>(d);
    return i >= 0 && i < static_cast<int>(N) ? table[i] : std::string_view();
}

// Gives -1, 0 or 1; a NaN fails both comparisons and gives 0.
int Sign(float v) { return (v > 0) - (v < 0); }

}  // namespace

std::string_view MoveDirectionSuffix(MoveDirection d) { return Pick(kSuffix, d); }
std::string_view MoveDirectionName(MoveDirection d) { return Pick(kName, d); }
std::string_view RunStateName(MoveDirection d) { return Pick(kRun, d); }
std::string_view StaticStateName(MoveDirection d) { return Pick(kStatic, d); }

// The cell axes run diagonally on the screen, so equal signs on both add up to a straight
// direction: (1, 1) to (2, 2) is Up, while (1, 1) to (2, 1) is UpRight. Distance plays no part.
MoveDirection GetMoveDirection(MapVector2 p, MapVector2 t) {
    const int dx = Sign(t.x - p.x), dy = Sign(t.y - p.y);
    if (dx > 0) return dy > 0 ? MoveDirection::Up : dy < 0 ? MoveDirection::Right : MoveDirection::UpRight;
    if (dx < 0) return dy > 0 ? MoveDirection::Left : dy < 0 ? MoveDirection::Down : MoveDirection::DownLeft;
    return dy > 0 ? MoveDirection::UpLeft : dy < 0 ? MoveDirection::DownRight : MoveDirection::Down;
}

bool DirectionOfAxes(float h, float v, MoveDirection& out) {
    if (v > 0)
        out = h > 0 ? MoveDirection::UpRight : h < 0 ? MoveDirection::UpLeft : MoveDirection::Up;
    else if (v < 0)
        out = h > 0 ? MoveDirection::DownRight : h < 0 ? MoveDirection::DownLeft : MoveDirection::Down;
    else if (h > 0)
        out = MoveDirection::Right;
    else if (h < 0)
        out = MoveDirection::Left;
    else
        return false;
    return true;
}

// The vertical part is half the horizontal one and the length is not evened out: at s = 2, Up
// moves 1, Right moves 2 and UpRight moves (2, 1), about 2.24.
engine::Vector2 MoveStep(MoveDirection d, float s) {
    switch (d) {
        case MoveDirection::Down: return {0, -s / 2};
        case MoveDirection::Up: return {0, s / 2};
        case MoveDirection::Left: return {-s, 0};
        case MoveDirection::Right: return {s, 0};
        case MoveDirection::DownLeft: return {-s, -s / 2};
        case MoveDirection::DownRight: return {s, -s / 2};
        case MoveDirection::UpLeft: return {-s, s / 2};
        case MoveDirection::UpRight: return {s, s / 2};
    }
    return {0, 0};
}

}  // namespace BX::Map
