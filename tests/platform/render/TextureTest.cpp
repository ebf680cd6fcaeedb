// Texture2D formats, single pixels and the uploaded copy that draws read.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/render/Graphics.h"
#include "tests/platform/render/RenderTestSupport.h"

using engine::Color;
using engine::Texture2D;
using engine::TextureFormat;
using engine::render::Graphics;
using engine::render::RenderTexture;
using rendertest::At;
using rendertest::Rgba;

// A new texture already has an uploaded copy and a clear value that depends on its format: RGBA32
// starts fully transparent, while RGB24 reads as opaque black because it has no alpha of its own.
TEST(Texture2DFormats, NewTexturesAreReadableAndClearedByFormat) {
    Texture2D rgba("a", 3, 2, TextureFormat::RGBA32, true);
    Texture2D rgb("b", 3, 2, TextureFormat::RGB24, false);
    EXPECT_TRUE(rgba.isReadable());
    EXPECT_EQ(rgba.format(), TextureFormat::RGBA32);
    EXPECT_TRUE(rgba.mipChain());
    EXPECT_FALSE(rgb.mipChain());
    EXPECT_EQ(rgba.GetPixel(1, 1), Color(0, 0, 0, 0));
    EXPECT_EQ(rgb.GetPixel(1, 1), Color(0, 0, 0, 1));
    EXPECT_EQ(rgba.texelSize(), engine::Vector2(1.0f / 3, 0.5f));
    // The uploaded copy is tightly packed at four bytes a pixel, so 3 x 2 pixels give 24 bytes,
    // and asking for a mip chain adds nothing to it.
    EXPECT_EQ(rgba.uploadedPixels().size(), 3u * 2 * 4);
}

TEST(Texture2DFormats, PixelsCountRowsFromTheBottomAndRgb24KeepsAlphaOpaque) {
    Texture2D t("t", 2, 2, TextureFormat::RGBA32, false);
    // The half alpha is rounded when stored: 0.5 x 255 = 127.5 becomes 128.
    t.SetPixel(0, 0, Color(1, 0, 0, 0.5f));
    t.SetPixel(1, 1, Color(0, 1, 0, 1));
    t.SetPixel(5, 5, Color(1, 1, 1, 1));  // outside: ignored
    // Storage is top row first: (0, 0) is the first texel of the last row.
    EXPECT_EQ(Rgba({t.pixels()[8], t.pixels()[9], t.pixels()[10], t.pixels()[11]}), Rgba({255, 0, 0, 128}));
    // (1, 1) lies in the top row, which is stored first, so its texel starts at byte (0 x 2 + 1) x
    // 4 = 4.
    EXPECT_EQ(Rgba({t.pixels()[4], t.pixels()[5], t.pixels()[6], t.pixels()[7]}), Rgba({0, 255, 0, 255}));
    // Reads clamp where writes are dropped: x -3 becomes 0 and y 9 becomes 1.
    EXPECT_EQ(t.GetPixel(-3, 9), t.GetPixel(0, 1)) << "outside reads the nearest edge pixel";

    Texture2D rgb("rgb", 1, 1, TextureFormat::RGB24, false);
    rgb.SetPixel(0, 0, Color(0.2f, 0.4f, 0.6f, 0.1f));
    EXPECT_FLOAT_EQ(rgb.GetPixel(0, 0).a, 1.0f);
    // RGB24 still stores four bytes a pixel, so the 4 given as alpha has to be replaced by 255 on
    // this path too, not just in SetPixel.
    ASSERT_TRUE(rgb.SetPixels32(1, 1, {1, 2, 3, 4}));
    EXPECT_EQ(rgb.pixels()[3], 255);
}

TEST(Texture2DFormats, OutOfRangeSidesAreClampedWithALog) {
    engine::LogCapture log;
    // Clamping works at both ends: 100000 comes down to kMaxSize and 0 goes up to 1.
    Texture2D t("huge", 100000, 0, TextureFormat::RGBA32, false);
    EXPECT_EQ(t.width(), Texture2D::kMaxSize);
    EXPECT_EQ(t.height(), 1);
    EXPECT_FALSE(log.Errors().empty());
}

TEST(Texture2DUpload, DrawsReadTheCopyLastUploaded) {
    auto t = rendertest::Solid(2, 2, {9, 9, 9, 255});
    RenderTexture rt(2, 2, 0);
    // SetPixel changes the readable copy alone, so the first Blit below still shows the 9, 9, 9
    // fill until Apply runs.
    t->SetPixel(0, 0, Color(1, 0, 0, 1));  // not uploaded yet
    Graphics::Blit(t.get(), &rt);
    EXPECT_EQ(At(rt, 0, 0), Rgba({9, 9, 9, 255}));
    t->Apply(false, true);  // uploads and drops the readable copy
    EXPECT_FALSE(t->isReadable());
    Graphics::Blit(t.get(), &rt);
    EXPECT_EQ(At(rt, 0, 0), Rgba({255, 0, 0, 255})) << "a texture that is no longer readable still draws";
}

TEST(Texture2DUpload, ABundleTextureDecodesItsBytesAtItsFirstDraw) {
    auto source = rendertest::Pattern(3, 2, 7);
    auto png = source->EncodeToPNG();
    Texture2D fromBundle("bundle", png);
    EXPECT_FALSE(fromBundle.isReadable());
    RenderTexture rt(3, 2, 0);
    Graphics::Blit(&fromBundle, &rt);
    EXPECT_EQ(At(rt, 2, 1), Rgba({12, 21, 7, 255}));

    engine::LogCapture log;
    // The PNG signature and header chunk take 33 bytes, so a cut at 40 leaves a plausible start
    // but no image data to decode.
    std::vector<uint8_t> cut(png.begin(), png.begin() + 40);
    Texture2D broken("broken", cut);
    EXPECT_TRUE(broken.uploadedPixels().empty()) << "bytes that do not decode draw nothing";
}
