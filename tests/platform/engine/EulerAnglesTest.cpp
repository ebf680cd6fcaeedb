/*
 * Checks the conversion from quaternion to Euler angles by round trips, and the seeded random
 * generator that supplies its inputs. Angles are compared directly only where the answer is
 * unique; elsewhere they are turned back into a quaternion and the two rotations compared.
 */
#include "platform/engine/EulerAngles.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Random.h"

using engine::Quaternion;
using engine::ToEulerAngles;
using engine::Vector3;

namespace {

// Same rotation: q and -q are the same, so compare |dot| with 1.
float Alignment(Quaternion a, Quaternion b) { return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w); }

}  // namespace

TEST(EulerAngles, ReadsBackTheAnglesItWasMadeFrom) {
    // Each x lies within 90 degrees of level, as 300 stands for -60. A steeper pitch has a second
    // triple for the same rotation and need not read back as written.
    const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {45, 100, 300}, {80, 250, 170}, {300, 15, 5}, {0, 180, 0}};
    for (const Vector3& e : cases) {
        const Vector3 got = ToEulerAngles(Quaternion::Euler(e.x, e.y, e.z));
        EXPECT_NEAR(got.x, e.x, 2e-3f) << e.x << " " << e.y << " " << e.z;
        EXPECT_NEAR(got.y, e.y, 2e-3f) << e.x << " " << e.y << " " << e.z;
        EXPECT_NEAR(got.z, e.z, 2e-3f) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(EulerAngles, AnglesRebuildTheSameRotationEverywhere) {
    // A fixed seed gives the same 500 rotations on every run.
    engine::Random::InitState(7);
    for (int i = 0; i < 500; ++i) {
        const Quaternion q = Quaternion::Euler(engine::Random::value() * 360, engine::Random::value() * 360,
                                               engine::Random::value() * 360);
        const Vector3 e = ToEulerAngles(q);
        EXPECT_GE(e.x, 0);
        EXPECT_LT(e.x, 360);
        EXPECT_GE(e.y, 0);
        EXPECT_LT(e.y, 360);
        EXPECT_GE(e.z, 0);
        EXPECT_LT(e.z, 360);
        EXPECT_NEAR(Alignment(Quaternion::Euler(e.x, e.y, e.z), q), 1.0f, 1e-4f);
    }
}

TEST(EulerAngles, PitchOfNinetyDegreesReportsZeroRoll) {
    for (float x : {90.0f, -90.0f}) {
        const Quaternion q = Quaternion::Euler(x, 30, 40);
        const Vector3 e = ToEulerAngles(q);
        // Looking straight up or down, yaw and roll turn about one axis, so roll is set to 0 and
        // yaw takes both. -90 reads as 270.
        EXPECT_NEAR(e.x, x > 0 ? 90 : 270, 1e-2f);
        EXPECT_EQ(e.z, 0);
        EXPECT_NEAR(Alignment(Quaternion::Euler(e.x, e.y, e.z), q), 1.0f, 1e-4f);
    }
}

TEST(Random, SeededSequencesRepeatAndRangesHold) {
    engine::Random::InitState(123);
    const uint32_t a = engine::Random::NextUInt();
    engine::Random::InitState(123);
    EXPECT_EQ(engine::Random::NextUInt(), a);
    for (int i = 0; i < 1000; ++i) {
        const int r = engine::Random::Range(-3, 4);
        EXPECT_GE(r, -3);
        EXPECT_LT(r, 4);
        const float v = engine::Random::value();
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    // An empty or reversed range gives its lower bound.
    EXPECT_EQ(engine::Random::Range(5, 5), 5);
    EXPECT_EQ(engine::Random::Range(5, 1), 5);
    // The width of this range does not fit in an int.
    const int wide = engine::Random::Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}
