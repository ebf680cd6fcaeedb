#include "map/input/UiHitTest.h"

#include <algorithm>
#include <utility>

namespace BX::Map {
namespace {

UiHitTest::Probe& TheProbe() {
    static UiHitTest::Probe probe;
    return probe;
}

UiHitTest::Raycaster& TheRaycaster() {
    static UiHitTest::Raycaster raycaster;
    return raycaster;
}

}  // namespace

bool UiHitTest::HitsLayer(engine::Vector2 screen, std::initializer_list<int> layers) {
    Probe& probe = TheProbe();
    probe.position = screen;
    const Raycaster& raycast = TheRaycaster();
    if (!raycast) return false;
    raycast(screen, probe.results);
    bool hit = false;
    for (const auto& h : probe.results) {
        const engine::SceneObject* o = h.Get();
        if (o && std::find(layers.begin(), layers.end(), o->layer()) != layers.end()) {
            hit = true;
            break;
        }
    }
    probe.results.clear();
    return hit;
}

const UiHitTest::Probe& UiHitTest::SharedProbe() { return TheProbe(); }

void UiHitTest::SetRaycaster(Raycaster raycaster) { TheRaycaster() = std::move(raycaster); }

}  // namespace BX::Map
