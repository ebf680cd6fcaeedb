#pragma once
// A line through points, drawn with a colour gradient along its length. Headless it keeps
// what it would draw: the points, whether it closes, its widths and its gradient.
//
// Gradient: colour keys and alpha keys (a time in 0..1 each), kept in time order; at most
// kMaxKeys of each: SetKeys keeps the first kMaxKeys of a longer list and logs a warning.
// Blend mode interpolates between neighbouring keys; Fixed mode takes the first key whose
// time is at or after t (no blending). A new gradient is white at 0 and 1. Main thread
// only.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Renderer.h"

namespace ui {

struct GradientColorKey {
    engine::Color color;
    float time = 0;
    bool operator==(const GradientColorKey&) const = default;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
    bool operator==(const GradientAlphaKey&) const = default;
};

class Gradient {
public:
    enum class Mode : int { Blend = 0, Fixed = 1 };
    static constexpr size_t kMaxKeys = 8;

    Mode mode = Mode::Blend;

    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
    void SetColorKeys(std::vector<GradientColorKey> keys);
    void SetAlphaKeys(std::vector<GradientAlphaKey> keys);
    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
        SetColorKeys(std::move(colors));
        SetAlphaKeys(std::move(alphas));
    }
    // The colour at t (0..1), its alpha from the alpha keys.
    engine::Color Evaluate(float t) const;

    bool operator==(const Gradient&) const = default;

private:
    std::vector<GradientColorKey> colorKeys_{{engine::Color::white(), 0}, {engine::Color::white(), 1}};
    std::vector<GradientAlphaKey> alphaKeys_{{1, 0}, {1, 1}};
};

class LineRenderer : public engine::Renderer {
public:
    bool loop = false;
    bool useWorldSpace = true;
    float startWidth = 1, endWidth = 1;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    void SetPositionCount(int count) { positions_.resize(count > 0 ? count : 0); }
    engine::Vector3 GetPosition(int index) const;
    // An index outside the points is ignored.
    void SetPosition(int index, engine::Vector3 position);
    void SetPositions(std::vector<engine::Vector3> positions) { positions_ = std::move(positions); }
    const std::vector<engine::Vector3>& positions() const { return positions_; }

    // A copy; change it and give it back with SetColorGradient.
    Gradient colorGradient() const { return gradient_; }
    void SetColorGradient(Gradient gradient) { gradient_ = std::move(gradient); }

private:
    std::vector<engine::Vector3> positions_;
    Gradient gradient_;
};

}  // namespace ui
