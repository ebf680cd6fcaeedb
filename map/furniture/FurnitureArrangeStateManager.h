#pragma once
// The arrange state that the scripts and the furniture press listeners share, and the
// furniture object the last furniture event was about. One per process, made on the first
// use of Instance() and never destroyed; it outlives presses, listeners and scenes.
// Main thread only.
#include <cstdint>

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

namespace BX::Map {

// What a press may send (stored as a plain integer: other values are possible).
enum class FurnitureArrangeState : int32_t {
    None = 0,       // a short press clicks, a long press long-presses
    Ready = 1,      // a short press is an arrange click while nothing is being arranged
    Arranging = 2,  // neither clicks nor long presses are sent
};

class FurnitureArrangeStateManager {
public:
    static FurnitureArrangeStateManager& Instance();

    int32_t furnitureArrangeState = 0;  // FurnitureArrangeState; the scripts set it
    // Set by the press listener just before each event it sends, and by the scripts. Held
    // weakly: once the object is destroyed it reads as none.
    engine::Handle<engine::SceneObject> arrangingFurniture;
    bool isFurnitureDraging = false;  // the scripts' own; no native code reads it
    bool isFishGo = false;            // the scripts' own; no native code reads it

private:
    FurnitureArrangeStateManager() = default;
};

}  // namespace BX::Map
