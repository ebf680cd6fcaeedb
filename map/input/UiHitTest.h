#pragma once
// The UI hit test the map's touch input asks before it moves a camera: is there a UI
// object on one of some layers under a screen point? One shared probe serves every
// caller: a pointer record and a results list made once and reused, so a test per frame
// allocates nothing once the list has grown. With no event system active nothing is hit.
// Main thread only.
#include <initializer_list>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/ui/EventData.h"

namespace BX::Map {

class UiHitTest {
public:
    // The shared probe: the last point tested, and the hits (emptied after each test).
    struct Probe {
        ui::PointerEventData pointer{nullptr};
        std::vector<ui::RaycastResult> results;
    };

    // True when any object the event system hits at the screen point is on one of the
    // layers; false when no event system is active.
    static bool HitsLayer(engine::Vector2 screen, std::initializer_list<int> layers);
    static const Probe& SharedProbe();
};

}  // namespace BX::Map
