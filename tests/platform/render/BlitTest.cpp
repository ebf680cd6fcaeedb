// Blit: the copy pass computed on the CPU, the quarter turn, stretches, the draw log, and
// read-back into textures.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/render/Graphics.h"
#include "platform/render/Screen.h"
#include "tests/platform/render/RenderTestSupport.h"

using engine::Material;
using engine::Shader;
using engine::Vector4;
using engine::render::DrawLog;
using engine::render::Graphics;
using engine::render::RenderTexture;
using engine::render::Screen;
using rendertest::At;
using rendertest::Rgba;

namespace {

const int kST2 = Shader::PropertyToID("_MainTex_ST2");

// The sub-rectangle copy: (W / w, H / h, -x / w, -y / h).
void CopyInto(Material& copy, engine::Texture2D& src, RenderTexture& dst, int x, int y) {
    const float w = float(src.width()), h = float(src.height());
    // The scale stretches the source's 0..1 range to its size in the target and the offset moves
    // it into place. For a 4 x 6 source at (5, 0) in a 16 x 12 target this is (4, 2, -1.25, 0):
    // the centre of texel column 5 has u = 5.5 / 16, which becomes 1.375 - 1.25 = 0.125, the
    // centre of source column 0. Coordinates outside 0..1 leave the target texel alone.
    copy.SetVector(kST2, {float(dst.width()) / w, float(dst.height()) / h, -float(x) / w, -float(y) / h});
    Graphics::Blit(&src, &dst, &copy);
}

}  // namespace

TEST(HiddenCopy, EachTextureLandsInItsRectangleAndEveryOtherTexelIsKept) {
    Material copy(Shader::Find("Hidden/Copy"));
    RenderTexture sheet(16, 12, 0);
    const Rgba background{200, 100, 50, 7};
    rendertest::FillRT(sheet, background);
    struct Placed {
        int x, y, w, h;
        uint8_t tag;
    };
    // The first two rectangles touch at x = 5 and the third ends exactly at the top right corner
    // (9 + 7 = 16, 7 + 5 = 12), so an error of one texel at an edge is caught.
    const Placed placed[] = {{0, 0, 5, 3, 1}, {5, 0, 4, 6, 2}, {9, 7, 7, 5, 3}};
    // The temporary texture lives until the end of the full expression, which covers the whole
    // copy.
    for (const Placed& p : placed) CopyInto(copy, *rendertest::Pattern(p.w, p.h, p.tag), sheet, p.x, p.y);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            Rgba expected = background;
            // Pattern stores its own coordinates: 10 + x in red, 20 + y in green and the tag in
            // blue. Sheet texel (6, 2) lies in the second rectangle at (1, 2), so {11, 22, 2, 255}
            // is expected.
            for (const Placed& p : placed)
                if (x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h)
                    expected = {uint8_t(10 + x - p.x), uint8_t(20 + y - p.y), p.tag, 255};
            ASSERT_EQ(At(sheet, x, y), expected) << "texel (" << x << ", " << y << ")";
        }
}

TEST(HiddenCopy, CopiesAlphaAsItIsAndReadsTheSourceFilterless) {
    // A bilinear source copied one to one gives its texels exactly, transparency included.
    auto src = rendertest::MakeTexture(3, 3, [](int x, int y) { return Rgba{uint8_t(x * 40), uint8_t(y * 40), 9, uint8_t(x * 100)}; });
    ASSERT_EQ(src->filterMode, engine::FilterMode::Bilinear);
    Material copy(Shader::Find("Hidden/Copy"));
    RenderTexture dst(8, 8, 0);
    rendertest::FillRT(dst, {1, 1, 1, 255});
    CopyInto(copy, *src, dst, 4, 2);
    // Alpha 0 replaces the background's 255; a blending copy would have left the background here.
    EXPECT_EQ(At(dst, 4, 2), Rgba({0, 0, 9, 0}));
    // Source texel (2, 2), the last one copied; x = 7 below is the first column past it.
    EXPECT_EQ(At(dst, 6, 4), Rgba({80, 80, 9, 200}));
    EXPECT_EQ(At(dst, 7, 4), Rgba({1, 1, 1, 255}));
}

TEST(Blit, WithoutAMaterialStretchesTheSourceOverTheTarget) {
    auto src = rendertest::Pattern(2, 2, 5);
    // Point sampling gives each source texel a plain 2 x 2 block, so target columns 0 and 1 show
    // source column 0.
    src->filterMode = engine::FilterMode::Point;
    RenderTexture dst(4, 4, 0);
    Graphics::Blit(src.get(), &dst);
    EXPECT_EQ(At(dst, 0, 0), Rgba({10, 20, 5, 255}));
    EXPECT_EQ(At(dst, 1, 1), Rgba({10, 20, 5, 255}));
    EXPECT_EQ(At(dst, 3, 0), Rgba({11, 20, 5, 255}));
    EXPECT_EQ(At(dst, 2, 3), Rgba({11, 21, 5, 255}));
    EXPECT_EQ(RenderTexture::active(), &dst) << "the target becomes active";

    // Bilinear between two texels: each half of a 1 -> 2 stretch blends a quarter in;
    // clamped, the edge texels stay (repeated, they would blend with the opposite edge).
    auto grey = rendertest::MakeTexture(2, 1, [](int x, int) { return Rgba{uint8_t(x ? 200 : 100), 0, 0, 255}; });
    grey->wrapMode = engine::TextureWrapMode::Clamp;
    RenderTexture wide(4, 1, 0);
    Graphics::Blit(grey.get(), &wide);
    EXPECT_EQ(At(wide, 0, 0)[0], 100);
    // The target centre u = 0.375 lies a quarter of the way from the first source centre to the
    // second: 100 * 0.75 + 200 * 0.25 = 125.
    EXPECT_EQ(At(wide, 1, 0)[0], 125);
    EXPECT_EQ(At(wide, 2, 0)[0], 175);
    EXPECT_EQ(At(wide, 3, 0)[0], 200);
    grey->wrapMode = engine::TextureWrapMode::Repeat;
    Graphics::Blit(grey.get(), &wide);
    // At u = 0.125 the sample falls a quarter texel before the first centre, where wrapping brings
    // in the opposite 200 by a quarter.
    EXPECT_EQ(At(wide, 0, 0)[0], 125);
}

TEST(Blit, RotateClockwise90TurnsThePictureAQuarterClockwise) {
    // 3 x 2 source (bottom-left origin): the bottom-left texel ends at the top-left.
    auto src = rendertest::Pattern(3, 2, 0);
    Material rotate(Shader::Find("Hidden/RotateClockwise90"));
    // A quarter turn swaps the sides, so the 3 x 2 source needs a 2 x 3 target.
    RenderTexture dst(2, 3, 0);
    Graphics::Blit(src.get(), &dst, &rotate);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) {
            // Target (0, 2), the top left, reads source (0, 0), and target (1, 0), the bottom
            // right, reads source (2, 1), the old top right.
            const int sx = 2 - y, sy = x;  // the source texel shown at (x, y)
            EXPECT_EQ(At(dst, x, y), Rgba({uint8_t(10 + sx), uint8_t(20 + sy), 0, 255})) << x << "," << y;
        }
}

TEST(Blit, OtherPassesAreRecordedWithACopyOfTheMaterialAndStretchTheirSource) {
    Material post(Shader::Find("PostProcess"));
    post.EnableKeyword("_BLOOM");
    const int param = Shader::PropertyToID("_bloomParameter");
    post.SetVector(param, {1, 2, 3, 4});
    // Source and target differ in both width and height, so sizes recorded the wrong way round
    // would be noticed.
    auto src = rendertest::Solid(8, 4, {5, 6, 7, 255});
    RenderTexture dst(2, 1, 0);
    DrawLog::Clear();
    Graphics::Blit(src.get(), &dst, &post, 3);
    EXPECT_TRUE(DrawLog::records().empty()) << "nothing is kept unless recording";
    DrawLog::Start();
    Graphics::Blit(src.get(), &dst, &post, 3);
    // The record must hold its own copy of the material; sharing this one would lose the keyword
    // checked below.
    post.DisableKeyword("_BLOOM");  // later changes do not reach the record
    DrawLog::Stop();
    ASSERT_EQ(DrawLog::records().size(), 1u);
    const auto& r = DrawLog::records()[0];
    EXPECT_EQ(r.shader, "PostProcess");
    EXPECT_EQ(r.pass, 3);
    EXPECT_EQ(r.sourceId, src->GetInstanceID());
    EXPECT_EQ(r.targetId, dst.GetInstanceID());
    EXPECT_EQ(r.sourceWidth, 8);
    EXPECT_EQ(r.targetHeight, 1);
    ASSERT_TRUE(r.material);
    EXPECT_TRUE(r.material->IsKeywordEnabled("_BLOOM"));
    EXPECT_EQ(r.material->GetVector(param), Vector4(1, 2, 3, 4));
    // Pass 3 has no effect of its own on the pixels here: the target simply shows the source
    // stretched over it.
    EXPECT_EQ(At(dst, 1, 0), Rgba({5, 6, 7, 255}));
    EXPECT_FALSE(post.HasTexture(Shader::PropertyToID("_MainTex"))) << "the material is read, not changed";
}

TEST(Blit, ToNoTargetDrawsTheScreenAndASourceThatIsItsTargetIsReadFromACopy) {
    Screen::SetResolution(4, 2);
    Graphics::Blit(rendertest::Solid(1, 1, {9, 8, 7, 255}).get(), nullptr);
    // The far corner of the 4 x 2 screen, reached only if the single source texel is stretched
    // over all of it.
    EXPECT_EQ(At(*Screen::framebuffer(), 3, 1), Rgba({9, 8, 7, 255}));
    EXPECT_EQ(RenderTexture::active(), nullptr);

    RenderTexture rt(4, 1, 0);
    // Gives texel x the bytes 10x to 10x + 3, so each texel and channel can be recognised after
    // the shift.
    for (int x = 0; x < 4; ++x)
        for (int k = 0; k < 4; ++k) rt.pixels()[size_t(x) * 4 + k] = uint8_t(x * 10 + k);
    Material copy(Shader::Find("Hidden/Copy"));
    copy.SetVector(kST2, {1, 1, -0.25f, 0});  // shift right by one texel
    Graphics::Blit(&rt, &rt, &copy);
    EXPECT_EQ(At(rt, 0, 0), Rgba({0, 1, 2, 3})) << "outside the source: kept";
    EXPECT_EQ(At(rt, 1, 0), Rgba({0, 1, 2, 3}));
    // Source texel 2 arrives unchanged. Reading and writing the same pixels from left to right
    // would instead carry texel 0 along the whole row.
    EXPECT_EQ(At(rt, 3, 0), Rgba({20, 21, 22, 23}));
}

TEST(ReadPixels, CopiesTheActiveTargetOrTheScreenAndClipsWhatLiesOutside) {
    Screen::SetResolution(6, 4);
    Graphics::Blit(rendertest::Pattern(6, 4, 3).get(), nullptr);
    // With no active target, ReadPixels takes its pixels from the screen.
    RenderTexture::SetActive(nullptr);
    engine::Texture2D into("into", 3, 2, engine::TextureFormat::RGB24, false);
    ASSERT_TRUE(Graphics::ReadPixels(into, {2, 1, 3, 2}, 0, 0));
    // The read starts at screen texel (2, 1), where the pattern holds 10 + 2 and 20 + 1. The
    // texture has no alpha channel, so alpha reads as 1.
    EXPECT_EQ(into.GetPixel(0, 0), engine::Color(12 / 255.0f, 21 / 255.0f, 3 / 255.0f, 1));
    EXPECT_EQ(into.GetPixel(2, 1), engine::Color(14 / 255.0f, 22 / 255.0f, 3 / 255.0f, 1));

    engine::LogCapture log;
    RenderTexture rt(2, 2, 0);
    rendertest::FillRT(rt, {50, 60, 70, 80});
    RenderTexture::SetActive(&rt);
    engine::Texture2D small("small", 3, 3, engine::TextureFormat::RGBA32, false);
    // Source column -1 maps to column 0 of the texture, so the 2 x 2 target lands in columns 1 and
    // 2 and rows 0 and 1. Clipping logs one warning, but the call still succeeds.
    ASSERT_TRUE(Graphics::ReadPixels(small, {-1, 0, 4, 4}, 0, 0));
    EXPECT_EQ(log.Warnings().size(), 1u);
    EXPECT_EQ(small.GetPixel(1, 0), engine::Color(50 / 255.0f, 60 / 255.0f, 70 / 255.0f, 80 / 255.0f));
    EXPECT_EQ(small.GetPixel(0, 0), engine::Color(0, 0, 0, 0)) << "the column left of the source stays";
    EXPECT_EQ(small.GetPixel(2, 2), engine::Color(0, 0, 0, 0));
    // Makes the screen the read source again before rt goes out of scope.
    RenderTexture::SetActive(nullptr);
}

TEST(ReadPixels, ThePixelsSurviveAPngRoundTrip) {
    RenderTexture rt(5, 3, 0);
    Graphics::Blit(rendertest::Pattern(5, 3, 77).get(), &rt);
    RenderTexture::SetActive(&rt);
    engine::Texture2D shot("shot", 5, 3, engine::TextureFormat::RGBA32, false);
    ASSERT_TRUE(Graphics::ReadPixels(shot, {0, 0, 5, 3}, 0, 0));
    RenderTexture::SetActive(nullptr);
    // Starts at 1 x 1, so LoadImage has to take the size from the PNG data.
    engine::Texture2D decoded("decoded", 1, 1);
    ASSERT_TRUE(decoded.LoadImage(shot.EncodeToPNG()));
    EXPECT_EQ(decoded.pixels(), shot.pixels());
    // Checks a known corner as well, because the comparison above would also pass if both textures
    // were wrong in the same way.
    EXPECT_EQ(At(decoded.pixels(), 5, 3, 4, 2), Rgba({14, 22, 77, 255}));
}
