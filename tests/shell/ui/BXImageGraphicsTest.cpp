// The framework's image graphics: meshes of the four kinds, sprite information from the
// component or its own, skewed meshes, raw images' materials and the blur's settings.
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Engine.h"
#include "shell/ui/BXImage.h"
#include "shell/ui/BXImageVariants.h"

namespace {

using BX::UI::BXImage;

// The sprite covers 20 by 10 pixels of a 64 by 64 sheet; the tile counts, trim sizes and texture
// fractions expected below follow from those numbers.
class BXImageGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto tex = std::make_shared<engine::Texture2D>("sheet", 64, 64);
        sprite = std::make_shared<engine::Sprite>("coin", tex, engine::Rect{0, 0, 20, 10});
        auto* o = engine::SceneObject::Create("Img");
        image = o->AddComponent<BXImage>();
        image->sprite = sprite;
    }
    // Declared first, so the engine exists before SetUp creates scene objects and is destroyed
    // after the other members.
    engine::Engine eng;
    std::shared_ptr<engine::Sprite> sprite;
    BXImage* image = nullptr;
};

TEST_F(BXImageGraphicsTest, EachKindBuildsItsQuads) {
    struct Case {
        const char* name;
        engine::Image::Type type;
        engine::Vector2 size;
        size_t quads;
    };
    // The tile counts follow from the 20 by 10 sprite: a 40 by 20 area takes two columns and two
    // rows, so 4 quads, and a 50 by 10 area takes two whole columns and a half one, so 3. Slicing
    // gives a grid of three by three.
    const Case cases[] = {
        {"simple", engine::Image::Type::Simple, {40, 20}, 1},
        {"sliced", engine::Image::Type::Sliced, {40, 20}, 9},
        {"tiled two by two", engine::Image::Type::Tiled, {40, 20}, 4},
        {"tiled with a cut column", engine::Image::Type::Tiled, {50, 10}, 3},
    };
    for (const Case& c : cases) {
        image->type = c.type;
        EXPECT_EQ(image->BuildMesh(c.size, 4).size(), c.quads) << c.name;
    }
    image->type = engine::Image::Type::Tiled;
    const auto tiles = image->BuildMesh({50, 10});
    // The last tile is 10 wide out of 20, hence 0.5. The fraction is relative to the sprite;
    // relative to the sheet it would be 10/64.
    EXPECT_FLOAT_EQ(tiles.back().uv.width, 0.5f);  // the cut tile shows half the sprite
    image->sprite = nullptr;
    EXPECT_TRUE(image->BuildMesh({40, 20}).empty());
}

TEST_F(BXImageGraphicsTest, SpriteInformationComesFromTheComponentOrTheSprite) {
    // With no values set on the component, the name and the trim size come from the sprite itself.
    EXPECT_EQ(image->SpriteName(), "coin");
    EXPECT_EQ(image->TrimSize().x, 20);
    EXPECT_EQ(image->MaterialName(), "UI/Default");
    image->spriteName = "coin_big";
    image->trimSize = {30, 12};
    image->MaskTexture = std::make_shared<engine::Texture2D>("mask", 4, 4);
    // The flag selects the UV2 variant of the split-alpha material; the custom image below has a
    // mask without it and gets the plain variant.
    image->MaskInUV2 = true;
    EXPECT_EQ(image->SpriteName(), "coin_big");
    EXPECT_EQ(image->TrimSize().x, 30);
    EXPECT_EQ(image->MaterialName(), "UI/SplitAlphaUV2");

    auto* custom = image->sceneObject()->AddComponent<BX::UI::BXImageCustom>();
    custom->sprite = sprite;
    EXPECT_EQ(custom->TrimSize().y, 10);
    // Until this is set the custom image falls back to the sprite's height of 10; afterwards its
    // own 8 wins.
    custom->customTrimSize = {8, 8};
    custom->customMask = image->MaskTexture;
    EXPECT_EQ(custom->TrimSize().y, 8);
    EXPECT_EQ(custom->MaterialName(), "UI/SplitAlpha");
}

TEST_F(BXImageGraphicsTest, ASkewMovesTheTopRightAndTheRightEdgeUp) {
    auto* skewed = image->sceneObject()->AddComponent<BX::UI::BXSkewedImage>();
    skewed->sprite = sprite;
    skewed->skewX = 5;
    skewed->skewY = 2;
    // The mesh is centred on the origin, so a 40 by 20 rectangle has corners at ±20 and ±10. The
    // corners run bottom-left, bottom-right, top-right, top-left. The top-right one takes both
    // shifts: 20 + 5 = 25 and 10 + 2 = 12.
    const auto mesh = skewed->BuildSkewedMesh({40, 20});
    ASSERT_EQ(mesh.size(), 1u);
    EXPECT_FLOAT_EQ(mesh[0][0].x, -20);  // bottom-left stays
    EXPECT_FLOAT_EQ(mesh[0][0].y, -10);
    EXPECT_FLOAT_EQ(mesh[0][1].y, -8);   // bottom-right: up by skewY
    EXPECT_FLOAT_EQ(mesh[0][3].x, -15);  // top-left: right by skewX
    EXPECT_FLOAT_EQ(mesh[0][2].x, 25);
    EXPECT_FLOAT_EQ(mesh[0][2].y, 12);
}

TEST_F(BXImageGraphicsTest, RawImagesChooseTheirMaterialAndTheBlurClampsItsSettings) {
    auto* o = image->sceneObject();
    auto* raw = o->AddComponent<BX::UI::BXRawImage>();
    EXPECT_EQ(raw->MaterialName(), "UI/Default");
    raw->maskTexture = std::make_shared<engine::Texture2D>("mask", 4, 4);
    EXPECT_EQ(raw->MaterialName(), "UI/SplitAlpha");
    EXPECT_EQ(o->AddComponent<BX::UI::WaterRawImage>()->MaterialName(), "UI/Water");

    auto* blur = o->AddComponent<BX::UI::BlurRawImage>();
    // Each value lies outside its range: 0 is raised to 1, 40 is lowered to 8 and 3 is lowered to
    // 1.
    blur->downSample = 0;
    blur->iterations = 40;
    blur->saturation = 3;
    blur->Clamp();
    EXPECT_EQ(blur->downSample, 1);
    EXPECT_EQ(blur->iterations, 8);
    EXPECT_EQ(blur->saturation, 1);
    blur->downSample = 4;
    // The size is divided by downSample: 1280 / 4 = 320, while 2 / 4 would be 0 in whole numbers
    // and is held at 1, so the target never has an empty side.
    EXPECT_EQ(blur->TargetSize(1280, 2), (std::array<int, 2>{320, 1}));
}

}  // namespace
