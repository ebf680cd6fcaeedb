// The eases at sample points, their ends, and the numbers scripts and data pass.
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

using tween::Ease;

namespace {

// One point on a curve: p is the progress passed in, from 0 to 1, and expected is the eased value
// there.
struct Sample {
    Ease ease;
    float p;
    float expected;
};

}  // namespace

TEST(Ease, ValuesAtSamplePoints) {
    // Most values can be checked by hand. InQuad at 0.5 is 0.5 squared, 0.25; OutQuad mirrors it
    // as 1 - 0.25; InOutQuad at 0.25 is half of InQuad at 0.5, 0.125. Elastic and Back do not
    // follow that halving rule in their InOut forms, so those need samples of their own.
    const Sample samples[] = {
        {Ease::Linear, 0.25f, 0.25f},        {Ease::InSine, 0.5f, 0.2928932f},     {Ease::OutSine, 0.5f, 0.7071068f},
        {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InQuad, 0.5f, 0.25f},          {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},    {Ease::InOutQuad, 0.75f, 0.875f},      {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},      {Ease::InOutCubic, 0.25f, 0.0625f},    {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},     {Ease::InOutQuart, 0.25f, 0.03125f},   {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},    {Ease::InOutQuint, 0.25f, 0.015625f},  {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},     {Ease::InOutExpo, 0.25f, 0.015625f},   {Ease::InCirc, 0.5f, 0.1339746f},
        {Ease::OutCirc, 0.5f, 0.8660254f},   {Ease::InOutCirc, 0.25f, 0.0669873f},  {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::InOutElastic, 0.25f, 0.011969f}, {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},   {Ease::InOutBack, 0.25f, -0.0996818f}, {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutBounce, 0.25f, 0.4726563f}, {Ease::InOutBounce, 0.25f, 0.1171875f}, {Ease::Flash, 1.0f / 6, 0.5f},
        {Ease::Flash, 0.5f, 0.5f},           {Ease::InFlash, 1.0f / 6, 0.25f},      {Ease::OutFlash, 1.0f / 6, 0.75f},
        {Ease::InOutFlash, 1.0f / 6, 0.5f},
    };
    for (const Sample& s : samples)
        EXPECT_NEAR(tween::Evaluate(s.ease, s.p), s.expected, 2e-5f) << tween::EaseName(s.ease) << " at " << s.p;
}

TEST(Ease, EveryNumberedEaseRunsFromZeroToOne) {
    // The cast relies on the ease numbers having no gaps between the first and the last.
    for (int n = tween::kFirstEaseNumber; n <= tween::kLastEaseNumber; ++n) {
        const Ease e = static_cast<Ease>(n);
        EXPECT_NEAR(tween::Evaluate(e, 0), 0, 1e-6f) << tween::EaseName(e);
        EXPECT_NEAR(tween::Evaluate(e, 1), 1, 1e-6f) << tween::EaseName(e);
        // Equality can be exact here because a clamped progress gives the very same input as the
        // end itself.
        EXPECT_EQ(tween::Evaluate(e, -3), tween::Evaluate(e, 0)) << "clamped below";
        EXPECT_EQ(tween::Evaluate(e, 4), tween::Evaluate(e, 1)) << "clamped above";
    }
}

TEST(Ease, OptionsShapeBackElasticAndFlash) {
    // With no overshoot only the cube is left: 0.5 * 0.5 * 0.5 = 0.125.
    EXPECT_EQ(tween::Evaluate(Ease::InBack, 0.5f, {.overshoot = 0}), 0.125f);  // no pull-back: a cubic
    EXPECT_LT(tween::Evaluate(Ease::OutElastic, 0.1f, {.amplitude = 2}),
              tween::Evaluate(Ease::OutElastic, 0.1f, {.amplitude = 1}) + 1);
    // Each flash is one leg, up or down. Two legs go up to 1 and back to 0, while the single leg
    // below is a straight line through 0.5.
    EXPECT_EQ(tween::Evaluate(Ease::Flash, 1, {.flashes = 2}), 0);  // an even count ends at the start
    EXPECT_EQ(tween::Evaluate(Ease::Flash, 0.5f, {.flashes = 1}), 0.5f);
}

TEST(Ease, NumbersAndTheDefault) {
    EXPECT_EQ(tween::EaseFromNumber(1), Ease::Linear);
    EXPECT_EQ(tween::EaseFromNumber(2), Ease::InSine);
    EXPECT_EQ(tween::EaseFromNumber(35), Ease::InOutFlash);
    // Numbers run from 1 to 35, so 0 and 36 lie just outside and give Linear unless the caller
    // names another fallback.
    EXPECT_EQ(tween::EaseFromNumber(0), Ease::Linear);
    EXPECT_EQ(tween::EaseFromNumber(36), Ease::Linear);
    EXPECT_EQ(tween::EaseFromNumber(-4, Ease::OutQuad), Ease::OutQuad);
    EXPECT_EQ(tween::EaseName(Ease::InOutBounce), "InOutBounce");
    EXPECT_EQ(tween::DefaultEase(), Ease::OutQuad);
    EXPECT_EQ(tween::Evaluate(Ease::Unset, 0.5f), 0.75f);  // the default ease
    // The default is shared state, looked up when Unset is evaluated. The last line puts OutQuad
    // back, because tests that run later in the same process would otherwise see Linear.
    tween::SetDefaultEase(Ease::Linear);
    EXPECT_EQ(tween::Evaluate(Ease::Unset, 0.5f), 0.5f);
    tween::SetDefaultEase(Ease::OutQuad);
}
