/*
 * Steps one process-wide state of four 32-bit words. InitState replaces it whole, and value() and
 * Range draw from the same sequence through NextUInt.
 */
#include "platform/engine/Random.h"

namespace engine {
namespace {

struct State {
    uint32_t s[4];
};

State Seeded(int32_t seed) {
    State st{};
    st.s[0] = static_cast<uint32_t>(seed);
    // The + 1 keeps the state from being all zeros, where the generator would stay: seed 0 gives
    // 0, 1, 1812433254 and so on.
    for (int i = 1; i < 4; ++i) st.s[i] = st.s[i - 1] * 1812433253u + 1u;
    return st;
}

State& Current() {
    static State state = Seeded(0);
    return state;
}

}  // namespace

void Random::InitState(int32_t seed) { Current() = Seeded(seed); }

uint32_t Random::NextUInt() {
    State& st = Current();
    uint32_t t = st.s[0] ^ (st.s[0] << 11);
    st.s[0] = st.s[1];
    st.s[1] = st.s[2];
    st.s[2] = st.s[3];
    st.s[3] = st.s[3] ^ (st.s[3] >> 19) ^ t ^ (t >> 8);
    return st.s[3];
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Subtracted in 64 bits because the span can exceed int.
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + NextUInt() % span);
}

float Random::value() { return static_cast<float>(NextUInt() & 0x7FFFFF) / static_cast<float>(0x7FFFFF); }

}  // namespace engine
