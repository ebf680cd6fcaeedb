// Cameras: what they draw (sprite renderers, UI images, raw images as textured quads),
// where, in which order, into which target; their callbacks and command buffers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/render/CameraRenderState.h"
#include "platform/render/Graphics.h"
#include "platform/render/Rendering.h"
#include "platform/render/Screen.h"
#include "platform/render/SortingLayers.h"
#include "tests/platform/render/RenderTestSupport.h"

using engine::Camera;
using engine::Color;
using engine::SceneObject;
using engine::SpriteRenderer;
using engine::render::CameraClearFlags;
using engine::render::CameraEvent;
using engine::render::CameraRenderState;
using engine::render::CommandBuffer;
using engine::render::RenderTargetIdentifier;
using engine::render::RenderTexture;
using engine::render::Rendering;
using engine::render::Screen;
using engine::render::SortingLayers;
using rendertest::At;
using rendertest::Rgba;

namespace {

constexpr Rgba kRed{255, 0, 0, 255};
// What a cleared target shows in these tests: black with full alpha.
constexpr Rgba kBlack{0, 0, 0, 255};

// A 40 x 20 screen seen by a camera of orthographic size 10 at the origin: one world unit
// is one pixel and the world origin is the pixel corner (20, 10).
class CameraFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetResolution(40, 20);
        // The list runs from the back to the front, and the sorting test relies on this order.
        SortingLayers::SetNames({"Back", "Default", "Front"});
        camera_ = AddCamera("Main", 0);
    }

    Camera* AddCamera(const std::string& name, float depth) { return rendertest::PixelCamera(name, depth); }

    // A sprite of w x h pixels at one pixel per unit, pivot at its centre.
    SpriteRenderer* AddSprite(const std::string& name, int w, int h, Rgba colour, engine::Vector3 at) {
        auto texture = rendertest::Solid(w, h, colour, name);
        // The rectangle and pivot are in texture pixels and the last argument is pixels per unit.
        // At 1 a 4 x 2 texture covers 4 x 2 world units, which is 4 x 2 screen pixels under the
        // fixture's camera.
        auto sprite = std::make_shared<engine::Sprite>(name, texture, engine::Rect{0, 0, float(w), float(h)},
                                                       engine::Vector2{w / 2.0f, h / 2.0f}, 1.0f);
        SpriteRenderer* r = SceneObject::Create(name)->AddComponent<SpriteRenderer>();
        r->sprite = sprite;
        r->transform().SetLocalPosition(at);
        return r;
    }

    // Coordinates count from the bottom left corner, like the world's y axis.
    Rgba ScreenAt(int x, int y) { return At(*Screen::framebuffer(), x, y); }

    engine::Engine engine_;
    // Set afresh in SetUp for each test; the fixture does not delete it.
    Camera* camera_ = nullptr;
};

}  // namespace

TEST_F(CameraFixture, DrawsASpriteAtItsWorldRectangle) {
    AddSprite("red", 4, 2, kRed, {3, -2, 0});
    Rendering::Render(*camera_);
    // Centre (23, 8): pixels x 21..24, y 7..8.
    for (int y = 5; y < 11; ++y)
        for (int x = 18; x < 28; ++x) {
            // The loop reaches past the sprite on all four sides, so a rectangle that is too large
            // fails as well as one that is shifted.
            const bool inside = x >= 21 && x <= 24 && y >= 7 && y <= 8;
            ASSERT_EQ(ScreenAt(x, y), inside ? kRed : kBlack) << x << "," << y;
        }
}

TEST_F(CameraFixture, FollowsTheCameraPositionAndOrthographicSize) {
    AddSprite("red", 2, 2, kRed, {0, 0, 0});
    camera_->transform().SetLocalPosition({5, 0, -10});
    camera_->orthographicSize = 5;  // two pixels per unit: the sprite is 4 x 4 at x = 20 - 10
    Rendering::Render(*camera_);
    // The sprite's centre is 5 units left of the camera, so 10 pixels left of the middle column
    // 20. Four pixels around (10, 10) are columns and rows 8 to 11; 7 and 12 are just outside.
    EXPECT_EQ(ScreenAt(8, 8), kRed);
    EXPECT_EQ(ScreenAt(11, 11), kRed);
    EXPECT_EQ(ScreenAt(12, 11), kBlack);
    EXPECT_EQ(ScreenAt(7, 8), kBlack);
}

TEST_F(CameraFixture, BlendsByAlphaAndTintsByTheRendererColour) {
    AddSprite("red", 4, 4, kRed, {0, 0, 0});
    // Red covers columns 18 to 21 and blue 20 to 23, so column 18 shows red alone, 20 both and 23
    // blue alone.
    SpriteRenderer* blue = AddSprite("blue", 4, 4, {0, 0, 255, 128}, {2, 0, 0});
    Rendering::Render(*camera_);
    EXPECT_EQ(ScreenAt(18, 10), kRed);
    // Blue's weight is 128 / 255, which gives 128 in blue and leaves 255 - 128 = 127 of the red.
    EXPECT_EQ(ScreenAt(20, 10), Rgba({127, 0, 128, 255})) << "half blue over red";
    EXPECT_EQ(ScreenAt(23, 10), Rgba({0, 0, 128, 255})) << "half blue over black";
    // The tint multiplies the texture's alpha, 128 * 0.5 = 64, and that is the blue left over
    // black.
    blue->color = Color(1, 1, 1, 0.5f);
    Rendering::Render(*camera_);
    EXPECT_EQ(ScreenAt(23, 10), Rgba({0, 0, 64, 255})) << "the tint's alpha halves it again";
}

TEST_F(CameraFixture, SortsBySortingLayerThenOrderThenSceneOrder) {
    struct Case {
        const char* rule;
        const char* firstLayer;
        int firstOrder;
        const char* secondLayer;
        int secondOrder;
        // True when the first sprite should be the visible one, that is, the one drawn last.
        bool firstOnTop;
    };
    const Case cases[] = {
        {"equal keys keep scene order: the later one draws over", "Default", 0, "Default", 0, false},
        {"a higher order draws over", "Default", 1, "Default", 0, true},
        {"a later layer beats any order", "Front", -5, "Default", 10, true},
        {"an earlier layer loses to any order", "Back", 50, "Default", -50, false},
        {"an unknown layer draws as Default", "Nope", 1, "Default", 0, true},
    };
    // Both sprites are opaque and cover the same place, so one pixel tells which was drawn last.
    // Creation order matters for the case with equal keys.
    SpriteRenderer* first = AddSprite("first", 4, 4, kRed, {0, 0, 0});
    SpriteRenderer* second = AddSprite("second", 4, 4, {0, 255, 0, 255}, {0, 0, 0});
    for (const Case& c : cases) {
        // The sprites are reused from case to case, so all four sort keys are set each time.
        first->sortingLayerName = c.firstLayer;
        first->sortingOrder = c.firstOrder;
        second->sortingLayerName = c.secondLayer;
        second->sortingOrder = c.secondOrder;
        Rendering::Render(*camera_);
        EXPECT_EQ(ScreenAt(20, 10), c.firstOnTop ? kRed : Rgba({0, 255, 0, 255})) << c.rule;
    }
}

TEST_F(CameraFixture, DrawsOnlyItsCullingLayersAndOnlyWhatIsVisible) {
    // The three sprites stand 10 units apart, at pixel columns 10, 20 and 30, and each is kept out
    // in its own way: by layer, by a disabled component and by an inactive object.
    SpriteRenderer* hidden = AddSprite("hidden", 2, 2, kRed, {-10, 0, 0});
    hidden->sceneObject()->SetLayer(8);
    SpriteRenderer* off = AddSprite("off", 2, 2, kRed, {0, 0, 0});
    off->SetEnabled(false);
    SpriteRenderer* inactive = AddSprite("inactive", 2, 2, kRed, {10, 0, 0});
    inactive->sceneObject()->SetActive(false);
    // Every layer except 8, one bit for each layer.
    camera_->cullingMask = ~(1u << 8);
    Rendering::Render(*camera_);
    EXPECT_EQ(ScreenAt(10, 10), kBlack);
    EXPECT_EQ(ScreenAt(20, 10), kBlack);
    EXPECT_EQ(ScreenAt(30, 10), kBlack);
    // Now layer 8 alone. The sprite appears, which shows that the mask was the one thing hiding
    // it.
    camera_->cullingMask = 1u << 8;
    Rendering::Render(*camera_);
    EXPECT_EQ(ScreenAt(10, 10), kRed);
}

TEST_F(CameraFixture, FlipsMirrorAboutTheOriginAndRotatedSpritesCoverTheirTurnedRectangle) {
    // Left half red, right half green; flipped, green is on the left.
    auto texture = rendertest::MakeTexture(4, 2, [](int x, int) { return x < 2 ? kRed : Rgba{0, 255, 0, 255}; });
    // The pivot (0, 0) is the bottom left corner, so flips and turns move the whole rectangle
    // instead of leaving it centred.
    auto sprite = std::make_shared<engine::Sprite>("s", texture, engine::Rect{0, 0, 4, 2}, engine::Vector2{0, 0}, 1.0f);
    SpriteRenderer* r = SceneObject::Create("s")->AddComponent<SpriteRenderer>();
    r->sprite = sprite;
    r->flipX = true;
    Rendering::Render(*camera_);
    // Pivot at the left edge: flipped, the sprite covers x -4..0, green first.
    EXPECT_EQ(ScreenAt(16, 10), Rgba({0, 255, 0, 255}));
    EXPECT_EQ(ScreenAt(19, 10), kRed);
    EXPECT_EQ(ScreenAt(20, 10), kBlack);

    r->flipX = false;
    r->transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, 90));
    Rendering::Render(*camera_);
    // Turned a quarter counter-clockwise about the pivot: x -2..0, y 0..4, red at the bottom.
    EXPECT_EQ(ScreenAt(18, 10), kRed);
    EXPECT_EQ(ScreenAt(19, 11), kRed);
    EXPECT_EQ(ScreenAt(19, 13), Rgba({0, 255, 0, 255}));
    EXPECT_EQ(ScreenAt(20, 10), kBlack);
    EXPECT_EQ(ScreenAt(17, 10), kBlack);
    EXPECT_EQ(ScreenAt(18, 14), kBlack);
}

TEST_F(CameraFixture, DrawsUIImagesAtTheirRectTransformRectangle) {
    SceneObject* ui = SceneObject::Create("image");
    auto* rect = ui->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta({4, 2});
    // With the pivot at the bottom left corner, the position (-10, -5) is that corner itself: the
    // image covers columns 10 to 13 and rows 5 and 6.
    rect->SetPivot({0, 0});
    ui->transform().SetLocalPosition({-10, -5, 0});
    auto* image = ui->AddComponent<engine::Image>();
    image->color = Color(0, 0, 1, 1);  // no sprite: the white texture, tinted
    SceneObject* rawObject = SceneObject::Create("raw");
    auto* rawRect = rawObject->AddComponent<engine::RectTransform>();
    rawRect->SetSizeDelta({2, 2});
    // The pivot is left at its default, the centre. Pixel corner (25, 15) is therefore the middle,
    // and the quad covers columns 24 and 25 and rows 14 and 15.
    rawObject->transform().SetLocalPosition({5, 5, 0});
    auto* raw = rawObject->AddComponent<engine::RawImage>();
    raw->texture = rendertest::MakeTexture(2, 1, [](int x, int) { return x ? Rgba{0, 255, 0, 255} : kRed; });
    // Point sampling keeps the red texel from bleeding into the green half that is shown.
    raw->texture->filterMode = engine::FilterMode::Point;
    raw->uvRect = {0.5f, 0, 0.5f, 1};  // the right half only
    Rendering::Render(*camera_);
    EXPECT_EQ(ScreenAt(10, 5), Rgba({0, 0, 255, 255}));
    EXPECT_EQ(ScreenAt(13, 6), Rgba({0, 0, 255, 255}));
    EXPECT_EQ(ScreenAt(14, 6), kBlack);
    EXPECT_EQ(ScreenAt(24, 14), Rgba({0, 255, 0, 255}));
    EXPECT_EQ(ScreenAt(25, 15), Rgba({0, 255, 0, 255}));
    EXPECT_EQ(ScreenAt(26, 15), kBlack);
}

TEST_F(CameraFixture, DrawsIntoItsTargetTextureOrItsTargetBuffersAndLeavesTheScreen) {
    AddSprite("red", 10, 10, kRed, {0, 0, 0});
    // A colour that neither the clear nor the sprite produces, so any drawing on the screen would
    // be noticed.
    rendertest::FillRT(*Screen::framebuffer(), {1, 2, 3, 4});
    auto target = std::make_shared<RenderTexture>(20, 10, 24);
    auto& state = CameraRenderState::Of(*camera_);
    state.SetTargetTexture(target);
    // The camera's size now comes from its target texture, not from the 40-pixel screen.
    EXPECT_EQ(state.pixelWidth(), 20);
    Rendering::Render(*camera_);
    // Half of 10 pixels spans 10 units: the sprite is 5 pixels wide around (10, 5), so the
    // texel centres from 7.5 to 11.5 and from 2.5 to 6.5 are inside.
    EXPECT_EQ(At(*target, 7, 2), kRed);
    EXPECT_EQ(At(*target, 11, 6), kRed);
    EXPECT_EQ(At(*target, 12, 6), kBlack);
    EXPECT_EQ(At(*target, 7, 1), kBlack);
    EXPECT_EQ(ScreenAt(20, 10), Rgba({1, 2, 3, 4}));

    auto colour = std::make_shared<RenderTexture>(8, 8, 0);
    state.SetTargetBuffers(colour, std::make_shared<RenderTexture>(8, 8, 24));
    EXPECT_EQ(state.targetTexture(), target) << "buffers do not change the target texture";
    Rendering::Render(*camera_);
    // Eight pixels span 20 units, so the 10-unit sprite is 4 pixels wide around (4, 4): columns
    // and rows 2 to 5. The size thus comes from the buffers even though the target texture is
    // still set.
    EXPECT_EQ(At(*colour, 2, 2), kRed);
    EXPECT_EQ(At(*colour, 5, 5), kRed);
    EXPECT_EQ(At(*colour, 6, 5), kBlack);
    state.SetTargetTexture(nullptr);
    EXPECT_EQ(state.colourTarget(), nullptr) << "a new target texture drops the buffers";
}

TEST_F(CameraFixture, ClearsOnlyForSkyboxAndSolidColour) {
    const std::pair<CameraClearFlags, bool> cases[] = {{CameraClearFlags::Skybox, true},
                                                       {CameraClearFlags::SolidColor, true},
                                                       {CameraClearFlags::Depth, false},
                                                       {CameraClearFlags::Nothing, false}};
    for (auto [flags, clears] : cases) {
        // Filled again for each case, since a case that clears would leave black behind for the
        // next.
        rendertest::FillRT(*Screen::framebuffer(), {1, 2, 3, 4});
        CameraRenderState::Of(*camera_).clearFlags = flags;
        Rendering::Render(*camera_);
        EXPECT_EQ(ScreenAt(0, 0), clears ? kBlack : Rgba({1, 2, 3, 4})) << int(flags);
    }
}

TEST_F(CameraFixture, RendersCamerasByDepthThenCreationWithCallbacksAroundEach) {
    Camera* late = AddCamera("Late", 5);
    // Created after Late but with a lower depth, so creation order alone would give the wrong
    // sequence.
    Camera* early = AddCamera("Early", -1);
    Camera* tie = AddCamera("Tie", 0);  // same depth as Main, made later
    Camera* off = AddCamera("Off", 1);
    off->SetEnabled(false);
    std::vector<std::string> seen;
    // Add returns the id that Remove needs. The callbacks capture seen by reference, so they must
    // be taken out before this test returns.
    const int before = Rendering::beforeCamera().Add([&](Camera& c) { seen.push_back("before " + c.name()); });
    const int after = Rendering::afterCamera().Add([&](Camera& c) { seen.push_back("after " + c.name()); });
    // Depths -1, 0, 0 and 5. Main comes before Tie because it was made first in SetUp, and the
    // disabled camera is missing.
    const std::vector<Camera*> expected{early, camera_, tie, late};
    EXPECT_EQ(Rendering::RenderOrder(), expected);
    Rendering::RenderFrame();
    EXPECT_EQ(seen, (std::vector<std::string>{"before Early", "after Early", "before Main", "after Main", "before Tie",
                                              "after Tie", "before Late", "after Late"}));
    Rendering::beforeCamera().Remove(before);
    Rendering::afterCamera().Remove(after);
    seen.clear();
    // Renders once more to show that both removals took effect.
    Rendering::RenderFrame();
    EXPECT_TRUE(seen.empty());
}

TEST_F(CameraFixture, ACallbackRemovedWhileTheListRunsIsNotCalledAgain) {
    int calls = 0;
    // Declared before the first callback, which captures it by reference; its value is known only
    // after the second Add.
    int second = 0;
    const int first = Rendering::beforeCamera().Add([&](Camera&) { Rendering::beforeCamera().Remove(second); });
    second = Rendering::beforeCamera().Add([&](Camera&) { ++calls; });
    Rendering::Render(*camera_);
    // The first callback removes the second before its turn, so a run over a copy of the list that
    // ignored removals would give 1.
    EXPECT_EQ(calls, 0);
    // One entry is left, the callback that did the removing.
    EXPECT_EQ(Rendering::beforeCamera().size(), 1u);
    Rendering::beforeCamera().Remove(first);  // the lists outlive the test
}

TEST_F(CameraFixture, CommandBuffersRunAfterTheClearInEventOrderBeforeTheSprites) {
    // Covers the whole 40 x 20 screen, so any grab made after the sprites would be red.
    AddSprite("red", 40, 20, kRed, {0, 0, 0});
    const int grab = engine::Shader::PropertyToID("_Grab");
    auto paint = std::make_shared<CommandBuffer>("paint");
    paint->Blit(RenderTargetIdentifier(rendertest::Solid(1, 1, {0, 0, 200, 255})), RenderTargetIdentifier::CurrentActive());
    auto copy = std::make_shared<CommandBuffer>("copy");
    // Negative sizes divide the camera's: -2 gives 40 / 2 = 20 and -1 gives 20 / 1 = 20.
    copy->GetTemporaryRT(grab, -2, -1);
    copy->Blit(RenderTargetIdentifier::CurrentActive(), RenderTargetIdentifier::Temporary(grab));
    // The global reference is how the test reaches the texture after rendering, when the temporary
    // has already been handed back.
    copy->SetGlobalTexture(grab, RenderTargetIdentifier::Temporary(grab));
    auto& state = CameraRenderState::Of(*camera_);
    // The copy is added first but must run second, since AfterForwardOpaque comes before
    // AfterSkybox in the frame. The grab holds the painted blue only if events, not the order of
    // adding, decide.
    state.AddCommandBuffer(CameraEvent::AfterSkybox, copy);
    state.AddCommandBuffer(CameraEvent::AfterForwardOpaque, paint);
    Rendering::Render(*camera_);
    auto grabbed = std::dynamic_pointer_cast<RenderTexture>(engine::Shader::GetGlobalTexture(grab));
    ASSERT_TRUE(grabbed);
    EXPECT_EQ(grabbed->width(), 20) << "-2: half the camera's width";
    EXPECT_EQ(grabbed->height(), 20);
    EXPECT_EQ(At(*grabbed, 5, 5), Rgba({0, 0, 200, 255})) << "the painted clear, without the sprite";
    EXPECT_EQ(ScreenAt(5, 5), kRed);
    // The buffer has no release command of its own, so the camera's render has to return the
    // temporary.
    EXPECT_EQ(RenderTexture::temporaryLiveCount(), 0) << "the buffer's temporary went back after the camera";
    state.RemoveCommandBuffer(CameraEvent::AfterSkybox, copy);
    EXPECT_TRUE(state.commandBuffers(CameraEvent::AfterSkybox).empty());
}

TEST_F(CameraFixture, TheFramePassRendersEachFrameOnceAttached) {
    AddSprite("red", 2, 2, kRed, {0, 0, 0});
    int frames = 0;
    // Counts camera renders. The fixture has a single camera, so this equals the number of frames
    // that drew it.
    const int counter = Rendering::afterCamera().Add([&](Camera&) { ++frames; });
    engine_.RunFrames(2);
    // Running frames does not render by itself; the pass has to be attached first.
    EXPECT_EQ(frames, 0);
    Rendering::AttachToEngine();
    Rendering::AttachToEngine();  // once per run
    engine_.RunFrames(3);
    // A second registered pass would have made this 6.
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(ScreenAt(20, 10), kRed);
    camera_->SetEnabled(false);
    engine_.RunFrames(1);
    EXPECT_EQ(frames, 3) << "a disabled camera is left out of the frame";
    // Render does not look at the enabled flag; leaving out disabled cameras is the work of the
    // frame pass.
    Rendering::Render(*camera_);
    EXPECT_EQ(frames, 4) << "but renders when asked";
    Rendering::afterCamera().Remove(counter);  // the lists outlive the test
}
