// Render textures: creation, lost contents, and the temporary pool.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "tests/platform/render/RenderTestSupport.h"

using engine::render::RenderTexture;
using engine::render::RenderTextureFormat;

// Follows a render texture through creation, loss and release, and the temporary pool through
// lending, return and expiry. Reading pixels through the test helpers counts as a use and creates
// the texture, while a blit from a lost texture does not. Checks of IsCreated therefore come
// before any pixel read that would change the answer.
TEST(RenderTexture, IsCreatedAtCreateOrFirstUseAndNotAfterTheContentsAreLost) {
    RenderTexture rt(4, 2, 24, RenderTextureFormat::ARGB32, "Sheet");
    rt.useMipMap = false;
    rt.autoGenerateMips = false;
    EXPECT_EQ(rt.name(), "Sheet");
    EXPECT_EQ(rt.depth(), 24);
    EXPECT_EQ(rt.format(), RenderTextureFormat::ARGB32);
    EXPECT_FALSE(rt.IsCreated());
    EXPECT_TRUE(rt.Create());
    EXPECT_TRUE(rt.IsCreated());
    rendertest::FillRT(rt, {1, 2, 3, 4});
    rt.LoseContents();
    EXPECT_FALSE(rt.IsCreated());
    EXPECT_EQ(rendertest::At(rt, 3, 1), rendertest::Rgba({0, 0, 0, 0})) << "a use creates it again, cleared";
    EXPECT_TRUE(rt.IsCreated());
    rt.Release();
    EXPECT_FALSE(rt.IsCreated());
}

TEST(RenderTexture, HintsAreCountedAndSidesClamped) {
    engine::LogCapture log;
    // One side is too small and the other too large; each is clamped separately and logs its own
    // error, hence two.
    RenderTexture rt(0, 20000, 0);
    EXPECT_EQ(rt.width(), 1);
    EXPECT_EQ(rt.height(), RenderTexture::kMaxSize);
    EXPECT_EQ(log.Errors().size(), 2u);
    rt.DiscardContents();
    rt.MarkRestoreExpected();
    rt.MarkRestoreExpected();
    EXPECT_EQ(rt.discardCount(), 1);
    EXPECT_EQ(rt.restoreHintCount(), 2);
}

TEST(TemporaryPool, HandsOutFreeTexturesOfTheSameDescriptionAndCountsTheLiveOnes) {
    engine::Engine eng;
    auto a = RenderTexture::GetTemporary(8, 8);
    auto b = RenderTexture::GetTemporary(8, 8);
    auto depth = RenderTexture::GetTemporary(8, 8, 24, RenderTextureFormat::Depth);
    EXPECT_NE(a, b);
    // An absolute count, so it relies on the pool having no live textures when the test starts.
    EXPECT_EQ(RenderTexture::temporaryLiveCount(), 3);
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(RenderTexture::temporaryLiveCount(), 2);
    EXPECT_EQ(RenderTexture::GetTemporary(8, 8), a) << "a free one of the same description comes back";
    // The first depth texture is still lent out, so a new one has to be made: two live, plus the
    // reused one, plus this one, make 4.
    EXPECT_NE(RenderTexture::GetTemporary(8, 8, 24, RenderTextureFormat::Depth), depth);
    EXPECT_EQ(RenderTexture::temporaryLiveCount(), 4);
}

TEST(TemporaryPool, GivingBackTwiceOrGivingBackAStrangerIsLoggedAndIgnored) {
    engine::Engine eng;
    engine::LogCapture log;
    // The counts are compared with the values before, so the test doesn't depend on what the pool
    // already holds.
    const int live = RenderTexture::temporaryLiveCount();
    auto a = RenderTexture::GetTemporary(4, 3);
    RenderTexture::ReleaseTemporary(a);
    const int free = RenderTexture::temporaryFreeCount();
    // If the second return were accepted, the texture would be in the free list twice and two
    // later callers could be given the same one.
    RenderTexture::ReleaseTemporary(a);
    RenderTexture::ReleaseTemporary(std::make_shared<RenderTexture>(4, 4, 0));
    EXPECT_EQ(log.Warnings().size(), 2u);
    EXPECT_EQ(RenderTexture::temporaryLiveCount(), live);
    EXPECT_EQ(RenderTexture::temporaryFreeCount(), free);
}

TEST(TemporaryPool, FreeTexturesIdleTooLongAreDestroyed) {
    engine::Engine eng;
    auto a = RenderTexture::GetTemporary(4, 4);
    auto kept = RenderTexture::GetTemporary(2, 2);
    RenderTexture::ReleaseTemporary(a);
    // Idle time is counted in frames: three pass, which is beyond the limit of two given below.
    eng.RunFrames(3);
    RenderTexture::ReleaseIdleTemporaries(2);
    // The shared pointer still holds the object's memory, so its liveness can be asked after the
    // pool destroyed it.
    EXPECT_FALSE(engine::IsLive(a.get())) << "destroyed";
    EXPECT_TRUE(engine::IsLive(kept.get())) << "in use: kept";
    EXPECT_EQ(RenderTexture::temporaryFreeCount(), 0);
}

TEST(RenderTexture, ALostTextureDrawsNothingUntilItIsDrawnIntoAgain) {
    RenderTexture lost(2, 2, 0);
    rendertest::FillRT(lost, {9, 9, 9, 255});
    lost.LoseContents();
    RenderTexture dst(2, 2, 0);
    // A colour that is neither the lost content nor a cleared texel, so a blit that drew either
    // would show.
    rendertest::FillRT(dst, {1, 1, 1, 1});
    engine::render::Graphics::Blit(&lost, &dst);
    EXPECT_EQ(rendertest::At(dst, 0, 0), rendertest::Rgba({1, 1, 1, 1}));
    EXPECT_FALSE(lost.IsCreated()) << "reading it does not create it";
}
