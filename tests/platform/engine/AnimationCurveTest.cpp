// The keyframed curve: Hermite segments, clamped ends, steps, and its authored form.
#include "platform/engine/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

using engine::AnimationCurve;
using engine::Keyframe;

TEST(AnimationCurve, IdentityMapsEveryFactorToItself) {
    const AnimationCurve c = AnimationCurve::Identity();
    for (float x : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f}) EXPECT_NEAR(c.Evaluate(x), x, 1e-6f) << x;
    EXPECT_EQ(c.Evaluate(-1), 0);  // held before the first key
    EXPECT_EQ(c.Evaluate(2), 1);   // and after the last
}

TEST(AnimationCurve, HermiteSegmentsFollowTheTangents) {
    // Flat ends: the smooth step 3s^2 - 2s^3, stretched over time 2..4 and value 1..3.
    const AnimationCurve ease = AnimationCurve::EaseInOut(2, 1, 4, 3);
    EXPECT_FLOAT_EQ(ease.Evaluate(3), 2);
    EXPECT_NEAR(ease.Evaluate(2.5f), 1 + 2 * (3 * 0.0625f - 2 * 0.015625f), 1e-6f);
    // Tangents are per unit of time: a slope of 2 over a segment of length 0.5.
    const AnimationCurve line = AnimationCurve::Linear(0, 0, 0.5f, 1);
    EXPECT_NEAR(line.Evaluate(0.25f), 0.5f, 1e-6f);
    // An overshooting key: 3s - 2s^2 passes its end value between the keys.
    const AnimationCurve over({{0, 0, 0, 3}, {1, 1, -1, 0}});
    EXPECT_NEAR(over.Evaluate(0.8f), 1.12f, 1e-5f);
}

TEST(AnimationCurve, KeysAreSortedAndSearchedAcrossManySegments) {
    AnimationCurve c({{2, 20, 0, 0}, {0, 0, 0, 0}, {1, 10, 0, 0}});
    ASSERT_EQ(c.length(), 3u);
    EXPECT_EQ(c.keys()[0].time, 0);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 10);
    EXPECT_FLOAT_EQ(c.Evaluate(1.5f), 15);
    EXPECT_EQ(c.AddKey({1, 99, 0, 0}), -1);  // a time that has a key
    EXPECT_EQ(c.AddKey({3, 30, 0, 0}), 3);
    EXPECT_FLOAT_EQ(c.Evaluate(2.5f), 25);
}

TEST(AnimationCurve, InfiniteTangentHoldsTheValueAndEmptyCurvesReadZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve step({{0, 1, 0, inf}, {1, 5, 0, 0}});
    EXPECT_EQ(step.Evaluate(0.99f), 1);
    EXPECT_EQ(step.Evaluate(1), 5);
    EXPECT_EQ(AnimationCurve().Evaluate(3), 0);
    EXPECT_EQ(AnimationCurve({{4, 7, 0, 0}}).Evaluate(-3), 7);
    EXPECT_EQ(AnimationCurve::Identity().Evaluate(std::nanf("")), 0);
}

TEST(AnimationCurve, ReadsItsAuthoredForms) {
    AnimationCurve c;
    ASSERT_TRUE(engine::ReadAnimationCurve(nlohmann::json::parse("[[0, 0, 0, 1], [1, 1, 1, 0]]"), c));
    EXPECT_NEAR(c.Evaluate(0.3f), 0.3f, 1e-6f);
    ASSERT_TRUE(engine::ReadAnimationCurve(
        nlohmann::json::parse(R"({"keys": [{"time": 0, "value": 2}, {"time": 1, "value": 2}]})"), c));
    EXPECT_EQ(c.Evaluate(0.5f), 2);
    for (const char* bad : {R"("curve")", R"([[0]])", R"([["a", 1]])", R"({"nokeys": []})", R"([5])"}) {
        AnimationCurve kept = AnimationCurve::Identity();
        EXPECT_FALSE(engine::ReadAnimationCurve(nlohmann::json::parse(bad), kept)) << bad;
        EXPECT_EQ(kept.length(), 2u) << bad;
    }
}
