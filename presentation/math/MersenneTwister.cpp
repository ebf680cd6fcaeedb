#include "presentation/math/MersenneTwister.h"

namespace BX::Math {
namespace {
constexpr uint64_t kMatrixA = 0xB5026F5AA96619E9ull;
constexpr uint64_t kUpperMask = 0xFFFFFFFF80000000ull;  // the 33 upper bits
constexpr uint64_t kLowerMask = 0x000000007FFFFFFFull;  // the 31 lower bits
constexpr uint64_t kSeedMultiplier = 6364136223846793005ull;
}  // namespace

MersenneTwister::MersenneTwister(uint64_t seed) {
    MT[0] = seed;
    for (int i = 1; i < kWords; ++i)
        MT[i] = kSeedMultiplier * (MT[i - 1] ^ (MT[i - 1] >> 62)) + static_cast<uint64_t>(i);
    index = kWords;
}

// Word i mixes with word i + 1 and word i + 156 (both taken round the end, after they
// were themselves renewed), as the reference generator does in place.
void MersenneTwister::Twist() {
    auto mix = [](uint64_t upper, uint64_t lower) {
        const uint64_t x = (upper & kUpperMask) | (lower & kLowerMask);
        return (x >> 1) ^ ((x & 1u) ? kMatrixA : 0);
    };
    int i = 0;
    for (; i < kWords - kMiddle; ++i) MT[i] = MT[i + kMiddle] ^ mix(MT[i], MT[i + 1]);
    for (; i < kWords - 1; ++i) MT[i] = MT[i + kMiddle - kWords] ^ mix(MT[i], MT[i + 1]);
    MT[kWords - 1] = MT[kMiddle - 1] ^ mix(MT[kWords - 1], MT[0]);
    index = 0;
}

uint64_t MersenneTwister::Next() {
    if (index >= kWords) Twist();
    uint64_t y = MT[index++];
    y ^= (y >> 29) & 0x5555555555555555ull;
    y ^= (y << 17) & 0x71D67FFFEDA60000ull;
    y ^= (y << 37) & 0xFFF7EEE000000000ull;
    y ^= y >> 43;
    return y;
}

uint64_t MersenneTwister::Next(uint64_t max) { return max == 0 ? 0 : Next() % max; }

// Drawing until a value modulo max reaches min would take about max / (max - min) draws,
// and for ever when min >= max; shifting one draw into the range takes one.
uint64_t MersenneTwister::Next(uint64_t min, uint64_t max) { return min >= max ? min : min + Next() % (max - min); }

}  // namespace BX::Math
