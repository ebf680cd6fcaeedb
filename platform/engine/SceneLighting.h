#pragma once
// The scene's ambient lighting as shaders would see it: where the ambient light comes
// from (its mode), how strong it is, and the order-2 spherical-harmonic probe that
// holds it (3 colour channels x 9 coefficients, basis order 0; 1, 1, 1; 2, 2, 2, 2, 2).
// Headless nothing is lit: the values are kept for the code that sets them and the
// tests that read them. A fresh process starts with the sky mode, intensity 1 and an
// all-zero probe. Main thread only.
#include <array>
#include <cstddef>

namespace engine {

// The engine's codes of the ambient source.
enum class AmbientMode : int { Sky = 0, Gradient = 1, Flat = 3, Custom = 4 };

// Nine coefficients per colour channel (0 red, 1 green, 2 blue).
struct AmbientProbe {
    static constexpr int kChannels = 3;
    static constexpr int kCoefficients = 9;
    std::array<std::array<float, kCoefficients>, kChannels> coefficients{};

    float& at(int channel, int index) { return coefficients[std::size_t(channel)][std::size_t(index)]; }
    float at(int channel, int index) const { return coefficients[std::size_t(channel)][std::size_t(index)]; }
    bool operator==(const AmbientProbe&) const = default;
};

class SceneLighting {
public:
    static AmbientMode ambientMode();
    static void SetAmbientMode(AmbientMode mode);
    static float ambientIntensity();
    static void SetAmbientIntensity(float intensity);
    static const AmbientProbe& ambientProbe();
    static void SetAmbientProbe(const AmbientProbe& probe);
};

}  // namespace engine
