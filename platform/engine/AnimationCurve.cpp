/*
 * Builds, samples and parses keyframed curves. The constructor sorts the keys and AddKey inserts
 * in place, because the binary searches in AddKey and Evaluate depend on time order.
 * ReadAnimationCurve gathers its keys first and passes them to the sorting constructor, so their
 * authored order is free.
 */
#include "platform/engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

bool Earlier(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // The sort is stable, so keys that share a time keep their given order. Between the curve's
    // ends, Evaluate at exactly that time reads the last of them, which makes a jump.
    std::stable_sort(keys_.begin(), keys_.end(), Earlier);
}

AnimationCurve AnimationCurve::Identity() { return AnimationCurve({{0, 0, 0, 1}, {1, 1, 1, 0}}); }

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // One key avoids a division by a zero time span; the curve then holds v0 everywhere.
    if (t0 == t1) return AnimationCurve({{t0, v0, 0, 0}});
    const float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({{t0, v0, 0, 0}});
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

int AnimationCurve::AddKey(Keyframe key) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key, Earlier);
    if (at != keys_.end() && at->time == key.time) return -1;
    at = keys_.insert(at, key);
    return static_cast<int>(at - keys_.begin());
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (std::isnan(time) || time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The first key after `time`; the segment is [hi - 1, hi].
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    // Both ends were handled above, so hi is neither the first key nor the end, and a.time <= time
    // < b.time makes dt greater than zero.
    const Keyframe& a = *(hi - 1);
    const Keyframe& b = *hi;
    const float dt = b.time - a.time;
    // Tangents are slopes per unit of time; multiplying by dt fits them to s, which runs from 0 to
    // 1 over the segment.
    const float m0 = a.outTangent * dt;
    const float m1 = b.inTangent * dt;
    if (!std::isfinite(m0) || !std::isfinite(m1)) return a.value;
    const float s = (time - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // From (0, 0) to (2, 4) with flat tangents, time 0.5 gives s = 0.25; b's weight is 0.1875 -
    // 0.03125 = 0.15625, so the result is 0.625.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * m1;
}

bool ReadAnimationCurve(const nlohmann::json& value, AnimationCurve& out) {
    const nlohmann::json* list = &value;
    if (value.is_object()) {
        auto it = value.find("keys");
        if (it == value.end()) return false;
        list = &*it;
    }
    if (!list->is_array()) return false;
    std::vector<Keyframe> keys;
    keys.reserve(list->size());
    for (const auto& k : *list) {
        Keyframe f;
        if (k.is_array()) {
            if (k.size() < 2 || k.size() > 4) return false;
            float* fields[] = {&f.time, &f.value, &f.inTangent, &f.outTangent};
            for (size_t i = 0; i < k.size(); ++i) {
                if (!k[i].is_number()) return false;
                *fields[i] = k[i].get<float>();
            }
        } else if (k.is_object()) {
            // A missing field keeps the Keyframe default of 0 and counts as success; only a field
            // that is present but not a number refuses the curve.
            auto num = [&](const char* name, float& into) {
                auto it = k.find(name);
                if (it == k.end()) return true;
                if (!it->is_number()) return false;
                into = it->get<float>();
                return true;
            };
            if (!num("time", f.time) || !num("value", f.value) || !num("inTangent", f.inTangent) ||
                !num("outTangent", f.outTangent))
                return false;
        } else {
            return false;
        }
        keys.push_back(f);
    }
    // Assigned only once the whole list has parsed, so a bad key leaves the caller's curve as it
    // was.
    out = AnimationCurve(std::move(keys));
    return true;
}

}  // namespace engine
