#pragma once
// The UI hit test the map's touch input asks before it moves a camera: is there a UI
// object on one of some layers under a screen point? One shared probe serves every
// caller: a pointer record and a results list made once and reused, so a test per frame
// allocates nothing once the list has grown. Main thread only.
//
// The ray cast itself belongs to the UI layer's event system; until one is attached
// (SetRaycaster) no event system is active and nothing is hit.
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace BX::Map {

class UiHitTest {
public:
    // The shared probe: where the last test was made and what it hit (emptied after it).
    struct Probe {
        engine::Vector2 position;
        std::vector<engine::Handle<engine::SceneObject>> results;
    };

    // Every UI object under the point, in the order the event system ranks them.
    using Raycaster = std::function<void(engine::Vector2 screen, std::vector<engine::Handle<engine::SceneObject>>& hits)>;

    // True when any object hit at the screen point is on one of the layers; false when no
    // event system is active. The results list is empty again afterwards.
    static bool HitsLayer(engine::Vector2 screen, std::initializer_list<int> layers);
    static const Probe& SharedProbe();

    // The active event system's ray cast, or none.
    static void SetRaycaster(Raycaster raycaster);
};

}  // namespace BX::Map
