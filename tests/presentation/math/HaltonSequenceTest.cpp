/*
 * Checks a two-dimensional Halton sequence, base 2 in x and base 3 in y, with jitter added to each
 * point returned. The jitter source is passed in as a function, so the tests can switch it off,
 * record the ranges asked for or push it to its maximum.
 */
#include <gtest/gtest.h>

#include <vector>

#include "presentation/math/HaltonSequence.h"

namespace {

using BX::Math::HaltonSequence;
using engine::Vector2;

TEST(HaltonSequence, FirstPointsWithoutJitterAndRunsOf63Then64) {
    std::vector<float> spans;  // the jitter range asked for at each call
    HaltonSequence h([&spans](float min, float max) {
        spans.push_back(max - min);
        return 0.0f;
    });
    // Each index has its digits mirrored behind the point: 4 is 100 in binary, giving 1/8, and 11
    // in ternary, giving 1/3 + 1/9 = 4/9.
    const Vector2 first[] = {{0.5f, 1 / 3.0f}, {0.25f, 2 / 3.0f}, {0.75f, 1 / 9.0f}, {0.125f, 4 / 9.0f}};
    for (const Vector2& want : first) {
        const Vector2 p = h.Increment();
        EXPECT_NEAR(p.x, want.x, 1e-6f);
        EXPECT_NEAR(p.y, want.y, 1e-6f);
    }
    // x's jitter spans the next binary step, y's the next ternary one.
    EXPECT_FLOAT_EQ(spans[0], 0.5f);
    EXPECT_NEAR(spans[1], 2 / 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(spans[2], 0.25f);

    h.Reset();
    std::vector<Vector2> run;
    // Covers the first run of 63 points, the second of 64 and the first point of the third.
    for (int i = 0; i < 63 + 64 + 1; ++i) run.push_back(h.Increment());
    EXPECT_NE(run[62], run[0]);
    EXPECT_EQ(run[63], run[0]) << "the 64th point starts again";
    EXPECT_EQ(run[63 + 64], run[0]) << "and every later run is 64 long";
    for (int i = 0; i < 63; ++i) EXPECT_EQ(run[63 + i], run[i]) << i;
    EXPECT_NE(run[63 + 63], run[62]) << "the second run goes one point further";
    for (const Vector2& p : run) {
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 1.0f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y, 1.0f);
    }
}

TEST(HaltonSequence, JitterStaysWithinTheStepAndIsClamped) {
    HaltonSequence pushUp([](float, float max) { return max; });
    HaltonSequence plain([](float, float) { return 0.0f; });
    // Both sequences advance in step, so any difference between j and p is jitter. 200 points pass
    // the restarts after 63, 127 and 191.
    for (int i = 0; i < 200; ++i) {
        const Vector2 j = pushUp.Increment(), p = plain.Increment();
        EXPECT_EQ(pushUp.currentPosition(), plain.currentPosition()) << "the jitter is not kept";
        EXPECT_GE(j.x, p.x);
        EXPECT_LE(j.x, 1.0f);
        EXPECT_LE(j.y, 1.0f);
        // The first x is 0.5 with a jitter span of 0.5, but it may rise only to 0.75: the range
        // reaches to both sides of the point.
        EXPECT_LE(j.x - p.x, 0.25f + 1e-6f);
    }
    HaltonSequence engineJitter;  // the engine's generator
    for (int i = 0; i < 100; ++i) {
        const Vector2 p = engineJitter.Increment();
        EXPECT_TRUE(p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1);
    }
}

}  // namespace
