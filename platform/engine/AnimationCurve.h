#pragma once
// The engine's keyframed curve: keys of time, value and in and out tangents, evaluated
// by cubic Hermite interpolation between neighbouring keys (a segment whose tangent is
// infinite holds its first key's value: a step). Before the first key the curve holds
// the first value, after the last key the last value. Main thread only, like every
// asset; evaluation allocates nothing.
#include <span>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; they are kept sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // The curve that maps every x in 0..1 to itself: (0, 0, in 0, out 1), (1, 1, in 1, out 0).
    static AnimationCurve Identity();
    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // An S-shaped curve from (t0, v0) to (t1, v1) with flat ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;

    // Adds a key in time order; a key at a time that already has one is refused (-1).
    // Returns the key's index.
    int AddKey(Keyframe key);
    std::span<const Keyframe> keys() const { return keys_; }
    size_t length() const { return keys_.size(); }

private:
    std::vector<Keyframe> keys_;
};

// Authored form: [[time, value, inTangent, outTangent], ...] or {"keys": [...]}, each key
// also as {"time", "value", "inTangent", "outTangent"}. False (curve untouched) when the
// value is not a curve.
bool ReadAnimationCurve(const nlohmann::json& value, AnimationCurve& out);

}  // namespace engine
