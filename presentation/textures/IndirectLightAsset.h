#pragma once
// BX::Render::IndirectLightAsset: a data asset made in the editor that holds nine RGB
// spherical-harmonic coefficients (band order 0, 1, 1, 1, 2, 2, 2, 2, 2) and an
// environment texture, and applies them as the scene's ambient light and two global
// shader values. Main thread only.
#include <memory>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"

namespace BX::Render {

class IndirectLightAsset : public engine::Asset {
public:
    using engine::Asset::Asset;

    std::vector<engine::Vector3> coff = std::vector<engine::Vector3>(9);
    std::shared_ptr<engine::Texture> envTex;

    // Ambient mode sky, intensity `intensity`, the probe made from coff; the global
    // texture "_ProbeTexture" is envTex and the global float "_ProbeIntensity" intensity.
    void Apply(float intensity = 1) const;
    // An all-zero probe, no "_ProbeTexture" and a "_ProbeIntensity" of 0. The ambient
    // mode and intensity stay as they are.
    static void Revert();

    static int probeTextureId();
    static int probeIntensityId();
};

}  // namespace BX::Render
