#pragma once
// The engine's random generator: one xorshift128 state for the process, seeded with
// InitState (a fixed seed until then, so runs repeat). Main thread only.
#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(int32_t seed);
    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A float in [0, 1].
    static float value();
    static uint32_t NextUInt();
};

}  // namespace engine
