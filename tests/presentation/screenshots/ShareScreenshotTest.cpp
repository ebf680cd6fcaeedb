// Share captures: the target's size from the screen, the centred cut with the UI over the
// map checked pixel by pixel after a PNG round trip, the saved "/share.png", the callback,
// and the mended cases (overlapping shares, empty sizes, a UI-only share, missing cameras,
// released targets and textures).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/render/RenderTexture.h"
#include "tests/presentation/screenshots/ScreenshotFixture.h"

namespace screenshottest {
namespace {

using engine::render::RenderTexture;
using engine::render::Screen;

// ShareScreenshot readies a target at once and hands its picture over in the next engine step, so
// the tests ask for a share, call Frame() and then read what Recorder copied out of the callback.
// Pixel checks mostly go through Mismatches, which expects one world unit per pixel; that is why
// FitCameras gets the target's height, not the screen's. The manager keeps its latest target and
// texture until the next share, and the tests follow their lifetimes through temporaryLiveCount
// and IsLive.
TEST_F(ScreenshotWorld, ShareSizingAndTheCentredCutAfterAPngRoundTrip) {
    // ask is the size passed to ShareScreenshot, target the size of the texture the cameras draw
    // into, and cut the size of the picture handed back.
    struct Case {
        const char* why;
        int screenW, screenH, askW, askH;
        int targetW, targetH, cutW, cutH;
    };
    // In these rows the target is the screen times s, the larger of 1080 / width and 1920 /
    // height. For 1440 x 2560 both give 0.75, so the target is 1080 x 1920.
    const Case cases[] = {
        {"720 x 1280: s = 1.5; the screen's size reads the whole target", 720, 1280, 720, 1280, 1080, 1920, 1080, 1920},
        {"720 x 1280: a square from the middle", 720, 1280, 800, 800, 1080, 1920, 800, 800},
        {"1080 x 2340: s = 1 (1080 / 1080 beats 1920 / 2340)", 1080, 2340, 1080, 1080, 1080, 2340, 1080, 1080},
        {"1440 x 2560: s = 0.75", 1440, 2560, 1440, 2560, 1080, 1920, 1080, 1920},
        {"a request larger than the target, not the screen's size, is clamped", 1440, 2560, 1200, 1000, 1080, 1920,
         1080, 1000},
        {"the screen's width means the target's width, the height only clamps", 1440, 2560, 1440, 500, 1080, 1920,
         1080, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Screen::SetResolution(c.screenW, c.screenH);
        FitCameras(c.targetH);
        // Recorder keeps a reference to this vector, so it has to outlive the Frame() call that
        // runs the callback.
        std::vector<ShareResult> got;
        // The three flags are, in order, draw the map, draw the UI and save the file.
        manager_->ShareScreenshot(c.askW, c.askH, true, true, true, Recorder(got));
        EXPECT_TRUE(got.empty()) << "the picture is taken one frame later";
        ASSERT_TRUE(manager_->renderTarget());
        EXPECT_EQ(manager_->renderTarget()->width(), c.targetW);
        EXPECT_EQ(manager_->renderTarget()->height(), c.targetH);
        EXPECT_EQ(manager_->renderTarget()->depth(), 24);
        Frame();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].path, SharePath());
        ASSERT_TRUE(got[0].hasTexture);
        EXPECT_EQ(got[0].width, c.cutW);
        EXPECT_EQ(got[0].height, c.cutH);
        // The cut is centred: 1080 x 500 out of 1080 x 1920 starts at x0 = 0 and y0 = (1920 - 500)
        // >> 1 = 710.
        const int x0 = (c.targetW - c.cutW) >> 1, y0 = (c.targetH - c.cutH) >> 1;
        EXPECT_EQ(Mismatches(got[0].pixels, c.cutW, c.cutH, c.targetW, c.targetH, x0, y0, true, true), 0);
        int w = 0, h = 0;
        // DecodeFile gives an empty vector for a missing or unreadable file, so equality with the
        // callback's pixels also proves that the file was written.
        EXPECT_EQ(DecodeFile(SharePath(), &w, &h), got[0].pixels) << "the file holds the same picture";
        EXPECT_EQ(w, c.cutW);
        EXPECT_EQ(h, c.cutH);
    }
}

// The expected edges are literals here, so this test does not depend on the formula in Expected.
// With the cut at (1080 - 800) / 2 = 140 and (1920 - 800) / 2 = 560, target x 520 becomes 380 and
// target y 910 becomes 350.
TEST_F(ScreenshotWorld, TheSquareOf800AtThe720x1280ScreenIsCutAt140By560) {
    FitCameras(1920);
    std::vector<ShareResult> got;
    manager_->ShareScreenshot(800, 800, true, true, false, Recorder(got));
    Frame();
    ASSERT_EQ(got.size(), 1u);
    // The red rectangle spans target x 520..619 and y 910..969: cut x 380..479, y 350..409.
    const auto at = [&](int x, int y) { return rendertest::At(got[0].pixels, 800, 800, x, y); };
    // The first and last pixels of the rectangle are red; the three green checks sit one pixel
    // beyond its left, right and bottom edges, so a shift by one pixel fails.
    EXPECT_EQ(at(380, 350), kRed);
    EXPECT_EQ(at(479, 409), kRed);
    EXPECT_EQ(at(379, 350), kGreen);
    EXPECT_EQ(at(480, 409), kGreen);
    EXPECT_EQ(at(380, 410), kGreen);
}

TEST_F(ScreenshotWorld, WithoutSavingTheCallbackGetsAnEmptyPathAndStillTheTexture) {
    FitCameras(1920);
    std::vector<ShareResult> got;
    manager_->ShareScreenshot(300, 200, true, false, false, Recorder(got));
    Frame();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, "");
    ASSERT_TRUE(got[0].hasTexture);
    // The cut starts at (1080 - 300) / 2 = 390 and (1920 - 200) / 2 = 860. The place of the red
    // rectangle lies inside it, so a UI drawn by mistake would show.
    EXPECT_EQ(Mismatches(got[0].pixels, 300, 200, 1080, 1920, 390, 860, true, false), 0) << "the map alone";
    EXPECT_FALSE(std::filesystem::exists(SharePath()));
}

TEST_F(ScreenshotWorld, TheShareFileIsOverwrittenAndAUIOnlyShareStartsFromAClearedTarget) {
    FitCameras(1920);
    std::vector<ShareResult> got;
    // 720 x 1280 is the screen's own size, so the picture is the whole 1080 x 1920 target and the
    // offsets below are 0.
    manager_->ShareScreenshot(720, 1280, true, true, true, Recorder(got));
    Frame();
    // The next share of the same size reuses the first target, which still holds the map.
    manager_->ShareScreenshot(720, 1280, false, true, true, Recorder(got));
    Frame();
    ASSERT_EQ(got.size(), 2u);
    // The UI camera clears depth and keeps the colours, so without a cleared target the green of
    // the first share would still surround the rectangle.
    EXPECT_EQ(Mismatches(got[1].pixels, 1080, 1920, 1080, 1920, 0, 0, false, true), 0)
        << "the UI over transparent pixels, nothing of the earlier map";
    EXPECT_EQ(DecodeFile(SharePath()), got[1].pixels) << "the file now holds the second picture";
}

TEST_F(ScreenshotWorld, TwoOverlappingSharesEachFinishWithTheirOwnTargetSizeAndCallback) {
    FitCameras(1920);
    std::vector<ShareResult> first, second;
    manager_->ShareScreenshot(800, 800, true, false, false, Recorder(first));
    const auto firstTarget = manager_->renderTarget();
    Screen::SetResolution(1080, 2340);  // the second asks on another screen: another target
    // This also changes the map camera before the first share is drawn. That does no harm, as the
    // first picture is the map alone and its solid green looks the same at any camera size.
    FitCameras(2340);
    manager_->ShareScreenshot(500, 300, false, true, true, Recorder(second));
    EXPECT_NE(manager_->renderTarget(), firstTarget);
    // The first target has been replaced but its share is still waiting for the frame, so it must
    // not go back to the pool yet.
    EXPECT_EQ(RenderTexture::temporaryLiveCount(), 2);
    Frame();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].path, "");
    EXPECT_EQ(first[0].width, 800);
    EXPECT_EQ(Mismatches(first[0].pixels, 800, 800, 1080, 1920, 140, 560, true, false), 0);
    EXPECT_EQ(second[0].path, SharePath());
    EXPECT_EQ(second[0].width, 500);
    // The second cut starts at (1080 - 500) / 2 = 290 and (2340 - 300) / 2 = 1020 of its own
    // target.
    EXPECT_EQ(Mismatches(second[0].pixels, 500, 300, 1080, 2340, 290, 1020, false, true), 0);
    EXPECT_EQ(RenderTexture::temporaryLiveCount(), 1) << "the replaced target went back once its share was done";
}

TEST_F(ScreenshotWorld, TheReplacedTargetAndTextureAreReleased) {
    FitCameras(1920);
    std::vector<ShareResult> got;
    manager_->ShareScreenshot(100, 100, true, true, false, Recorder(got));
    Frame();
    const auto target = manager_->renderTarget();
    // Holding these pointers does not keep the texture live or the target counted, so IsLive and
    // the count show what the manager released.
    const auto texture = manager_->shareTexture();
    ASSERT_TRUE(target);
    ASSERT_TRUE(texture);
    EXPECT_EQ(RenderTexture::temporaryLiveCount(), 1) << "the latest target is kept until the next share";
    manager_->ShareScreenshot(100, 100, true, true, false, Recorder(got));
    EXPECT_EQ(RenderTexture::temporaryLiveCount(), 1) << "the earlier one went back to the pool";
    Frame();
    EXPECT_FALSE(engine::IsLive(texture.get())) << "the earlier share's texture is destroyed";
    EXPECT_TRUE(engine::IsLive(manager_->shareTexture().get()));
    // Freeing the idle pool entries must not touch the target the manager still holds.
    engine::render::RenderTexture::ReleaseIdleTemporaries(0);
    EXPECT_EQ(RenderTexture::temporaryLiveCount(), 1);
}

// A width or height of 0 or less takes no target and writes no file. The callback still comes in
// the next frame, as for a real picture, and each refused call logs one error.
TEST_F(ScreenshotWorld, AnEmptySizeCallsBackWithNoPictureOneFrameLater) {
    engine::LogCapture log;
    std::vector<ShareResult> got;
    manager_->ShareScreenshot(0, 100, true, true, true, Recorder(got));
    manager_->ShareScreenshot(100, -5, true, true, true, Recorder(got));
    EXPECT_TRUE(got.empty());
    Frame();
    ASSERT_EQ(got.size(), 2u);
    for (const ShareResult& r : got) {
        EXPECT_EQ(r.path, "");
        EXPECT_FALSE(r.hasTexture);
    }
    EXPECT_EQ(RenderTexture::temporaryLiveCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(SharePath()));
    EXPECT_EQ(log.Errors().size(), 2u);
}

TEST_F(ScreenshotWorld, AMissingCameraIsLoggedAndLeftOutOfThePicture) {
    FitCameras(1920);
    // The UI camera has to be gone before the share is asked for; ui_ must not be used after this
    // line.
    engine::DestroyImmediate(ui_->sceneObject());
    engine::LogCapture log;
    std::vector<ShareResult> got;
    manager_->ShareScreenshot(200, 200, true, true, false, Recorder(got));
    Frame();
    ASSERT_EQ(got.size(), 1u);
    // The cut covers target x 440..639 and y 860..1059, which contains the rectangle's place, so
    // green there proves that the UI was left out.
    EXPECT_EQ(Mismatches(got[0].pixels, 200, 200, 1080, 1920, 440, 860, true, false), 0);
    EXPECT_TRUE(log.ContainsFragment("Cameras/UICamera")) << "the missing camera is named";
}

TEST_F(ScreenshotWorld, TheCamerasKeepTheirOwnTargets) {
    FitCameras(1920);
    auto own = std::make_shared<RenderTexture>(64, 64, 0);
    // One camera starts with a target of its own and the other with none; the share must put both
    // back as they were and leave no active target behind.
    engine::render::CameraRenderState::Of(*map_).SetTargetTexture(own);
    std::vector<ShareResult> got;
    manager_->ShareScreenshot(100, 100, true, true, false, Recorder(got));
    Frame();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(engine::render::CameraRenderState::Of(*map_).targetTexture(), own);
    EXPECT_EQ(engine::render::CameraRenderState::Of(*ui_).targetTexture(), nullptr);
    EXPECT_EQ(RenderTexture::active(), nullptr);
}

}  // namespace
}  // namespace screenshottest
