/*
 * Asks the event system for everything under a screen point and looks for the first hit on a
 * wanted layer. The tested point is stored in the shared probe even when no event system is
 * active.
 */
#include "map/input/UiHitTest.h"

#include <algorithm>

#include "platform/ui/EventSystem.h"

namespace BX::Map {
namespace {

UiHitTest::Probe& TheProbe() {
    static UiHitTest::Probe probe;
    return probe;
}

}  // namespace

bool UiHitTest::HitsLayer(engine::Vector2 screen, std::initializer_list<int> layers) {
    Probe& probe = TheProbe();
    probe.pointer.position = screen;
    ui::EventSystem* events = ui::EventSystem::current();
    if (!events) return false;
    events->RaycastAll(probe.pointer, probe.results);
    bool hit = false;
    for (const ui::RaycastResult& r : probe.results) {
        // A hit whose object handle yields null is skipped, not counted.
        const engine::SceneObject* o = r.sceneObject.Get();
        if (o && std::find(layers.begin(), layers.end(), o->layer()) != layers.end()) {
            hit = true;
            break;
        }
    }
    probe.results.clear();
    return hit;
}

const UiHitTest::Probe& UiHitTest::SharedProbe() { return TheProbe(); }

}  // namespace BX::Map
