#include <gtest/gtest.h>

#include <string>

#include "foundation/text/Format.h"

namespace {

// Fixed-point formats round half away from zero on the exact decimal value of the
// double, not half to even: a midpoint goes up in magnitude, a value just below one
// (1.005 is 1.00499999...) goes down.
TEST(Format, FixedPointRoundsHalfAwayFromZeroOnTheExactValue) {
    const struct {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"{0:F1}", 2.25, "2.3"},     {"{0:F1}", -2.25, "-2.3"},  {"{0:F2}", 0.125, "0.13"},
        {"{0:F2}", 1.005, "1.00"},   {"{0:F0}", 0.5, "1"},       {"{0:F0}", 2.5, "3"},
        {"{0:F1}", 9.96, "10.0"},    {"{0:F1}", -99.96, "-100.0"}, {"{0:F3}", 3.0, "3.000"},
        {"{0:F}", 1.0 / 3, "0.33"},  {"{0:N1}", 12345.25, "12,345.3"}, {"{0:P0}", 0.125, "13 %"},
        {"{0:F2}", 1e20, "100000000000000000000.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(BX::Format(c.format, {c.value}), c.expected) << c.format << " " << c.value;
}

}  // namespace
