#pragma once
// A tween that records what it samples, for the frame-step tests.
#include <vector>

#include "presentation/tweens/ITweener.h"

struct TweenProbe : ITweener {
    struct Sampled {
        float factor;
        bool isFinished;
    };
    std::vector<Sampled> samples;

    void OnUpdate(float factor, bool isFinished) override { samples.push_back({factor, isFinished}); }
    float lastFactor() const { return samples.empty() ? -1.0f : samples.back().factor; }
};
