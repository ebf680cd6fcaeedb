/*
 * Checks a signed fixed-point number whose raw 64-bit value counts steps of 2^-32, so 1.0 is raw
 * 4294967296. Conversions from float are compared as exact raw integers; reading back, arithmetic
 * and comparison follow. Input that cannot be represented must give a defined value and a logged
 * error.
 */
#include "platform/fixed/FP.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/engine/Log.h"

using fixed::FP;

namespace {

struct FromFloatCase {
    float value;
    int64_t raw;
};

TEST(FPTest, FromFloatMultipliesInSinglePrecisionAndTruncatesTowardZero) {
    const FromFloatCase cases[] = {
        {0.0f, 0},
        {0.5f, 2147483648LL},
        {-0.5f, -2147483648LL},
        {1.0f, 4294967296LL},
        {1.0f / 30.0f, 143165584LL},   // the float product 143165583.47 rounds up first
        {0.1f, 429496736LL},
        {-0.1f, -429496736LL},
        {1.5e-10f, 0},                 // below the smallest step truncates to zero
        {-1.5e-10f, 0},
        {3.0e-10f, 1},                 // 1.288... truncates to 1
        {-3.0e-10f, -1},               // and toward zero on the negative side
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FP(c.value).RawValue(), c.raw) << "value " << c.value;
    }
}

TEST(FPTest, NaNAndOutOfRangeAreLoggedAndGiveNeutralOrSaturatedValues) {
    engine::LogCapture cap;
    EXPECT_EQ(FP(std::numeric_limits<float>::quiet_NaN()).RawValue(), 0);
    EXPECT_EQ(FP(std::numeric_limits<float>::infinity()).RawValue(), INT64_MAX);
    EXPECT_EQ(FP(-std::numeric_limits<float>::infinity()).RawValue(), INT64_MIN);
    EXPECT_EQ(FP(2147483648.0f).RawValue(), INT64_MAX);   // 2^31 * 2^32 = 2^63 does not fit
    EXPECT_EQ(FP(-2147483648.0f).RawValue(), INT64_MIN);  // -2^63 does
    // NaN, both infinities and 2^31 each log one error. The fifth input, -2^31, gives exactly
    // INT64_MIN, so it is in range and logs nothing.
    EXPECT_EQ(cap.Errors().size(), 4u);
}

TEST(FPTest, ReadsBackAndCompares) {
    const FP half(0.5f);
    EXPECT_DOUBLE_EQ(half.AsDouble(), 0.5);
    EXPECT_FLOAT_EQ(FP(-2.25f).AsFloat(), -2.25f);
    EXPECT_EQ(half.ToString(), "0.5");
    EXPECT_EQ(half + half, FP::One());
    EXPECT_EQ(half - FP::One(), -half);
    EXPECT_LT(-half, half);
    // Raw 2^31 is half of 2^32, hence 0.5.
    EXPECT_EQ(FP::FromRaw(2147483648LL), half);
    EXPECT_EQ(FP(), FP::Zero());
}

}  // namespace
