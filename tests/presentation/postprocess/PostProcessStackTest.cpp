// The post-processing stack, observed through the draw log of its passes, the targets it
// takes from the pool, and the pixels that reach the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/render/CameraRenderState.h"
#include "platform/render/Graphics.h"
#include "platform/render/Rendering.h"
#include "platform/render/Screen.h"
#include "presentation/ShaderUtil.h"
#include "presentation/postprocess/PostProcessStack.h"

using BX::Render::PostProcessStack;
using engine::Camera;
using engine::SceneObject;
using engine::Shader;
using engine::Vector4;
using engine::render::CameraClearFlags;
using engine::render::CameraEvent;
using engine::render::CameraRenderState;
using engine::render::DrawLog;
using engine::render::DrawRecord;
using engine::render::RenderTexture;
using engine::render::Screen;

namespace {

using Rgba = std::array<uint8_t, 4>;

// Here y counts upwards from the last stored row: in a target 1920 high, y = 0 reads row 1919 and
// y = 1919 reads row 0. A pixel is four bytes, and x and y must lie inside the target.
Rgba At(RenderTexture& rt, int x, int y) {
    const uint8_t* p = &rt.pixels()[(size_t(rt.height() - 1 - y) * rt.width() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// gtest builds a new fixture for each test, so engine_ is there before SetUp runs and goes away
// only after TearDown. Tests add cameras, sprites and a stack, run frames, and then read the draw
// log and the pixels.
class StackWorld : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::SetResolution(1080, 1920);
        // Emptied before recording starts, so that the pass counts in a test cover its own frames
        // only.
        DrawLog::Clear();
        DrawLog::Start();
    }
    void TearDown() override { DrawLog::Stop(); }

    // The default mask sees every layer. An orthographic size is half the view height, so 960
    // spans 1920 units over 1920 pixels, and a sprite at x = -200 lands around pixel column 540 -
    // 200 = 340. The camera stands at z = -10 to have the sprites at z = 0 in front of it.
    Camera* AddCamera(const std::string& name, float depth, uint32_t mask = 0xffffffffu) {
        Camera* c = SceneObject::Create(name)->AddComponent<Camera>();
        c->depth = depth;
        c->cullingMask = mask;
        c->orthographicSize = 960;  // one pixel per unit on the 1080 x 1920 screen
        c->transform().SetLocalPosition({0, 0, -10});
        CameraRenderState::Of(*c).clearFlags = CameraClearFlags::SolidColor;
        CameraRenderState::Of(*c).backgroundColor = engine::Color::black();
        return c;
    }
    PostProcessStack* AddStack(Camera* c) { return c->sceneObject()->AddComponent<PostProcessStack>(); }

    // A solid 100 x 100 sprite on a layer, centred at x.
    void AddSprite(Rgba colour, float x, int layer) {
        std::vector<uint8_t> px(100 * 100 * 4);
        for (size_t i = 0; i < px.size(); i += 4) std::copy(colour.begin(), colour.end(), px.begin() + long(i));
        auto texture = std::make_shared<engine::Texture2D>("t", 100, 100, engine::TextureFormat::RGBA32, false);
        texture->SetPixels32(100, 100, px);
        texture->Apply(false, false);
        auto* r = SceneObject::Create("sprite")->AddComponent<engine::SpriteRenderer>();
        // The pivot is the middle of the 100 x 100 texture and a pixel is one unit, so the sprite
        // reaches 50 units to either side of x. The pixel checks below rely on that reach.
        r->sprite = std::make_shared<engine::Sprite>("s", texture, engine::Rect{0, 0, 100, 100}, engine::Vector2{50, 50}, 1.0f);
        r->transform().SetLocalPosition({x, 0, 0});
        r->sceneObject()->SetLayer(layer);
    }

    // Two cameras rendering to the screen: "First" (depth 0) sees a red sprite left of
    // the centre, "Second" (depth 1, clearing depth only) a green one right of it. The
    // stack, at half scale, sits on one of them.
    PostProcessStack* TwoCameras(bool onSecond) {
        // Bits 8 and 9 of the masks match the layers given to the two sprites below, so each
        // sprite is seen by one camera only and its colour tells which camera drew it.
        first_ = AddCamera("First", 0, 1u << 8);
        Camera* second = AddCamera("Second", 1, 1u << 9);
        // Clearing depth only keeps the colour the first camera left; a solid clear here would
        // wipe the red sprite.
        CameraRenderState::Of(*second).clearFlags = CameraClearFlags::Depth;
        PostProcessStack* stack = AddStack(onSecond ? second : first_);
        stack->scale = 0.5f;
        AddSprite({255, 0, 0, 255}, -200, 8);
        AddSprite({0, 255, 0, 255}, 200, 9);
        return stack;
    }

    // Keeps the records in drawing order and drops the sprite draws, so an index into the result
    // is the position in the pass chain.
    static std::vector<DrawRecord> Passes() {
        std::vector<DrawRecord> out;
        for (const DrawRecord& r : DrawLog::records())
            if (r.shader == "PostProcess") out.push_back(r);
        return out;
    }
    static Vector4 V(const DrawRecord& r, const char* name) { return r.material->GetVector(Shader::PropertyToID(name)); }
    // Gives 0 when the material has no such texture, so a missing binding fails the comparison
    // instead of dereferencing null.
    static int TexId(const DrawRecord& r, int id) {
        auto t = r.material->GetTexture(id);
        return t ? t->GetInstanceID() : 0;
    }
    // The layout of a _TexelSize vector: 540 x 960 gives (1/540, 1/960, 540, 960).
    static Vector4 TexelOf(int w, int h) { return {1.0f / float(w), 1.0f / float(h), float(w), float(h)}; }

    engine::Engine engine_;
    // Set by TwoCameras only; it stays null in tests that add their own camera.
    Camera* first_ = nullptr;
};

}  // namespace

// Follows one frame at half scale: 1080 x 1920 becomes a 540 x 960 source, four bloom passes and a
// last one shrink and blend it, and the composite scales the result up to the screen. The later
// checks tie the passes together by texture id, which sizes alone could not do, as two of the
// targets measure 67 x 120.
TEST_F(StackWorld, HalfScaleBloomRunsThePassChainAtTheWorkedSizes) {
    Camera* cam = AddCamera("Main", 0);
    PostProcessStack* stack = AddStack(cam);
    stack->scale = 0.5f;
    stack->fastBloom = true;
    AddSprite({255, 0, 0, 255}, 0, 0);
    engine_.Step(1.0f / 30);
    // Asserted rather than expected, since the next lines dereference the target.
    ASSERT_TRUE(stack->tempTargetTexture());
    EXPECT_EQ(stack->tempTargetTexture()->width(), 540);
    EXPECT_EQ(stack->tempTargetTexture()->height(), 960);
    EXPECT_EQ(stack->tempTargetDepth()->depth(), 24);
    EXPECT_EQ(stack->tempTargetDepth()->format(), engine::render::RenderTextureFormat::Depth);

    const auto p = Passes();
    ASSERT_EQ(p.size(), 6u);
    struct Step {
        int pass, sw, sh, tw, th;
        Vector4 texel;
        bool threshold;
    };
    const Vector4 src = TexelOf(540, 960), a = TexelOf(67, 120), c = TexelOf(67, 120);
    // Sizes round down: 540 / 8 = 67.5 gives 67, and half of 67 gives 33. The 135 x 240 target is
    // a quarter of the source.
    const Step steps[] = {
        {1, 540, 960, 270, 480, src, false},    // source -> H
        {2, 270, 480, 67, 120, src, true},      // H -> A, texel size still the source's
        {2, 67, 120, 33, 60, a, false},         // A -> B
        {3, 67, 120, 67, 120, a, false},        // A -> C, with _Bloom1 = B
        {4, 67, 120, 135, 240, c, false},       // C -> Q
        {0, 540, 960, 1080, 1920, src, false},  // the composite onto the screen
    };
    // The texel size and the threshold keyword change from step to step, so this loop relies on
    // each record holding the material values of its own draw, not those left at the end of the
    // frame.
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p[i].pass, steps[i].pass);
        EXPECT_EQ(p[i].sourceWidth, steps[i].sw);
        EXPECT_EQ(p[i].sourceHeight, steps[i].sh);
        EXPECT_EQ(p[i].targetWidth, steps[i].tw);
        EXPECT_EQ(p[i].targetHeight, steps[i].th);
        EXPECT_EQ(V(p[i], "_MainTex_TexelSize"), steps[i].texel);
        EXPECT_EQ(p[i].material->IsKeywordEnabled("_BLOOM_THRESHOLD"), steps[i].threshold);
        EXPECT_EQ(V(p[i], "_bloomParameter"), Vector4(1, 0.95f, 1, 2));
    }
    // The default near and far depths are 0.1 and 0.3, which makes the parameter (5, -0.5). As a
    // scale and an offset it takes depth 0.1 to 0 and depth 0.3 to 1. It is set even though depth
    // of field is off here.
    const float range = 0.3f - 0.1f;
    EXPECT_EQ(V(p[0], "_dofParameter"), Vector4(1 / range, -0.1f / range, 0, 0));
    EXPECT_EQ(TexId(p[3], Shader::PropertyToID("_Bloom1")), p[2].targetId);
    const DrawRecord& composite = p[5];
    EXPECT_EQ(composite.sourceId, stack->tempTargetTexture()->GetInstanceID());
    EXPECT_EQ(composite.targetId, Screen::framebuffer()->GetInstanceID());
    // The composite must read the output of the last bloom pass, not one of the smaller targets
    // before it.
    EXPECT_EQ(TexId(composite, BX::Util::ShaderUtil::ID_BloomTex()), p[4].targetId);
    EXPECT_EQ(TexId(composite, Shader::PropertyToID("_DepthTex")), stack->tempTargetDepth()->GetInstanceID());
    EXPECT_TRUE(composite.material->IsKeywordEnabled("_BLOOM"));
    EXPECT_FALSE(composite.material->IsKeywordEnabled("_DOF"));
    EXPECT_FALSE(composite.material->IsKeywordEnabled("_FXAA"));
    EXPECT_FALSE(composite.material->IsKeywordEnabled("_Grey"));

    EXPECT_EQ(RenderTexture::temporaryLiveCount(), 2) << "only the scaled targets outlive the frame";
    EXPECT_EQ(At(*stack->tempTargetTexture(), 270, 480), Rgba({255, 0, 0, 255})) << "the scene drew at half size";
    EXPECT_EQ(At(*Screen::framebuffer(), 540, 960), Rgba({255, 0, 0, 255})) << "and reached the screen";
    // At full size the sprite ends 50 pixels from the centre, so 80 pixels away the black
    // background must show. A sprite scaled up twice would reach 100 pixels and fail here.
    EXPECT_EQ(At(*Screen::framebuffer(), 540 + 80, 960), Rgba({0, 0, 0, 255}));
    EXPECT_EQ(CameraRenderState::Of(*cam).colourTarget(), nullptr) << "the camera got its target back";
}

// The scale keeps its default, so the half target is 540 x 960, taken from the full 1080 x 1920.
// FXAA and the grey screen add no pass of their own: they are keywords on the composite, which is
// why two passes are enough.
TEST_F(StackWorld, DepthOfFieldAloneMakesTheHalfTargetAndNoBloomTargets) {
    PostProcessStack* stack = AddStack(AddCamera("Main", 0));
    stack->dof = true;
    stack->fxaa = true;
    stack->greyScreen = true;
    stack->GreyValue = 0.25f;
    engine_.Step(1.0f / 30);
    const auto p = Passes();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].pass, 1);
    EXPECT_EQ(p[0].targetWidth, 540);
    EXPECT_EQ(p[0].targetHeight, 960);
    EXPECT_EQ(p[1].pass, 0);
    EXPECT_EQ(TexId(p[1], Shader::PropertyToID("_DOFTex")), p[0].targetId);
    EXPECT_TRUE(p[1].material->IsKeywordEnabled("_DOF"));
    EXPECT_TRUE(p[1].material->IsKeywordEnabled("_FXAA"));
    EXPECT_TRUE(p[1].material->IsKeywordEnabled("_Grey"));
    EXPECT_FALSE(p[1].material->IsKeywordEnabled("_BLOOM"));
    EXPECT_EQ(p[1].material->GetFloat(Shader::PropertyToID("_GreyValue")), 0.25f);
    // The two left are the stack's colour and depth targets; the half target has gone back to the
    // pool.
    EXPECT_EQ(RenderTexture::temporaryLiveCount(), 2);
}

// Asks needPostProcess directly, without rendering a frame. The table turns on one setting at a
// time; the checks after it keep fxaa on, so that only the camera or the shader can make the
// answer false.
TEST_F(StackWorld, NeedsProcessingOnlyForAnEffectOnASupportedShaderAndAnEnabledCamera) {
    Camera* cam = AddCamera("Main", 0);
    PostProcessStack* stack = AddStack(cam);
    struct Case {
        const char* rule;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set)(PostProcessStack&);
        bool needed;
    };
    const Case cases[] = {
        {"everything off", [](PostProcessStack&) {}, false},
        {"scale above 1 alone", [](PostProcessStack& s) { s.scale = 1.5f; }, false},
        {"the grab texture alone", [](PostProcessStack& s) { s.grabTexture = true; }, false},
        {"scale below 1", [](PostProcessStack& s) { s.scale = 0.9f; }, true},
        {"bloom", [](PostProcessStack& s) { s.fastBloom = true; }, true},
        {"fxaa", [](PostProcessStack& s) { s.fxaa = true; }, true},
        {"depth of field", [](PostProcessStack& s) { s.dof = true; }, true},
        {"grey screen", [](PostProcessStack& s) { s.greyScreen = true; }, true},
    };
    for (const Case& c : cases) {
        PostProcessStack fresh;  // default settings, copied onto the live component
        stack->scale = fresh.scale;
        // Everything the cases touch is reset first, otherwise an effect from the case before
        // would still be on and hide a wrong answer.
        stack->fastBloom = stack->fxaa = stack->dof = stack->greyScreen = stack->grabTexture = false;
        c.set(*stack);
        EXPECT_EQ(stack->needPostProcess(), c.needed) << c.rule;
    }
    stack->fxaa = true;
    cam->SetEnabled(false);
    EXPECT_FALSE(stack->needPostProcess()) << "a disabled camera";
    cam->SetEnabled(true);
    Shader::Find("PostProcess")->isSupported = false;
    EXPECT_FALSE(stack->needPostProcess()) << "an unsupported shader";
    // The flag belongs to the shader found by name, not to this stack, so it is put back rather
    // than left for whoever finds the shader next.
    Shader::Find("PostProcess")->isSupported = true;
}

// A scale of 1.5 is set on purpose: it is not the neutral value, yet above 1 it must not start the
// processing. Two frames make sure that nothing is taken late either.
TEST_F(StackWorld, WithEverythingOffNothingIsRedirectedAndNoTargetIsTaken) {
    Camera* cam = AddCamera("Main", 0);
    PostProcessStack* stack = AddStack(cam);
    stack->scale = 1.5f;
    engine_.RunFrames(2);
    EXPECT_TRUE(Passes().empty());
    EXPECT_EQ(stack->tempTargetTexture(), nullptr);
    EXPECT_EQ(RenderTexture::temporaryLiveCount(), 0);
    EXPECT_FALSE(stack->grabing());
}

// Walks the grab through on, off and on again with another clear mode. Turning it on adds a
// command buffer to the camera, a global keyword and a global texture, and turning it off has to
// take back all three.
TEST_F(StackWorld, TheGrabBufferFollowsTheSettingAtTheNextCameraAndRedirectsNothing) {
    Camera* cam = AddCamera("Main", 0);
    PostProcessStack* stack = AddStack(cam);
    const int grabId = Shader::PropertyToID("_BXGrabTexture");
    stack->grabTexture = true;
    EXPECT_FALSE(stack->grabing()) << "it takes effect when the next camera starts rendering";
    engine_.Step(1.0f / 30);
    EXPECT_TRUE(stack->grabing());
    EXPECT_EQ(stack->camEvt(), CameraEvent::AfterForwardOpaque) << "a solid-colour camera";
    const auto& buffers = CameraRenderState::Of(*cam).commandBuffers(CameraEvent::AfterForwardOpaque);
    // Asserted because the next line reads the first element.
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(buffers[0]->name, "BXGrabTexture");
    EXPECT_TRUE(Shader::IsKeywordEnabled("_BXGRABTEXTURE"));
    auto grabbed = Shader::GetGlobalTexture(grabId);
    ASSERT_TRUE(grabbed);
    EXPECT_EQ(grabbed->width(), 1080) << "the camera's full size";
    EXPECT_EQ(grabbed->filterMode, engine::FilterMode::Point);
    EXPECT_TRUE(Passes().empty()) << "nothing redirected";
    EXPECT_EQ(RenderTexture::temporaryLiveCount(), 0) << "the copy went back after the camera";

    // Like switching on, switching off is only seen once a camera renders, so a frame has to run
    // before the checks.
    stack->grabTexture = false;
    engine_.Step(1.0f / 30);
    EXPECT_FALSE(stack->grabing());
    EXPECT_TRUE(CameraRenderState::Of(*cam).commandBuffers(CameraEvent::AfterForwardOpaque).empty());
    EXPECT_FALSE(Shader::IsKeywordEnabled("_BXGRABTEXTURE"));
    EXPECT_EQ(Shader::GetGlobalTexture(grabId), nullptr);

    // The clear mode changes while no grab is active, so the next start has to choose the event
    // afresh.
    CameraRenderState::Of(*cam).clearFlags = CameraClearFlags::Skybox;
    stack->grabTexture = true;
    engine_.Step(1.0f / 30);
    EXPECT_EQ(stack->camEvt(), CameraEvent::AfterSkybox) << "a skybox camera grabs after the skybox";
    // No frame runs after this: disabling the component must itself remove the buffer from the
    // camera.
    stack->SetEnabled(false);
    EXPECT_TRUE(CameraRenderState::Of(*cam).commandBuffers(CameraEvent::AfterSkybox).empty());
}

// The camera with depth 0 draws first, although the stack sits on the one with depth 1. The
// redirection must therefore begin before the first camera and the composite must wait for the
// second. With scale as the only setting in use, the composite is the single pass.
TEST_F(StackWorld, OnTheSecondCameraBothCamerasDrawIntoTheScaledTargetsAndOneCompositeFollows) {
    PostProcessStack* stack = TwoCameras(true);
    std::vector<std::string> order;
    engine::render::Rendering::afterCamera().Add([&](Camera& c) { order.push_back(c.name()); });
    engine_.Step(1.0f / 30);
    const auto p = Passes();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(order, (std::vector<std::string>{"First", "Second"}));
    RenderTexture& scaled = *stack->tempTargetTexture();
    // 200 units from the centre become 100 pixels at half scale, counted from the middle column
    // 270.
    EXPECT_EQ(At(scaled, 270 - 100, 480), Rgba({255, 0, 0, 255})) << "the first camera drew into the scaled target";
    EXPECT_EQ(At(scaled, 270 + 100, 480), Rgba({0, 255, 0, 255}));
    EXPECT_EQ(At(*Screen::framebuffer(), 540 - 200, 960), Rgba({255, 0, 0, 255}));
    EXPECT_EQ(At(*Screen::framebuffer(), 540 + 200, 960), Rgba({0, 255, 0, 255}));
    EXPECT_EQ(CameraRenderState::Of(*first_).colourTarget(), nullptr);
}

// Here the composite runs between the two cameras. The second one clears depth only, so it adds
// its green sprite to the processed picture and the scaled target stays black where that sprite
// would be.
TEST_F(StackWorld, OnTheFirstCameraTheSecondDrawsStraightOntoTheProcessedScreen) {
    PostProcessStack* stack = TwoCameras(false);
    engine_.Step(1.0f / 30);
    ASSERT_EQ(Passes().size(), 1u);
    EXPECT_EQ(At(*stack->tempTargetTexture(), 270 + 100, 480), Rgba({0, 0, 0, 255})) << "the second is not redirected";
    EXPECT_EQ(At(*Screen::framebuffer(), 540 - 200, 960), Rgba({255, 0, 0, 255}));
    // The green sprite covers columns 690 to 789 on the full screen, and this reads the last of
    // them.
    EXPECT_EQ(At(*Screen::framebuffer(), 540 + 200 + 49, 960), Rgba({0, 255, 0, 255})) << "at full resolution";
    // Frames count from 0, so the first step leaves 0 here.
    EXPECT_EQ(stack->lastRenderFrame(), 0);
}

// Calling RenderFrame directly does not move the frame number on, so the second call finds frame 0
// already processed. Of the two engine frames the first is skipped for the same reason and the
// second, frame 1, adds a pass: two in total.
TEST_F(StackWorld, ProcessesAtMostOnceAFrame) {
    PostProcessStack* stack = AddStack(AddCamera("Main", 0));
    stack->fxaa = true;
    engine::render::Rendering::RenderFrame();
    engine::render::Rendering::RenderFrame();  // the same frame number
    EXPECT_EQ(Passes().size(), 1u);
    engine_.RunFrames(2);  // the first of them is still frame 0
    EXPECT_EQ(Passes().size(), 2u);
    EXPECT_EQ(stack->lastRenderFrame(), 1);
}

// The scaled targets are held from frame to frame, while the bloom and depth-of-field ones are
// returned within the frame, so the live count stays at 2 however many frames run.
TEST_F(StackWorld, EveryTemporaryGoesBackAndTheTargetsAreRemadeOnlyForANewScreenSize) {
    PostProcessStack* stack = AddStack(AddCamera("Main", 0));
    stack->scale = 0.5f;
    stack->fastBloom = true;
    stack->dof = true;
    engine_.RunFrames(3);
    EXPECT_EQ(RenderTexture::temporaryLiveCount(), 2);
    // Kept only to compare addresses and never dereferenced, as the target is replaced further
    // down.
    const RenderTexture* target = stack->tempTargetTexture().get();
    engine_.RunFrames(2);
    EXPECT_EQ(stack->tempTargetTexture().get(), target);
    // Half of 720 x 1280 is 360 x 640. The count must still be 2 afterwards: 4 would mean the old
    // pair was not returned.
    Screen::SetResolution(720, 1280);
    engine_.Step(1.0f / 30);
    EXPECT_EQ(stack->tempTargetTexture()->width(), 360);
    EXPECT_EQ(stack->tempTargetTexture()->height(), 640);
    EXPECT_EQ(RenderTexture::temporaryLiveCount(), 2) << "the old targets went back";
    // Disabling hands both targets back at once, without another frame.
    stack->SetEnabled(false);
    EXPECT_EQ(RenderTexture::temporaryLiveCount(), 0);
    EXPECT_EQ(stack->tempTargetTexture(), nullptr);
}

// ---- mends ----

TEST_F(StackWorld, AFarDepthAtOrBeforeTheNearOneGivesAStepNotADivisionByZero) {
    PostProcessStack* stack = AddStack(AddCamera("Main", 0));
    stack->dof = true;
    // With equal depths, 1 / (far - near) would be a division by zero. The scale must come out
    // finite and above 0, so that the blur still rises with depth.
    stack->dofNear = stack->dofFar = 0.3f;
    engine::LogCapture log;
    // Two frames are needed to tell an error logged once from one logged in every frame.
    engine_.RunFrames(2);
    const Vector4 v = V(Passes().front(), "_dofParameter");
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    EXPECT_GT(v.x, 0);
    EXPECT_EQ(log.Errors().size(), 1u) << "logged once, not every frame";
}

// Half of 6 x 6 is a 3 x 3 source, small enough for the divisions of the bloom chain to reach 0.
// The chain must keep its six passes and raise such sizes to 1 rather than skip a step.
TEST_F(StackWorld, ATinyScreenStillGetsTargetsOfAtLeastOnePixel) {
    Screen::SetResolution(6, 6);
    PostProcessStack* stack = AddStack(AddCamera("Main", 0));
    stack->scale = 0.5f;
    stack->fastBloom = true;
    engine_.Step(1.0f / 30);
    const auto p = Passes();
    ASSERT_EQ(p.size(), 6u);
    for (const DrawRecord& r : p) {
        EXPECT_GE(r.targetWidth, 1);
        EXPECT_GE(r.targetHeight, 1);
    }
    EXPECT_EQ(p[0].targetWidth, 1) << "3 / 2 rounds down to 1";
    EXPECT_EQ(p[4].targetWidth, 1) << "3 / 4 would be 0";
}
