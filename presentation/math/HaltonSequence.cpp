#include "presentation/math/HaltonSequence.h"

#include <algorithm>

#include "platform/engine/Random.h"

namespace BX::Math {
namespace {
float EngineUniform(float min, float max) { return min + (max - min) * engine::Random::value(); }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

HaltonSequence::HaltonSequence() : uniform_(EngineUniform) {}
HaltonSequence::HaltonSequence(Uniform uniform) : uniform_(uniform ? std::move(uniform) : Uniform(EngineUniform)) {}

void HaltonSequence::Reset() {
    m_CurrentPos = {};
    m_Base2 = 0;
    m_Base3 = 0;
    m_Step = 0;
}

engine::Vector2 HaltonSequence::Increment() {
    if (++m_Step > kRunLength) Reset();

    // Base 2: adding one flips the trailing ones to zeros and the next zero to a one.
    uint64_t old = static_cast<uint64_t>(m_Base2);
    ++m_Base2;
    uint64_t diff = old ^ static_cast<uint64_t>(m_Base2);
    float s = 0.5f;
    do {
        m_CurrentPos.x += (old & 1u) ? -s : s;
        s *= 0.5f;
        old >>= 1;
        diff >>= 1;
    } while (diff != 0);
    const float jitterX = uniform_(-s, s);

    // Base 3, two bits per ternary digit: a digit that reaches 3 carries.
    ++m_Base3;
    s = 0.33333334f;
    int64_t mask = 3, add = 1;
    while ((m_Base3 & mask) == mask) {
        m_Base3 += add;
        m_CurrentPos.y -= 2 * s;
        mask <<= 2;
        add <<= 2;
        s *= 0.33333334f;
    }
    m_CurrentPos.y += s;
    const float jitterY = uniform_(-s, s);

    return {Clamp01(m_CurrentPos.x + jitterX), Clamp01(m_CurrentPos.y + jitterY)};
}

}  // namespace BX::Math
