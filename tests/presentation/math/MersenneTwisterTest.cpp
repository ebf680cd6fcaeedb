/*
 * Checks MersenneTwister against the standard library's std::mt19937_64, word for word, then
 * checks how many draws its ranged calls use. For the second part two generators with one seed run
 * side by side, so an extra or a missing draw shows up as a mismatch from there on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "presentation/math/MersenneTwister.h"

namespace {

using BX::Math::MersenneTwister;

TEST(MersenneTwister, MatchesTheStandardGeneratorWordForWord) {
    for (uint64_t seed : {uint64_t{0}, uint64_t{1}, uint64_t{5489}, uint64_t{0xDEADBEEFCAFEF00Dull},
                          std::numeric_limits<uint64_t>::max()}) {
        SCOPED_TRACE(seed);
        MersenneTwister ours(seed);
        std::mt19937_64 reference(seed);
        for (int i = 0; i < 10000; ++i) ASSERT_EQ(ours.Next(), reference()) << "draw " << i;
    }
}

TEST(MersenneTwister, RangesTakeOneDrawAndEmptyOnesNone) {
    MersenneTwister a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        const uint64_t r = b.Next();
        EXPECT_EQ(a.Next(10), r % 10);
    }
    for (int i = 0; i < 1000; ++i) {
        const uint64_t v = a.Next(100, 110);
        EXPECT_GE(v, 100u);
        EXPECT_LT(v, 110u);
        EXPECT_EQ(v, 100 + b.Next() % 10);
    }
    constexpr uint64_t top = std::numeric_limits<uint64_t>::max();
    // Drawing until a value modulo max reaches min would take about 2^64 draws here.
    EXPECT_EQ(a.Next(top - 1, top), top - 1);
    // The range above holds one value, yet it still costs a draw, so b takes one too before the
    // last comparison.
    b.Next();
    // Empty ranges: the neutral value, and the sequence is not advanced.
    EXPECT_EQ(a.Next(0), 0u);
    EXPECT_EQ(a.Next(7, 7), 7u);
    EXPECT_EQ(a.Next(9, 3), 9u);
    EXPECT_EQ(a.Next(), b.Next());
}

}  // namespace
