#pragma once
// BX::Math::SphericalHarmonics: order-2 (nine-coefficient) real spherical harmonics.
// Basis order everywhere: 0 constant; 1 y; 2 z; 3 x; 4 xy; 5 yz; 6 3z^2 - 1; 7 xz;
// 8 x^2 - y^2. Colours are RGB vectors (x red, y green, z blue). Main thread only:
// EvaluateDiffuseL2 fills one shared scratch array.
#include <span>

#include "platform/engine/Math.h"
#include "platform/engine/SceneLighting.h"

namespace BX::Math {

class SphericalHarmonics {
public:
    static constexpr int kCoefficients = 9;

    // The nine basis values of the direction, which is not normalised first. An output
    // shorter than nine is refused (logged) and left as it is.
    static void EvaluateL2(const engine::Vector3& direction, std::span<float> out);
    // Diffuse irradiance at the direction from nine RGB coefficients, divided by pi.
    // Fewer than nine coefficients give black (logged).
    static engine::Vector3 EvaluateDiffuseL2(const engine::Vector3& direction, std::span<const engine::Vector3> sh);
    // The engine's ambient probe of nine RGB coefficients: each one scaled by its band's
    // constant. Fewer than nine give the all-zero probe (logged).
    static engine::AmbientProbe ConvertCoffToSH(std::span<const engine::Vector3> coff);

    // The basis constants of EvaluateL2, by index.
    static constexpr float kBasis0 = 0.28209478f;
    static constexpr float kBasis1 = 0.48860252f;   // indices 1, 2, 3
    static constexpr float kBasis2 = 1.0925484f;    // indices 4, 5, 7
    static constexpr float kBasis6 = 0.31539157f;
    static constexpr float kBasis8 = 0.5462742f;
    // The probe constants of ConvertCoffToSH, by index.
    static constexpr float kProbe0 = 0.28209478f;
    static constexpr float kProbe1 = 0.325735f;     // indices 1, 2, 3
    static constexpr float kProbe2 = 0.2731371f;    // indices 4, 5, 7
    static constexpr float kProbe6 = 0.07884789f;
    static constexpr float kProbe8 = 0.13656855f;

private:
    static float directionSh[kCoefficients];
};

}  // namespace BX::Math
