/*
 * Pushes one asset's ambient light into global engine and shader state, so the last Apply or
 * Revert wins, whichever asset was used.
 */
#include "presentation/textures/IndirectLightAsset.h"

#include "platform/engine/Material.h"
#include "platform/engine/SceneLighting.h"
#include "presentation/textures/SphericalHarmonics.h"

namespace BX::Render {

// Looked up once, at the first use of the class.
int IndirectLightAsset::probeTextureId() {
    static const int id = engine::Shader::PropertyToID("_ProbeTexture");
    return id;
}

int IndirectLightAsset::probeIntensityId() {
    static const int id = engine::Shader::PropertyToID("_ProbeIntensity");
    return id;
}

void IndirectLightAsset::Apply(float intensity) const {
    engine::SceneLighting::SetAmbientMode(engine::AmbientMode::Sky);
    engine::SceneLighting::SetAmbientIntensity(intensity);
    // coff is public and can be resized; with fewer than nine entries the conversion logs and
    // gives an all-zero probe, while the steps around it still run.
    engine::SceneLighting::SetAmbientProbe(Math::SphericalHarmonics::ConvertCoffToSH(coff));
    engine::Shader::SetGlobalTexture(probeTextureId(), envTex);
    engine::Shader::SetGlobalFloat(probeIntensityId(), intensity);
}

// Needs no asset, since it touches only global state.
void IndirectLightAsset::Revert() {
    engine::SceneLighting::SetAmbientProbe(engine::AmbientProbe{});
    engine::Shader::SetGlobalTexture(probeTextureId(), nullptr);
    engine::Shader::SetGlobalFloat(probeIntensityId(), 0);
}

}  // namespace BX::Render
