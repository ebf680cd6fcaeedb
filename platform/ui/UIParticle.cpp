/*
 * Answers each query with a fresh search of the object tree, caching nothing.
 */
#include "platform/ui/UIParticle.h"

namespace ui {

std::vector<engine::ParticleSystem*> UIParticle::particles() const {
    std::vector<engine::ParticleSystem*> out;
    sceneObject()->GetComponentsInChildren(out, true);
    return out;
}

}  // namespace ui
