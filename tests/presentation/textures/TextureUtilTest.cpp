// RGBM coding and the three texture transforms drawn on the CPU renderer. Every pixel
// coordinate here counts from the bottom-left corner, as the engine does: texel (0, 0)
// is the bottom-left one, and rows are counted upwards.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/render/RenderTexture.h"
#include "presentation/textures/TextureUtil.h"
#include "tests/platform/render/RenderTestSupport.h"

namespace {

using BX::Util::TextureUtil;
using engine::Color;
using engine::Color32;
using rendertest::Rgba;

void ExpectColor(Color got, Color want, const char* why) {
    EXPECT_NEAR(got.r, want.r, 1e-5f) << why;
    EXPECT_NEAR(got.g, want.g, 1e-5f) << why;
    EXPECT_NEAR(got.b, want.b, 1e-5f) << why;
    EXPECT_NEAR(got.a, want.a, 1e-5f) << why;
}

TEST(TextureUtilRgbm, CasesByTheFormulas) {
    const float p = 1 / 2.2f;  // the encoding's power for the default gamma
    struct Case {
        const char* why;
        enum { Encode, Decode, Decode8 } op;
        Color in;
        Color32 in8;
        float multiplier, gamma;
        Color want;
    };
    const Case cases[] = {
        {"encode: the largest channel at the range gives m = 1", Case::Encode, {5, 2.5f, 0, 1}, {}, 5, 2.2f,
         {1, std::pow(0.5f, p), 0, 1}},
        {"encode: gamma 0 skips the power", Case::Encode, {5, 2.5f, 0, 1}, {}, 5, 0, {1, 0.5f, 0, 1}},
        {"encode: a negative gamma skips the power", Case::Encode, {5, 2.5f, 0, 1}, {}, 5, -1, {1, 0.5f, 0, 1}},
        {"encode: m = max / multiplier, channels divided by m * multiplier", Case::Encode, {1, 0.5f, 0.25f, 1}, {}, 5,
         0, {1, 0.5f, 0.25f, 0.2f}},
        {"encode: above the range m and the channels clamp to 1", Case::Encode, {2.5f, 20, 0, 1}, {}, 5, 0,
         {0.5f, 1, 0, 1}},
        {"encode: another multiplier", Case::Encode, {2, 1, 0, 1}, {}, 8, 0, {1, 0.5f, 0, 0.25f}},
        {"encode: black has no colour to keep (m = 0): all zero", Case::Encode, {0, 0, 0, 1}, {}, 5, 2.2f,
         {0, 0, 0, 0}},
        {"decode: channel * alpha * multiplier, then the power; alpha 1", Case::Decode, {1, 0.5f, 0, 0.2f}, {}, 5,
         2.2f, {1, std::pow(0.5f, 2.2f), 0, 1}},
        {"decode: gamma 0 skips the power", Case::Decode, {1, 0.5f, 0.1f, 0.4f}, {}, 5, 0, {2, 1, 0.2f, 1}},
        {"decode bytes: 255 * 255 / 65025 * 5, to the power 2.2", Case::Decode8, {}, {255, 0, 0, 255}, 5, 2.2f,
         {std::pow(5.0f, 2.2f), 0, 0, 1}},
        {"decode bytes: each product over 65025, gamma 0", Case::Decode8, {}, {255, 51, 0, 51}, 5, 0,
         {1, 0.2f, 0, 1}},
    };
    for (const Case& c : cases) {
        switch (c.op) {
            case Case::Encode: ExpectColor(TextureUtil::EncodeRGBM(c.in, c.multiplier, c.gamma), c.want, c.why); break;
            case Case::Decode: ExpectColor(TextureUtil::DecodeRGBM(c.in, c.multiplier, c.gamma), c.want, c.why); break;
            case Case::Decode8: ExpectColor(TextureUtil::DecodeRGBM(c.in8, c.multiplier, c.gamma), c.want, c.why); break;
        }
    }
    // The defaults are the engine's range 5 and gamma 2.2.
    EXPECT_EQ(TextureUtil::EngineRGBMMultiplier, 5.0f);
    ExpectColor(TextureUtil::EncodeRGBM({5, 2.5f, 0, 1}), {1, std::pow(0.5f, p), 0, 1}, "defaults");
}

// The power steps are not inverse to each other as the formulas stand (the encoding's
// power leaves the range out), so only without them does decoding undo encoding.
TEST(TextureUtilRgbm, WithoutThePowerStepDecodeUndoesEncodeWithinTheRange) {
    for (const Color c : {Color(0.3f, 1.7f, 4.2f, 1), Color(0.01f, 0.02f, 0.03f, 1), Color(5, 5, 5, 1)}) {
        const Color back = TextureUtil::DecodeRGBM(TextureUtil::EncodeRGBM(c, 5, 0), 5, 0);
        EXPECT_NEAR(back.r, c.r, 1e-4f * (1 + c.r));
        EXPECT_NEAR(back.g, c.g, 1e-4f * (1 + c.g));
        EXPECT_NEAR(back.b, c.b, 1e-4f * (1 + c.b));
    }
}

class TextureTransforms : public ::testing::Test {
protected:
    // The uploaded pixel (x, y) of a result that is no longer readable.
    static Rgba At(const engine::Texture2D& t, int x, int y) {
        return rendertest::At(t.uploadedPixels(), t.width(), t.height(), x, y);
    }
    static void ExpectResult(const std::shared_ptr<engine::Texture2D>& t, int w, int h, const std::string& name) {
        ASSERT_TRUE(t) << name;
        EXPECT_EQ(t->width(), w) << name;
        EXPECT_EQ(t->height(), h) << name;
        EXPECT_EQ(t->name(), name);
        EXPECT_EQ(t->format(), engine::TextureFormat::RGBA32) << name;
        EXPECT_FALSE(t->mipChain()) << name;
        EXPECT_FALSE(t->isReadable()) << name << ": its pixels stay on the device only";
        EXPECT_EQ(t->uploadedPixels().size(), size_t(w) * h * 4) << name << ": it still draws";
    }

    engine::Engine engine_;
};

TEST_F(TextureTransforms, SizesNamesAndRefusals) {
    auto square = rendertest::Pattern(100, 100, 1, "square");
    auto wide = rendertest::Pattern(200, 100, 2, "wide");
    ExpectResult(TextureUtil::Crop(square.get(), 50, 50, 50, 50), 50, 50, "square(Crop)");
    ExpectResult(TextureUtil::Crop(square.get(), 0, 0, 100, 100), 100, 100, "square(Crop)");
    ExpectResult(TextureUtil::Scale(square.get(), 30, 70), 30, 70, "square(Scale)");
    ExpectResult(TextureUtil::RotateClockwise90(wide.get()), 100, 200, "wide(Rotate)");

    struct Refusal {
        const char* why;
        std::shared_ptr<engine::Texture2D> result;
    };
    const Refusal refusals[] = {
        {"crop: one past the right edge", TextureUtil::Crop(square.get(), 51, 50, 50, 50)},
        {"crop: one past the top edge", TextureUtil::Crop(square.get(), 50, 51, 50, 50)},
        {"crop: x below 0", TextureUtil::Crop(square.get(), -1, 0, 10, 10)},
        {"crop: y below 0", TextureUtil::Crop(square.get(), 0, -1, 10, 10)},
        {"crop: width 0", TextureUtil::Crop(square.get(), 0, 0, 0, 10)},
        {"crop: negative height", TextureUtil::Crop(square.get(), 10, 10, 5, -3)},
        {"crop: a width that would wrap around", TextureUtil::Crop(square.get(), 10, 0, 2147483647, 10)},
        {"crop: no texture", TextureUtil::Crop(nullptr, 0, 0, 1, 1)},
        {"scale: width 0", TextureUtil::Scale(square.get(), 0, 10)},
        {"scale: negative height", TextureUtil::Scale(square.get(), 10, -1)},
        {"scale: no texture", TextureUtil::Scale(nullptr, 10, 10)},
        {"rotate: no texture", TextureUtil::RotateClockwise90(nullptr)},
    };
    for (const Refusal& r : refusals) EXPECT_FALSE(r.result) << r.why;
    EXPECT_EQ(engine::render::RenderTexture::temporaryLiveCount(), 0) << "every draw target went back to the pool";
}

TEST_F(TextureTransforms, TheSourceKeepsClampAndBilinearAfterADrawButNotAfterARefusal) {
    auto source = rendertest::Pattern(8, 8, 3, "source");
    auto reset = [&] {
        source->wrapMode = engine::TextureWrapMode::Repeat;
        source->filterMode = engine::FilterMode::Point;
    };
    auto kept = [&] {
        return source->wrapMode == engine::TextureWrapMode::Clamp && source->filterMode == engine::FilterMode::Bilinear;
    };
    reset();
    ASSERT_TRUE(TextureUtil::Crop(source.get(), 0, 0, 4, 4));
    EXPECT_TRUE(kept()) << "crop";
    reset();
    ASSERT_TRUE(TextureUtil::Scale(source.get(), 3, 5));
    EXPECT_TRUE(kept()) << "scale";
    reset();
    ASSERT_TRUE(TextureUtil::RotateClockwise90(source.get()));
    EXPECT_TRUE(kept()) << "rotate";
    reset();
    ASSERT_FALSE(TextureUtil::Crop(source.get(), 5, 5, 4, 4));
    ASSERT_FALSE(TextureUtil::Scale(source.get(), 0, 4));
    EXPECT_EQ(source->wrapMode, engine::TextureWrapMode::Repeat) << "a refusal changes nothing";
    EXPECT_EQ(source->filterMode, engine::FilterMode::Point);
}

// Pattern texel (x, y) is (10 + x, 20 + y, tag, 255), x and y from the bottom left.
TEST_F(TextureTransforms, CropIsPixelExactFromTheBottomLeft) {
    auto source = rendertest::Pattern(5, 4, 7, "tiny");
    auto crop = TextureUtil::Crop(source.get(), 1, 2, 3, 2);  // columns 1..3, the upper two rows
    ExpectResult(crop, 3, 2, "tiny(Crop)");
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(At(*crop, x, y), Rgba({uint8_t(10 + 1 + x), uint8_t(20 + 2 + y), 7, 255})) << x << "," << y;
}

TEST_F(TextureTransforms, RotateTurnsAQuarterClockwisePixelExact) {
    // 3 wide, 2 high: the result is 2 wide, 3 high. Turned clockwise, the source's
    // bottom-left texel lands at the top left and its top-left at the top right, so
    // source (x, y) goes to (y, 2 - x).
    auto source = rendertest::Pattern(3, 2, 9, "tiny");
    auto turned = TextureUtil::RotateClockwise90(source.get());
    ExpectResult(turned, 2, 3, "tiny(Rotate)");
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(At(*turned, y, 2 - x), Rgba({uint8_t(10 + x), uint8_t(20 + y), 9, 255})) << x << "," << y;
    EXPECT_EQ(At(*turned, 0, 2), Rgba({10, 20, 9, 255})) << "bottom-left to top-left";
    EXPECT_EQ(At(*turned, 1, 2), Rgba({10, 21, 9, 255})) << "top-left to top-right";
}

TEST_F(TextureTransforms, ScaleBlendsBilinearlyWithClampedEdges) {
    // Texel (x, y) = (80x, 80y, 0, 255) on 4 x 4; halved, each result texel lies between
    // two source texels on each axis and blends them equally.
    auto source = rendertest::MakeTexture(4, 4, [](int x, int y) { return Rgba{uint8_t(80 * x), uint8_t(80 * y), 0, 255}; });
    auto half = TextureUtil::Scale(source.get(), 2, 2);
    ExpectResult(half, 2, 2, "t(Scale)");
    EXPECT_EQ(At(*half, 0, 0), Rgba({40, 40, 0, 255}));
    EXPECT_EQ(At(*half, 1, 0), Rgba({200, 40, 0, 255}));
    EXPECT_EQ(At(*half, 1, 1), Rgba({200, 200, 0, 255}));
    // Doubled, the outer texels read past the edge, which clamps instead of wrapping.
    auto twice = TextureUtil::Scale(source.get(), 8, 8);
    EXPECT_EQ(At(*twice, 0, 0), Rgba({0, 0, 0, 255}));
    EXPECT_EQ(At(*twice, 7, 7), Rgba({240, 240, 0, 255}));
}

}  // namespace
