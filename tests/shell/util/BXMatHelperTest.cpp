// Material-float tweens: started by LuaUtil.DOMatFloat, stepped by BXMatHelper through the
// frame driver on the engine's scaled time.
#include "shell/util/BXMatHelper.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "shell/util/LuaUtil.h"

namespace {

using BX::Util::BXMatHelper;
using BX::Util::LuaUtil;

class BXMatHelperTest : public ::testing::Test {
protected:
    // The test holds the owning pointer and hands the tween a raw one, so resetting this pointer
    // destroys the material.
    std::shared_ptr<engine::Material> NewMaterial() {
        return std::make_shared<engine::Material>(engine::Shader::Find("UI/Default"), "m");
    }
    // The helper does not exist until a first tween needs it, so a missing helper counts as no
    // tweens.
    size_t Running() {
        BXMatHelper* h = BXMatHelper::Existing();
        return h ? h->tweens().size() : 0;
    }
    engine::Engine eng;
    const int id = engine::Shader::PropertyToID("_Fade");
};

TEST_F(BXMatHelperTest, ATweenStepsLinearlyThenWritesItsTargetOnceAndEnds) {
    struct Case {
        const char* what;
        float from, to, duration;
        std::vector<float> frames;    // frame lengths
        std::vector<float> expected;  // the property after each frame
        std::vector<size_t> running;  // tweens left after each frame
    };
    // A tween ends only on a frame strictly past its duration. In the second case the frame at
    // exactly 1.0 writes the target but leaves the tween running, and the next one removes it.
    // Downwards, the rate is (-2 - 2) / 2 = -2 a second, so two half-second frames give 1 and then
    // 0.
    const Case cases[] = {
        {"inside, then past the end", 0, 1, 1, {0.4f, 0.7f, 0.5f}, {0.4f, 1.0f, 1.0f}, {1, 0, 0}},
        {"exactly on the end", 0, 1, 1, {0.5f, 0.5f, 0.5f}, {0.5f, 1.0f, 1.0f}, {1, 1, 0}},
        {"downwards", 2, -2, 2, {0.5f, 0.5f, 2.0f}, {1.0f, 0.0f, -2.0f}, {1, 1, 0}},
        {"duration 0 writes the target at once", 0, 3, 0, {0.1f, 0.1f}, {3.0f, 3.0f}, {0, 0}},
        {"a negative duration too", 0, 3, -1, {0.1f}, {3.0f}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto mat = NewMaterial();
        mat->SetFloat(id, c.from);
        LuaUtil::DOMatFloat(mat.get(), id, c.to, c.duration);
        // Even a tween of zero or negative duration is queued first; the next frame writes its
        // target and removes it. Each case ends with no tweens, so the count starts afresh for the
        // next.
        ASSERT_EQ(Running(), 1u);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            eng.Step(c.frames[i]);
            EXPECT_NEAR(mat->GetFloat(id), c.expected[i], 1e-5) << "frame " << i;
            EXPECT_EQ(Running(), c.running[i]) << "frame " << i;
        }
    }
}

TEST_F(BXMatHelperTest, NoTweenToTheCurrentValue) {
    auto mat = NewMaterial();
    mat->SetFloat(id, 0.5f);
    LuaUtil::DOMatFloat(mat.get(), id, 0.5f, 1);
    EXPECT_EQ(BXMatHelper::Existing(), nullptr) << "not even the helper is made";
    LuaUtil::DOMatFloat(mat.get(), id, 0.75f, 1);
    EXPECT_EQ(Running(), 1u);
}

TEST_F(BXMatHelperTest, TheLaterStartedTweenWins) {
    auto mat = NewMaterial();
    LuaUtil::DOMatFloat(mat.get(), id, 1.0f, 1.0f);  // from 0 at t = 0
    eng.Step(0.2f);
    EXPECT_NEAR(mat->GetFloat(id), 0.2f, 1e-5);
    LuaUtil::DOMatFloat(mat.get(), id, 0.0f, 1.0f);  // from 0.2 at t = 0.2
    // Both tweens write the same property in every frame, and the later one writes last. At t =
    // 0.4 the first gives 0.4 and the second 0.2 - 0.2 * 0.2 = 0.16, which is the value that
    // remains.
    for (int i = 1; i <= 3; ++i) {
        eng.Step(0.2f);
        float t = 0.2f + 0.2f * i;
        EXPECT_NEAR(mat->GetFloat(id), 0.2f - 0.2f * (t - 0.2f), 1e-5) << "frame " << i;
    }
    EXPECT_EQ(Running(), 2u) << "the earlier tween is neither stopped nor replaced";
}

TEST_F(BXMatHelperTest, ATweenOfADestroyedMaterialIsDropped) {
    auto mat = NewMaterial();
    LuaUtil::DOMatFloat(mat.get(), id, 1.0f, 1.0f);
    // A second tween on a living material shows that dropping the dead one does not disturb its
    // neighbour.
    auto other = NewMaterial();
    LuaUtil::DOMatFloat(other.get(), id, 1.0f, 1.0f);
    mat.reset();
    eng.Step(0.5f);
    EXPECT_EQ(Running(), 1u);
    EXPECT_NEAR(other->GetFloat(id), 0.5f, 1e-5);
}

TEST_F(BXMatHelperTest, ADisabledHelperStepsNothing) {
    auto mat = NewMaterial();
    LuaUtil::DOMatFloat(mat.get(), id, 1.0f, 1.0f);
    BXMatHelper::Existing()->SetEnabled(false);
    eng.Step(0.5f);
    EXPECT_EQ(mat->GetFloat(id), 0.0f);
    BXMatHelper::Existing()->SetEnabled(true);
    eng.Step(0.25f);
    // Progress is measured from the start time and not summed from the steps taken: the 0.5 s
    // spent disabled still counts, so the first enabled frame lands on 0.75 instead of 0.25.
    EXPECT_NEAR(mat->GetFloat(id), 0.75f, 1e-5);
}

}  // namespace
