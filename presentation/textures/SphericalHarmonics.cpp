/*
 * Evaluates nine basis values for a direction and weights colour coefficients by band.
 * EvaluateDiffuseL2 sums the result here, taking the basis from EvaluateL2, while ConvertCoffToSH
 * folds the basis constants and band weights into the coefficients for the engine's probe. Both
 * rely on the same coefficient order.
 */
#include "presentation/textures/SphericalHarmonics.h"

#include "foundation/debug/Debug.h"

namespace BX::Math {

float SphericalHarmonics::directionSh[kCoefficients] = {};

// For (0, 0, 1) index 0 is 0.282, index 2 is 0.489, index 6 is 0.315 * 2 = 0.631 and the rest are
// 0. Doubling the vector doubles indices 1 to 3 and quadruples the later ones except 6, whose -1
// is constant.
void SphericalHarmonics::EvaluateL2(const engine::Vector3& d, std::span<float> out) {
    if (out.size() < kCoefficients) {
        Debug::LogErrorFormat("[SphericalHarmonics] EvaluateL2 needs room for 9 values, got {0}", out.size());
        return;
    }
    out[0] = kBasis0;
    out[1] = kBasis1 * d.y;
    out[2] = kBasis1 * d.z;
    out[3] = kBasis1 * d.x;
    out[4] = kBasis2 * d.x * d.y;
    out[5] = kBasis2 * d.y * d.z;
    out[6] = kBasis6 * (3 * d.z * d.z - 1);
    out[7] = kBasis2 * d.x * d.z;
    out[8] = kBasis8 * (d.x * d.x - d.y * d.y);
}

engine::Vector3 SphericalHarmonics::EvaluateDiffuseL2(const engine::Vector3& direction,
                                                      std::span<const engine::Vector3> sh) {
    if (sh.size() < kCoefficients) {
        Debug::LogErrorFormat("[SphericalHarmonics] EvaluateDiffuseL2 needs 9 coefficients, got {0}", sh.size());
        return {};
    }
    constexpr float kPi = 3.1415927f, kTwoPiOver3 = 2.0943952f, kPiOver4 = 0.7853982f;
    float* y = directionSh;
    EvaluateL2(direction, std::span<float>(y, kCoefficients));
    engine::Vector3 band1, band2;
    for (int i = 1; i <= 3; ++i) band1 = band1 + sh[size_t(i)] * y[i];
    for (int i = 4; i <= 8; ++i) band2 = band2 + sh[size_t(i)] * y[i];
    // After the division by pi the bands weigh 1, 2/3 and 1/4, the clamped-cosine factors that
    // turn radiance into diffuse light.
    const engine::Vector3 sum = sh[0] * y[0] * kPi + band1 * kTwoPiOver3 + band2 * kPiOver4;
    return sum / kPi;
}

engine::AmbientProbe SphericalHarmonics::ConvertCoffToSH(std::span<const engine::Vector3> coff) {
    engine::AmbientProbe probe;
    if (coff.size() < kCoefficients) {
        Debug::LogErrorFormat("[SphericalHarmonics] ConvertCoffToSH needs 9 coefficients, got {0}", coff.size());
        return probe;
    }
    // Each entry is the basis constant times the band weight of EvaluateDiffuseL2: 0.4886 * 2/3 =
    // 0.3257 and 1.0925 / 4 = 0.2731. Change a basis constant and its probe constant together.
    static constexpr float k[kCoefficients] = {kProbe0, kProbe1, kProbe1, kProbe1, kProbe2,
                                               kProbe2, kProbe6, kProbe2, kProbe8};
    for (int i = 0; i < kCoefficients; ++i) {
        const engine::Vector3& c = coff[size_t(i)];
        probe.at(0, i) = c.x * k[i];
        probe.at(1, i) = c.y * k[i];
        probe.at(2, i) = c.z * k[i];
    }
    return probe;
}

}  // namespace BX::Math
