#pragma once
// Follows a path walker for a log or a terminal: one line each time it sets out for a
// new point and one when it comes to a stop, e.g.
//   walk: (1, 0) -> (2, 0) UpRight "Run NE"
//   walk: stops at (4, 2) facing UpRight "Static NE"
// Poll it once per frame (or fixed step) until it gives nothing; it only reads the
// walker. A long frame may pass several points: each still gets its line, in order.
#include <deque>
#include <optional>
#include <string>

#include "map/characters/PlayerController.h"

namespace BX::Map {

class WalkPrinter {
public:
    // Takes in the path the walker holds now, so points passed before the first poll print.
    explicit WalkPrinter(engine::Handle<PlayerController> walker);

    // The next line of what changed since the last call, or nothing.
    std::optional<std::string> Poll();

private:
    void Look();
    void SetOut(const std::string& from, MapVector2 to, MoveDirection facing);

    engine::Handle<PlayerController> walker_;
    std::deque<std::string> pending_;
    TilePath seen_;     // the walker's path at the last look
    MapVector2 start_;  // the walker's cell at the last look while it stood
    bool walking_ = false;
    MapVector2 target_;
};

}  // namespace BX::Map
