// The demo's default skeleton: the committed files are exactly what the skeleton builder
// makes of their description, they read as the runtime expects, and the character draws.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/engine/Engine.h"
#include "platform/render/CameraRenderState.h"
#include "platform/render/Rendering.h"
#include "platform/render/Screen.h"
#include "platform/skeleton/AtlasText.h"
#include "platform/skeleton/SkeletonComponents.h"
#include "platform/skeleton/SkeletonDataAsset.h"
#include "tools/skeleton-builder/SkeletonBuilder.h"

namespace {

std::string Read(const std::string& relative) {
    std::ifstream in(std::string(BX_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<uint8_t> Bytes(const std::string& relative) {
    const std::string s = Read(relative);
    return {s.begin(), s.end()};
}

const char* kFolder = "demo/bundles/v2/SpineAssets/DefaultSkinData/";

// The committed files as a skeleton data asset at the game's scale.
std::shared_ptr<skeleton::SkeletonDataAsset> DemoAsset() {
    auto page = std::make_shared<engine::Texture2D>("skin1", 1, 1);
    EXPECT_TRUE(page->LoadImage(Bytes(std::string(kFolder) + "skin1.png")));
    const std::string text = Read(std::string(kFolder) + "skin1.atlas.txt");
    engine::Material material(engine::Shader::Find("Spine/SkeletonFlip"), "normal");
    auto atlas = skeleton::AtlasTextAsset::CreateRuntimeInstance(
        std::make_shared<engine::TextAsset>("skin1.atlas", std::vector<uint8_t>(text.begin(), text.end())), {page},
        material, true);
    return skeleton::SkeletonDataAsset::CreateRuntimeInstance(
        std::make_shared<engine::TextAsset>("skin1.skel", Bytes(std::string(kFolder) + "skin1.skel.bytes")), {atlas},
        true, 0.01f);
}

}  // namespace

TEST(DemoSkeleton, TheCommittedFilesAreTheBuildersOutput) {
    std::string error;
    auto made = BX::Tools::BuildSkeletonSources(Read("demo/skeletons/skin1.json"), &error);
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(made->skeletonFile, Bytes(std::string(kFolder) + "skin1.skel.bytes"));
    EXPECT_EQ(made->atlasText, Read(std::string(kFolder) + "skin1.atlas.txt"));
    EXPECT_EQ(made->atlasPage, Bytes(std::string(kFolder) + made->atlasPageName));
    ASSERT_FALSE(made->images.empty());
    for (const auto& [path, png] : made->images) EXPECT_EQ(png, Bytes("demo/bundles/v2/" + path)) << path;
}

TEST(DemoSkeleton, ItReadsWithTheSkinsAndAnimationsCharactersUse) {
    auto asset = DemoAsset();
    auto data = asset->GetSkeletonData();
    ASSERT_TRUE(data);
    for (const char* skin : {"default", "f", "b", "ALL/girl_f_body", "ALL/girl_b_body"})
        EXPECT_TRUE(data->FindSkin(skin)) << skin;
    for (const char* animation : {"idle_f", "walk_f", "idle_b", "walk_b", "wave"})
        EXPECT_TRUE(data->FindAnimation(animation)) << animation;
    // Every slot's setup attachment is stored under the slot's own name and has its region.
    for (const skeleton::SlotData& slot : data->slots) {
        EXPECT_EQ(slot.attachmentName, slot.name);
        auto a = data->defaultSkin->GetAttachment(slot.index, slot.name);
        ASSERT_TRUE(a) << slot.name;
        EXPECT_TRUE(a->region()) << slot.name;
    }
    ASSERT_FALSE(data->ikConstraints.empty());
    EXPECT_FLOAT_EQ(data->bones[1].y, 0.4f);  // a character about 1.1 units tall
}

TEST(DemoSkeleton, TheCharacterDrawsStandingOnItsOrigin) {
    engine::Engine engine;
    engine::render::Screen::SetResolution(200, 200);
    engine::render::Rendering::AttachToEngine();
    auto* camera = engine::SceneObject::Create("camera")->AddComponent<engine::Camera>();
    camera->orthographicSize = 1;  // 100 pixels a unit; the world (0, 0.6) at the centre
    camera->transform().SetLocalPosition({0, 0.6f, -10});
    engine::render::CameraRenderState::Of(*camera).clearFlags = engine::render::CameraClearFlags::SolidColor;

    auto asset = DemoAsset();
    auto* hero = engine::SceneObject::Create("hero")->AddComponent<skeleton::WorldSkeleton>(asset);
    hero->animationState()->SetAnimation(0, "walk_f", true);
    engine.Step(0.1f);
    auto at = [](int x, int y) {
        auto& fb = *engine::render::Screen::framebuffer();
        const uint8_t* p = &fb.pixels()[(size_t(199 - y) * 200 + size_t(x)) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Pixel row y shows the world height (y - 100) / 100 + 0.6.
    EXPECT_EQ(at(100, 105), (std::array<int, 3>{77, 128, 230}));   // the body, 0.65 units up
    EXPECT_EQ(at(100, 138), (std::array<int, 3>{255, 217, 179}));  // the face, below the eyes
    EXPECT_EQ(at(100, 180), (std::array<int, 3>{217, 51, 51}));    // the hat
}
