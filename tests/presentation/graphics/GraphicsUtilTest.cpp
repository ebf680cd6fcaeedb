// GraphicsUtil: player colours, sprites from Base64 images, and screen captures on the
// software framebuffer.
#include <gtest/gtest.h>

#include "content/scripthttp/Base64.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mesh.h"
#include "platform/render/Screen.h"
#include "presentation/ShaderUtil.h"
#include "presentation/graphics/GraphicsUtil.h"

using BX::GraphicsUtil;
using engine::SceneObject;

namespace {

// Paints screen pixel (x, y) (bottom-left origin).
void Paint(int x, int y, std::array<uint8_t, 4> c) {
    // The framebuffer stores its top row first with four bytes per pixel, so y is flipped: on a
    // screen 1920 high, y = 0 is row 1919. There is no bounds check, so x and y must lie on the
    // screen, and the resolution must be set before painting.
    auto& fb = *engine::render::Screen::framebuffer();
    std::copy(c.begin(), c.end(),
              fb.pixels().begin() + long((size_t(fb.height() - 1 - y) * size_t(fb.width()) + size_t(x)) * 4));
}

// Gives null both for text that is not Base64 and for bytes that are not an image. The 1 x 1 size
// is a placeholder that loading replaces.
std::shared_ptr<engine::Texture2D> Decode(const std::string& base64) {
    auto png = BX::Util::Base64::Decode(base64);
    if (!png) return nullptr;
    auto t = std::make_shared<engine::Texture2D>("decoded", 1, 1);
    return t->LoadImage(*png) ? t : nullptr;
}

}  // namespace

TEST(GraphicsUtil, SetPlayerColorColoursTheMeshRenderersOwnMaterial) {
    engine::Engine engine;
    auto* player = SceneObject::Create("player");
    auto shared = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Player"), "shared");
    auto* renderer = player->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(shared);
    GraphicsUtil::SetPlayerColor(player, {1, 0.5f, 0.25f, 0.75f});
    // The renderer must end up with a material of its own; colouring the shared one would recolour
    // everything else that uses it.
    EXPECT_NE(renderer->sharedMaterial(), shared);
    EXPECT_EQ(renderer->sharedMaterial()->GetColor(BX::Util::ShaderUtil::ID_Color()),
              (engine::Color{1, 0.5f, 0.25f, 0.75f}));
    EXPECT_FALSE(shared->HasVector(BX::Util::ShaderUtil::ID_Color()));

    engine::LogCapture log;
    GraphicsUtil::SetPlayerColor(nullptr, {});
    GraphicsUtil::SetPlayerColor(SceneObject::Create("bare"), {});
    // One error for the null player and one for the object without a renderer; neither call may
    // crash.
    EXPECT_EQ(log.Errors().size(), 2u);
}

TEST(GraphicsUtil, CreateSpriteByStringMakesASpriteOfTheWholeImage) {
    engine::Engine engine;
    engine::Texture2D source("source", 30, 20, engine::TextureFormat::RGBA32, false);
    source.SetPixel(0, 0, {1, 0, 0, 1});
    const std::string text = BX::Util::Base64::Encode(source.EncodeToPNG());

    // Starts with text in it to show that success clears the message and does not merely leave it
    // alone.
    std::string error = "untouched";
    auto sprite = GraphicsUtil::CreateSpriteByString(text, &error);
    ASSERT_TRUE(sprite);
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(sprite->texture()->width(), 30);
    EXPECT_EQ(sprite->texture()->height(), 20);
    EXPECT_EQ(sprite->rect().width, 30);
    EXPECT_EQ(sprite->pivot(), engine::Vector2(0, 0));
    EXPECT_EQ(sprite->pixelsPerUnit(), 100);
    EXPECT_EQ(sprite->texture()->GetPixel(0, 0), (engine::Color{1, 0, 0, 1}));

    // Not Base64: an error to the caller. Base64 of no image: none, no error.
    EXPECT_EQ(GraphicsUtil::CreateSpriteByString("not base64!", &error), nullptr);
    EXPECT_EQ(error, "[GraphicsUtil::CreateSpriteByString] the text is not Base64");
    engine::LogCapture log;
    // Three bytes encode to valid Base64 but hold no image. The message from the call before must
    // be gone afterwards.
    EXPECT_EQ(GraphicsUtil::CreateSpriteByString(BX::Util::Base64::Encode(std::vector<uint8_t>{1, 2, 3}), &error),
              nullptr);
    EXPECT_TRUE(error.empty());
}

TEST(GraphicsUtil, DoScreenCaptureReadsTheRectangleAtTheEndOfTheFrame) {
    engine::Engine engine;
    engine::render::Screen::SetResolution(1080, 1920);
    // Red and green record each pixel's own place, so a captured colour tells where it was read.
    // Centred on (210, 110), a 40 x 20 capture starts at (190, 100): its first pixel is (10, 10)
    // and its last, from (229, 119), is (49, 29).
    for (int y = 90; y < 130; ++y)
        for (int x = 180; x < 240; ++x) Paint(x, y, {uint8_t(x - 180), uint8_t(y - 90), 200, 255});
    std::string base64;
    GraphicsUtil::DoScreenCapture({210, 110}, {40, 20}, [&](const std::string& b) { base64 = b; });
    // Nothing is delivered during the call; the callback runs once the frame is stepped.
    EXPECT_TRUE(base64.empty());
    // Painted again before the frame ends: the capture sees the end of the frame.
    Paint(191, 101, {255, 255, 255, 255});
    engine.Step(0.02f);
    auto picture = Decode(base64);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 40);
    EXPECT_EQ(picture->height(), 20);
    EXPECT_EQ(picture->GetPixel(0, 0), (engine::Color{10 / 255.0f, 10 / 255.0f, 200 / 255.0f, 1}));
    EXPECT_EQ(picture->GetPixel(39, 19), (engine::Color{49 / 255.0f, 29 / 255.0f, 200 / 255.0f, 1}));
    // Screen pixel (191, 101) is picture pixel (1, 1), and it shows the later paint.
    EXPECT_EQ(picture->GetPixel(1, 1), engine::Color::white());
}

TEST(GraphicsUtil, CaptureRectanglesAreScaledToTheScreenAndClampedToIt) {
    engine::Engine engine;
    engine::render::Screen::SetResolution(540, 960);  // half the reference screen
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) Paint(x, y, {uint8_t(x), uint8_t(y), 1, 255});
    std::string base64;
    // 40 x 20 reference pixels are 20 x 10 here; the corner hangs off the bottom left.
    GraphicsUtil::DoScreenCapture({15, 2}, {40, 20}, [&](const std::string& b) { base64 = b; });
    engine.Step(0.02f);
    auto picture = Decode(base64);
    ASSERT_TRUE(picture);
    // The corner is the position less half the unscaled size, 15 - 20 = -5 and 2 - 10 = -8. The
    // scaled 20 x 10 then reaches to 15 and 2, and clamping leaves 15 x 2 pixels.
    EXPECT_EQ(picture->width(), 15);  // x from -5 to 15, clamped at 0
    EXPECT_EQ(picture->height(), 2);  // y from -8 to 2
    // Clamping moved the corner to (0, 0), so picture and screen coordinates agree here: pixel
    // (14, 1) carries red 14 and green 1.
    EXPECT_EQ(picture->GetPixel(14, 1), (engine::Color{14 / 255.0f, 1 / 255.0f, 1 / 255.0f, 1}));

    engine::LogCapture log;
    bool called = false;
    // Nothing of this rectangle is on the screen, so there is no picture to hand over: the
    // callback stays uncalled and the log is the only sign.
    GraphicsUtil::DoScreenCapture({5000, 5000}, {40, 20}, [&](const std::string&) { called = true; });
    engine.Step(0.02f);
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains("[GraphicsUtil] the capture rectangle lies outside the screen"));
}
