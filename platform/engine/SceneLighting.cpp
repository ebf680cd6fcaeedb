/*
 * Holds one process-wide set of ambient light values behind static getters and setters, storing
 * what it is given without range checks.
 */
#include "platform/engine/SceneLighting.h"

namespace engine {
namespace {

struct Lighting {
    AmbientMode mode = AmbientMode::Sky;
    float intensity = 1;
    AmbientProbe probe;
};

Lighting& TheLighting() {
    // Allocated once and never deleted, so the values can still be read by destructors that run at
    // process exit.
    static auto& lighting = *new Lighting;
    return lighting;
}

}  // namespace

AmbientMode SceneLighting::ambientMode() { return TheLighting().mode; }
void SceneLighting::SetAmbientMode(AmbientMode mode) { TheLighting().mode = mode; }
float SceneLighting::ambientIntensity() { return TheLighting().intensity; }
void SceneLighting::SetAmbientIntensity(float intensity) { TheLighting().intensity = intensity; }
// The reference is to the stored probe itself, so a later SetAmbientProbe shows through it.
const AmbientProbe& SceneLighting::ambientProbe() { return TheLighting().probe; }
void SceneLighting::SetAmbientProbe(const AmbientProbe& probe) { TheLighting().probe = probe; }

}  // namespace engine
