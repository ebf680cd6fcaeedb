/*
 * Checks a count-up timer in which a negative total means endless and a total of zero is over at
 * once.
 */
#include "foundation/timers/Timer.h"

#include <gtest/gtest.h>

namespace {

TEST(TimerTest, EndlessWhenNegative) {
    BX::Timer t(-1);
    EXPECT_TRUE(t.IsInfinity());
    EXPECT_FALSE(t.IsPositiveFinity());
    EXPECT_FLOAT_EQ(t.CurrentNormalized(), 1.0f);
    EXPECT_FLOAT_EQ(t.Remain(), 0.0f);
    EXPECT_FLOAT_EQ(t.RemainNormalized(), 0.0f);
    // However large the step, an endless timer does not report that it has finished.
    EXPECT_FALSE(t.Increase(1e30f));
}

TEST(TimerTest, CountsUpToItsTotal) {
    BX::Timer t(2);
    EXPECT_FALSE(t.Increase(1.5f));
    EXPECT_FLOAT_EQ(t.Remain(), 0.5f);
    EXPECT_FLOAT_EQ(t.RemainNormalized(), 0.25f);
    EXPECT_TRUE(t.IsNotExceed());
    EXPECT_TRUE(t.Increase(1.0f));
    // 1.5 + 1.0 is cut to the total, 2.
    EXPECT_FLOAT_EQ(t.Current(), 2.0f);
    EXPECT_TRUE(t.IsExceed());
    EXPECT_FLOAT_EQ(t.CurrentNormalized(), 1.0f);
    t.Reset();
    EXPECT_FLOAT_EQ(t.Current(), 0.0f);
    t.Exceed();
    EXPECT_TRUE(t.IsExceed());
    t.Infinity();
    EXPECT_TRUE(t.IsInfinity());
    t.Redefine(0);
    EXPECT_TRUE(t.IsZero());
    EXPECT_TRUE(t.Increase(0));
    // With a total of 0 the ratio would be 0 / 0; the timer reports 1, as complete.
    EXPECT_FLOAT_EQ(t.CurrentNormalized(), 1.0f);
}

}  // namespace
