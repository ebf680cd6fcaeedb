// Captures of the screen: an opaque copy of the framebuffer, and a PNG file that stays
// inside the persistent data folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/Screen.h"
#include "tests/platform/render/RenderTestSupport.h"
#include "tests/support/TempDir.h"

using engine::render::Screen;
using engine::render::ScreenCapture;
using rendertest::Rgba;

// Fills the framebuffer with known colours, captures it as a texture or as a PNG file, and reads
// the result back. The texture test checks both the readable pixels and the uploaded copy. The
// file test needs persistentDataPath set before a capture can succeed, and a refused path returns
// an empty string and logs one error.
TEST(ScreenCapture, AnOpaqueCopyOfWhatTheScreenShows) {
    engine::Engine eng;
    Screen::SetResolution(4, 3);
    rendertest::FillRT(*Screen::framebuffer(), {10, 20, 30, 0});
    auto& px = Screen::framebuffer()->pixels();
    px[0] = 200;  // the top-left texel's red: (0, 2) from the bottom left
    auto shot = ScreenCapture::CaptureAsTexture();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->name(), "ScreenCapture");
    EXPECT_EQ(shot->width(), 4);
    EXPECT_EQ(shot->height(), 3);
    EXPECT_TRUE(shot->isReadable());
    EXPECT_EQ(rendertest::At(shot->pixels(), 4, 3, 0, 2), Rgba({200, 20, 30, 255})) << "a screen has no alpha";
    EXPECT_EQ(rendertest::At(shot->uploadedPixels(), 4, 3, 3, 0), Rgba({10, 20, 30, 255})) << "and it is uploaded";
}

TEST(ScreenCapture, AFileRelativeToThePersistentFolderOnly) {
    engine::Engine eng;
    bxtest::TempDir dir;
    Screen::SetResolution(8, 8);
    rendertest::FillRT(*Screen::framebuffer(), {1, 2, 3, 255});
    engine::LogCapture log;
    EXPECT_EQ(ScreenCapture::CaptureToFile("a.png"), "") << "no persistent folder yet";
    eng.application().persistentDataPath = dir.path("files");
    // Nothing here makes the shots folder first, so the capture has to create it.
    const std::string written = ScreenCapture::CaptureToFile("shots/a.png");
    EXPECT_EQ(written, dir.path("files") + "/shots/a.png");
    engine::Texture2D back("back", 1, 1);
    const std::string bytes = bxtest::TempDir::Read(written);
    // Loading has to replace the 1 x 1 size, since the read below indexes the pixels as 8 x 8;
    // hence the assert.
    ASSERT_TRUE(back.LoadImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
    EXPECT_EQ(rendertest::At(back.pixels(), 8, 8, 5, 5), Rgba({1, 2, 3, 255}));
    // The last path starts inside the folder but climbs out of it: one step leaves shots, the next
    // leaves files.
    for (const char* refused : {"", "/tmp/a.png", "../a.png", "shots/../../a.png"})
        EXPECT_EQ(ScreenCapture::CaptureToFile(refused), "") << refused;
    // One for the missing folder at the start and four for the refused paths.
    EXPECT_EQ(log.Errors().size(), 5u);
    // Where both climbing paths would have landed, one level above files.
    EXPECT_FALSE(std::filesystem::exists(dir.path("a.png")));
}
