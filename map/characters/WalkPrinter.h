#pragma once
// Follows a path walker for a log or a terminal: one line each time it sets out for a
// new point and one when it comes to a stop, e.g.
//   walk: (1, 0) -> (2, 0) UpRight "Run NE"
//   walk: stops at (4, 2) facing UpRight "Static NE"
// Poll it once per frame (or fixed step); it only reads the walker.
#include <optional>
#include <string>

#include "map/characters/PlayerController.h"

namespace BX::Map {

class WalkPrinter {
public:
    explicit WalkPrinter(engine::Handle<PlayerController> walker) : walker_(walker) {}

    // The line of what changed since the last call, or nothing.
    std::optional<std::string> Poll();

private:
    engine::Handle<PlayerController> walker_;
    bool walking_ = false;
    MapVector2 target_;
};

}  // namespace BX::Map
