// Order-2 spherical harmonics: the basis and probe constants, the diffuse evaluation,
// and the indirect-light asset seen through the engine's scene lighting and shader globals.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/engine/SceneLighting.h"
#include "presentation/textures/IndirectLightAsset.h"
#include "presentation/textures/SphericalHarmonics.h"

namespace {

using BX::Math::SphericalHarmonics;
using engine::Vector3;

using Basis = std::array<float, 9>;

// Hands back by value what EvaluateL2 writes into its output array. Nine entries are the length it
// accepts; the eight-entry array further down is refused.
Basis Evaluate(Vector3 d) {
    Basis out{};
    SphericalHarmonics::EvaluateL2(d, out);
    return out;
}

TEST(SphericalHarmonicsBasis, ValuesInBandOrder) {
    struct Case {
        const char* why;
        Vector3 d;
        Basis want;
    };
    // Entry order is 1, y, z, x, xy, yz, 3z² - 1, xz, x² - y², each times its constant. An axis
    // direction still fills entry 6: for +x it is 3 * 0 - 1 = -1. For (1, 2, 3) it is 3 * 9 - 1 =
    // 26, and entry 8 is 1 - 4 = -3. Going from +z to -z flips entry 2 alone, since z is squared
    // in entry 6.
    const Case cases[] = {
        {"+x", {1, 0, 0}, {0.28209478f, 0, 0, 0.48860252f, 0, 0, -0.31539157f, 0, 0.5462742f}},
        {"+y", {0, 1, 0}, {0.28209478f, 0.48860252f, 0, 0, 0, 0, -0.31539157f, 0, -0.5462742f}},
        {"+z", {0, 0, 1}, {0.28209478f, 0, 0.48860252f, 0, 0, 0, 2 * 0.31539157f, 0, 0}},
        {"-z", {0, 0, -1}, {0.28209478f, 0, -0.48860252f, 0, 0, 0, 2 * 0.31539157f, 0, 0}},
        {"not normalised first: (1, 2, 3) as given", {1, 2, 3},
         {0.28209478f, 2 * 0.48860252f, 3 * 0.48860252f, 0.48860252f, 2 * 1.0925484f, 6 * 1.0925484f,
          26 * 0.31539157f, 3 * 1.0925484f, -3 * 0.5462742f}},
    };
    for (const Case& c : cases) {
        const Basis got = Evaluate(c.d);
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[size_t(i)], c.want[size_t(i)], 1e-6f) << c.why << " [" << i << "]";
    }
}

TEST(SphericalHarmonicsBasis, ShortArraysAreRefusedWithALog) {
    engine::LogCapture log;
    std::array<float, 8> out;
    // A value the basis would not produce for this direction, so even a stray write of zero would
    // show.
    out.fill(-7);
    SphericalHarmonics::EvaluateL2({1, 0, 0}, out);
    for (float v : out) EXPECT_EQ(v, -7) << "nothing is written";
    // All ones, so a sum over these eight would not be zero; the zero result therefore comes from
    // the refusal.
    const std::vector<Vector3> eight(8, Vector3{1, 1, 1});
    EXPECT_EQ(SphericalHarmonics::EvaluateDiffuseL2({0, 0, 1}, eight), Vector3());
    EXPECT_EQ(SphericalHarmonics::ConvertCoffToSH(eight), engine::AmbientProbe{});
    const auto errors = log.Errors();
    // One error for each of the three refused calls, no more and no fewer.
    ASSERT_EQ(errors.size(), 3u);
    for (const auto& e : errors) EXPECT_NE(e.find("[SphericalHarmonics]"), std::string::npos) << e;
}

// Nine distinct RGB coefficients.
std::vector<Vector3> Coefficients() {
    std::vector<Vector3> c;
    // Each channel follows its own progression, from (0.1, 0, 0.3) at i = 0 to (0.9, -0.4, 1.58)
    // at i = 8, so swapped channels or shifted indices change the result.
    for (int i = 0; i < 9; ++i) c.push_back({0.1f * float(i + 1), -0.05f * float(i), 0.3f + 0.02f * float(i * i)});
    return c;
}

TEST(SphericalHarmonicsProbe, EachCoefficientTimesItsBandConstant) {
    // Each is a basis constant times its band factor of 1, 2/3 or 1/4: 0.48860252 * 2/3 = 0.325735
    // and 0.31539157 / 4 = 0.07884789.
    const float k[9] = {0.28209478f, 0.325735f, 0.325735f, 0.325735f, 0.2731371f,
                        0.2731371f, 0.07884789f, 0.2731371f, 0.13656855f};
    const auto coff = Coefficients();
    const engine::AmbientProbe probe = SphericalHarmonics::ConvertCoffToSH(coff);
    for (int i = 0; i < 9; ++i) {
        // The probe is addressed by channel first, then coefficient: 0 is red from x, 1 green from
        // y, 2 blue from z.
        EXPECT_FLOAT_EQ(probe.at(0, i), coff[size_t(i)].x * k[i]) << i;
        EXPECT_FLOAT_EQ(probe.at(1, i), coff[size_t(i)].y * k[i]) << i;
        EXPECT_FLOAT_EQ(probe.at(2, i), coff[size_t(i)].z * k[i]) << i;
    }
}

TEST(SphericalHarmonicsDiffuse, BandFactorsOverPi) {
    // One coefficient at a time: pi Y0 / pi, 2pi/3 Y1..Y3 / pi, pi/4 Y4..Y8 / pi.
    std::vector<Vector3> sh(9);
    sh[0] = {1, 2, 3};
    // The direction is not unit length, which does not matter here: entry 0 of the basis is
    // constant.
    const Vector3 d0 = SphericalHarmonics::EvaluateDiffuseL2({0.3f, 0.4f, 0.5f}, sh);
    EXPECT_NEAR(d0.x, 0.28209478f, 1e-6f);
    EXPECT_NEAR(d0.z, 3 * 0.28209478f, 1e-6f);
    // Cleared before the next coefficient is set, as the evaluation sums all nine.
    sh[0] = {};
    sh[3] = {1, 1, 1};
    EXPECT_NEAR(SphericalHarmonics::EvaluateDiffuseL2({1, 0, 0}, sh).y, 2.0f / 3 * 0.48860252f, 1e-6f);
    sh[3] = {};
    sh[4] = {1, 0, 0};
    // Taken as given, (1, 1, 0) makes xy = 1; a unit vector along the same diagonal would give
    // only half of this.
    EXPECT_NEAR(SphericalHarmonics::EvaluateDiffuseL2({1, 1, 0}, sh).x, 0.25f * 1.0925484f, 1e-6f);
}

TEST(SphericalHarmonicsDiffuse, AgreesWithTheProbeConstants) {
    // The probe constants are the basis constants times the diffuse band factors, so the
    // probe evaluated with the bare polynomials gives the diffuse irradiance.
    const auto coff = Coefficients();
    const engine::AmbientProbe probe = SphericalHarmonics::ConvertCoffToSH(coff);
    // All three have length 1, for example 0.48² + 0.6² + 0.64² = 1.
    for (const Vector3 d : {Vector3{0.6f, 0, 0.8f}, Vector3{-0.48f, 0.6f, 0.64f}, Vector3{0, -1, 0}}) {
        // Must keep the basis order, because index i pairs each polynomial with probe coefficient
        // i. For (0, -1, 0) the non-zero entries are 1, y = -1, 3z² - 1 = -1 and x² - y² = -1.
        const float poly[9] = {1, d.y, d.z, d.x, d.x * d.y, d.y * d.z, 3 * d.z * d.z - 1, d.x * d.z, d.x * d.x - d.y * d.y};
        float sum[3] = {};
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 9; ++i) sum[c] += probe.at(c, i) * poly[i];
        const Vector3 e = SphericalHarmonics::EvaluateDiffuseL2(d, coff);
        // Looser than the single-term checks, since both sides add up nine rounded products.
        EXPECT_NEAR(e.x, sum[0], 1e-5f);
        EXPECT_NEAR(e.y, sum[1], 1e-5f);
        EXPECT_NEAR(e.z, sum[2], 1e-5f);
    }
}

TEST(IndirectLight, ApplySetsTheAmbientLightAndTheGlobalsAndRevertClearsTheProbeOnly) {
    using BX::Render::IndirectLightAsset;
    using engine::SceneLighting;
    const int texId = engine::Shader::PropertyToID("_ProbeTexture");
    const int intensityId = engine::Shader::PropertyToID("_ProbeIntensity");
    EXPECT_EQ(IndirectLightAsset::probeTextureId(), texId);
    EXPECT_EQ(IndirectLightAsset::probeIntensityId(), intensityId);

    IndirectLightAsset asset("Lobby");
    ASSERT_EQ(asset.coff.size(), 9u) << "made with nine entries";
    asset.coff = Coefficients();
    asset.envTex = std::make_shared<engine::Texture2D>("env", 4, 4, engine::TextureFormat::RGBA32, false);
    // Starts from a different mode, so the Sky seen below can only come from Apply.
    SceneLighting::SetAmbientMode(engine::AmbientMode::Flat);

    // The one argument ends up in two separate places, the scene's ambient intensity and the
    // shader global, which Revert then treats differently.
    asset.Apply(0.7f);
    EXPECT_EQ(SceneLighting::ambientMode(), engine::AmbientMode::Sky);
    EXPECT_FLOAT_EQ(SceneLighting::ambientIntensity(), 0.7f);
    EXPECT_EQ(SceneLighting::ambientProbe(), SphericalHarmonics::ConvertCoffToSH(asset.coff));
    EXPECT_EQ(engine::Shader::GetGlobalTexture(texId), asset.envTex);
    EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat(intensityId), 0.7f);

    // Static, so it needs no asset: it works on the shared scene and shader state, whichever asset
    // was applied.
    IndirectLightAsset::Revert();
    EXPECT_EQ(SceneLighting::ambientProbe(), engine::AmbientProbe{});
    EXPECT_EQ(engine::Shader::GetGlobalTexture(texId), nullptr);
    EXPECT_EQ(engine::Shader::GetGlobalFloat(intensityId), 0.0f);
    EXPECT_FLOAT_EQ(SceneLighting::ambientIntensity(), 0.7f) << "the intensity stays as applied";
    EXPECT_EQ(SceneLighting::ambientMode(), engine::AmbientMode::Sky) << "and so does the mode";

    // The same asset can be applied again after a revert.
    asset.Apply();
    EXPECT_FLOAT_EQ(SceneLighting::ambientIntensity(), 1.0f) << "the default intensity";
    EXPECT_FLOAT_EQ(engine::Shader::GetGlobalFloat(intensityId), 1.0f);
}

}  // namespace
