/*
 * Pins down the growth rule for array capacities, first as single steps, then as a chain from
 * zero, and then through AllocMore, which resizes a vector by it; Swap is checked on its own.
 */
#include "foundation/containers/ArrayUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using BX::Util::ArrayUtil;

TEST(ArrayUtil, EnsureCapacityTable) {
    const struct {
        // Zero or less starts at 4, small capacities double, and from 257 up 256 is added; the
        // minimum then wins if larger (4 gives 8, raised to 100). Near INT_MAX the result is
        // capped instead of overflowing.
        int capacity, minCapacity, expected;
    } cases[] = {
        {0, 1, 4},     {-3, 2, 4},       {1, 0, 2},     {4, 1, 8},        {128, 1, 256},
        {256, 1, 512}, {257, 1, 513},    {512, 1, 768}, {768, 1, 1024},   {4, 100, 100},
        {0, 8, 8},     {512, 2000, 2000}, {INT_MAX - 10, 0, INT_MAX},     {INT_MAX, 5, INT_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArrayUtil::EnsureCapacity(c.capacity, c.minCapacity), c.expected)
            << c.capacity << ", " << c.minCapacity;
    }
}

TEST(ArrayUtil, CapacitySequenceDoublesTo512ThenSteps256) {
    std::vector<int> seen;
    for (int c = 0; c < 1024;) seen.push_back(c = ArrayUtil::EnsureCapacity(c, 0));
    EXPECT_EQ(seen, (std::vector<int>{4, 8, 16, 32, 64, 128, 256, 512, 768, 1024}));
}

TEST(ArrayUtil, AllocMoreKeepsElementsAtTheFront) {
    std::vector<int> a{1, 2, 3};
    ArrayUtil::AllocMore(a, 8);
    EXPECT_EQ(a, (std::vector<int>{1, 2, 3, 0, 0, 0, 0, 0}));
    std::vector<int> empty;
    // The argument is a minimum, not the exact size: asking for 1 gives 4.
    ArrayUtil::AllocMore(empty, 1);
    EXPECT_EQ(empty.size(), 4u);
}

TEST(ArrayUtil, SwapExchanges) {
    int a = 1, b = 2;
    ArrayUtil::Swap(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}
