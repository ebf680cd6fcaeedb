/*
 * Evaluates a colour gradient from two independent key lists and guards indexed access to a line's
 * points. The setters cut and sort each list through Limit, and Sample relies on that order to
 * find the keys around t. Evaluate then joins the colour from one list with the alpha from the
 * other.
 */
#include "platform/ui/LineRenderer.h"

#include <algorithm>
#include <string>

#include "platform/engine/Log.h"

namespace ui {
namespace {

template <class Key>
void Limit(std::vector<Key>& keys, const char* what) {
    if (keys.size() > Gradient::kMaxKeys) {
        engine::Log::Warning("[Gradient] " + std::to_string(keys.size()) + " " + what + " keys, only the first " +
                             std::to_string(Gradient::kMaxKeys) + " are kept");
        // The cut comes before the sort, so the keys kept are the first in the caller's order, not
        // the earliest in time.
        keys.resize(Gradient::kMaxKeys);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// The value at t of keys sorted by time: fixed takes the first key at or after t.
template <class Key, class Value, class Get>
Value Sample(const std::vector<Key>& keys, float t, bool fixed, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        // Two keys at the same time make a hard step: with keys at 0, 0.5, 0.5 and 1, t = 0.5
        // gives the second key, and anything just above it blends from the third.
        if (t > keys[i].time) continue;
        if (fixed) return get(keys[i]);
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        const float span = b.time - a.time;
        const float f = span > 0 ? (t - a.time) / span : 1;
        return get(a) * (1 - f) + get(b) * f;
    }
    return get(keys.back());
}

struct ColorValue {
    float r, g, b;
    ColorValue operator*(float s) const { return {r * s, g * s, b * s}; }
    ColorValue operator+(ColorValue o) const { return {r + o.r, g + o.g, b + o.b}; }
};

}  // namespace

void Gradient::SetColorKeys(std::vector<GradientColorKey> keys) {
    Limit(keys, "colour");
    colorKeys_ = std::move(keys);
}

void Gradient::SetAlphaKeys(std::vector<GradientAlphaKey> keys) {
    Limit(keys, "alpha");
    alphaKeys_ = std::move(keys);
}

engine::Color Gradient::Evaluate(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    const bool fixed = mode == Mode::Fixed;
    // An empty colour list counts as white and an empty alpha list as opaque.
    const ColorValue c = Sample(colorKeys_, t, fixed, ColorValue{1, 1, 1},
                                [](const GradientColorKey& k) { return ColorValue{k.color.r, k.color.g, k.color.b}; });
    const float a = Sample(alphaKeys_, t, fixed, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {c.r, c.g, c.b, a};
}

engine::Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions_[index] : engine::Vector3{};
}

void LineRenderer::SetPosition(int index, engine::Vector3 position) {
    if (index >= 0 && index < positionCount()) positions_[index] = position;
}

}  // namespace ui
