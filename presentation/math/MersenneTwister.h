#pragma once
// BX::Math::MersenneTwister: the 64-bit Mersenne Twister (MT19937-64), word for word the
// sequence of std::mt19937_64 for the same seed.
#include <array>
#include <cstdint>

namespace BX::Math {

class MersenneTwister {
public:
    explicit MersenneTwister(uint64_t seed);

    uint64_t Next();
    // Next() modulo max; 0 (and no draw) for max 0.
    uint64_t Next(uint64_t max);
    // min + Next() modulo (max - min): one draw, whatever the range; min (and no draw)
    // when min >= max.
    uint64_t Next(uint64_t min, uint64_t max);

private:
    static constexpr int kWords = 312;
    static constexpr int kMiddle = 156;
    void Twist();

    std::array<uint64_t, kWords> MT{};
    uint64_t index = kWords;
};

}  // namespace BX::Math
