/*
 * Checks that BXHash128 prints its four words in order, lowest byte first, and that equality and
 * hash code follow the words' values.
 */
#include "content/files/BXHash128.h"

#include <gtest/gtest.h>

#include <optional>
#include <unordered_set>

using BX::Util::BXHash128;

TEST(BXHash128, PrintsEachWordLowestByteFirstInWordOrder) {
    EXPECT_EQ(BXHash128(0x04030201u, 0, 0, 0).ToString(), "01020304" + std::string(24, '0'));
    EXPECT_EQ(BXHash128(0, 0, 0, 0xa0b0c0d0u).ToString(), std::string(24, '0') + "d0c0b0a0");
    EXPECT_EQ(BXHash128(1, 2, 3, 4).ToString(), "01000000020000000300000004000000");
    const BXHash128 h(5, 6, 7, 8);
    EXPECT_EQ(h.Data0(), 5u);
    EXPECT_EQ(h.Data3(), 8u);
}

TEST(BXHash128, EqualityHashAndTheMissingValue) {
    const BXHash128 a(1, 2, 3, 4), same(1, 2, 3, 4), other(1, 2, 3, 5);
    EXPECT_TRUE(a == same);
    EXPECT_TRUE(a != other);
    EXPECT_TRUE(a.Equals(&same));
    EXPECT_FALSE(a.Equals(&other));
    EXPECT_FALSE(a.Equals(nullptr));
    // The words are combined by exclusive or: 1 ^ 2 ^ 3 ^ 4 is 4.
    EXPECT_EQ(a.GetHashCode(), 1 ^ 2 ^ 3 ^ 4);
    EXPECT_EQ(BXHash128(0xffffffffu, 0, 0, 0).GetHashCode(), -1);
    // Missing values: two are equal, one and a value are not.
    const std::optional<BXHash128> none, none2, some = a;
    EXPECT_TRUE(none == none2);
    EXPECT_FALSE(none == some);
    EXPECT_TRUE(some == same);
    std::unordered_set<BXHash128> set{a, same, other};
    // The equal values a and same collapse into one element, which needs equality and the hash to
    // agree.
    EXPECT_EQ(set.size(), 2u);
}
