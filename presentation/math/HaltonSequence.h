#pragma once
// BX::Math::HaltonSequence: a jittered two-dimensional Halton sequence (x in base 2, y in
// base 3), updated digit by digit. Each point is jittered within the step its last digit
// left and clamped to [0, 1]. The sequence restarts by itself: the first run is 63
// points long, every later one 64.
#include <cstdint>
#include <functional>

#include "platform/engine/Math.h"

namespace BX::Math {

class HaltonSequence {
public:
    // A uniform value in [min, max]; by default the engine's random generator.
    using Uniform = std::function<float(float min, float max)>;

    HaltonSequence();
    explicit HaltonSequence(Uniform uniform);

    engine::Vector2 Increment();
    void Reset();

    // The last point without its jitter.
    engine::Vector2 currentPosition() const { return m_CurrentPos; }

private:
    static constexpr int kRunLength = 63;
    Uniform uniform_;
    engine::Vector2 m_CurrentPos;
    int64_t m_Base2 = 0;
    int64_t m_Base3 = 0;
    int m_Step = 0;
};

}  // namespace BX::Math
