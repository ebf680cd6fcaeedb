// The runtime skeleton atlas: packing skin-part images into its page, the regions'
// texture coordinates, a full page, and Clear.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "presentation/skeleton/BXSpineAtlasAsset.h"
#include "tests/presentation/TextureWorld.h"

using BX::Skeleton::BXSpineAtlasAsset;
using presentationtest::Rgba;

namespace {

// The tests register images with AddTexture, pack them by path into a 2048 x 2048 runtime page and
// then check the region, the page, the material and the log. PackSprite copies the image into the
// page's texture and records a region under its path, which GetRegion finds until Clear drops the
// page. A null region has several causes, and the log tells them apart: a full page is silent,
// while a missing image, an oversized one or a missing copy shader is reported.
class AtlasWorld : public presentationtest::TextureWorld {
protected:
    // Each atlas works on its own copy of material_, so setting a page's texture on one does not
    // show on another.
    std::shared_ptr<BXSpineAtlasAsset> NewAtlas() { return BXSpineAtlasAsset::CreateRuntimeInstance(material_); }
    engine::Material material_{engine::Shader::Find("Spine/SkeletonFlip"), "normal"};
};

}  // namespace

TEST_F(AtlasWorld, TheFirstImageLandsAtTheCornerWithInsetTextureCoordinates) {
    AddTexture("SpineAssets/SkinPart/boy_hat.png", 100, 50, 7);
    auto atlas = NewAtlas();
    // A new atlas counts as loaded only after its first image has been packed.
    EXPECT_FALSE(atlas->IsLoaded());
    auto region = atlas->PackSprite("SpineAssets/SkinPart/boy_hat.png");
    ASSERT_TRUE(region);
    EXPECT_EQ(region->x, 0);
    EXPECT_EQ(region->y, 0);
    // The coordinates are pulled in by one pixel on each side: u is (0 + 1) / 2048 and u2 is (100
    // - 1) / 2048. v takes the far edge, 50 - 1 = 49, and v2 the near one, 1. Exact comparison
    // works because dividing these small integers by a power of two loses nothing in a float.
    EXPECT_EQ(region->u, 1.0f / 2048);
    EXPECT_EQ(region->v, 49.0f / 2048);
    EXPECT_EQ(region->u2, 99.0f / 2048);
    EXPECT_EQ(region->v2, 1.0f / 2048);
    EXPECT_EQ(region->name, "SpineAssets/SkinPart/boy_hat.png");
    EXPECT_EQ(region->width, 100);
    EXPECT_EQ(region->originalWidth, 100);
    EXPECT_EQ(region->height, 50);
    EXPECT_EQ(region->originalHeight, 50);
    EXPECT_EQ(region->Right, 100);
    EXPECT_EQ(region->Bottom, 50);
    EXPECT_FALSE(region->rotate);
    EXPECT_EQ(region->ReferenceCount, 1);

    auto page = atlas->page();
    ASSERT_TRUE(page);
    EXPECT_TRUE(atlas->IsLoaded());
    // The region refers to its page weakly, so it does not keep the page alive.
    EXPECT_EQ(region->page.lock(), page);
    EXPECT_EQ(page->name, "RuntimeAtlas");
    EXPECT_EQ(page->width, 2048);
    EXPECT_EQ(page->padding(), 2);
    EXPECT_EQ(page->format, skeleton::Format::RGBA8888);
    EXPECT_EQ(page->minFilter, skeleton::TextureFilter::Linear);
    EXPECT_EQ(page->uWrap, skeleton::TextureWrap::ClampToEdge);
    ASSERT_TRUE(page->renderTexture());
    EXPECT_EQ(page->renderTexture()->name(), "PackedSheet[RuntimeAtlas]");
    EXPECT_EQ(atlas->PrimaryMaterial()->mainTexture(), page->renderTexture());
    EXPECT_EQ(page->rendererObject, atlas->PrimaryMaterial());
    // Test images hold their own x and y in red and green and the number given to AddTexture in
    // blue. The image's last pixel is therefore {99, 49, 7, 255}, and its neighbour at x = 100 is
    // still transparent.
    EXPECT_EQ(At(*page->renderTexture(), 99, 49), Rgba({99, 49, 7, 255}));
    EXPECT_EQ(At(*page->renderTexture(), 100, 49), Rgba({0, 0, 0, 0}));
    EXPECT_EQ(atlas->GetRegion("SpineAssets/SkinPart/boy_hat.png"), region);
    EXPECT_EQ(atlas->GetRegion("other.png"), nullptr);
}

TEST_F(AtlasWorld, HoldsACopyOfItsMaterialAndOffersNoAtlasOfItsOwn) {
    auto atlas = NewAtlas();
    ASSERT_EQ(atlas->MaterialCount(), 1);
    // The copy keeps the shader but is a different object, so packing does not alter the material
    // the caller passed in.
    EXPECT_NE(atlas->PrimaryMaterial().get(), &material_);
    EXPECT_EQ(atlas->PrimaryMaterial()->shader(), material_.shader());
    EXPECT_EQ(atlas->Materials().front(), atlas->PrimaryMaterial());
    EXPECT_EQ(atlas->GetAtlas(), nullptr);
}

TEST_F(AtlasWorld, AFullPageAnswersNoneAndTheImageGoesIntoANewAtlas) {
    AddTexture("full.png", 2048, 2048, 1);
    AddTexture("next.png", 10, 10, 2);
    auto atlas = NewAtlas();
    // An image of 2048 x 2048 is the largest one accepted and leaves no room for another.
    ASSERT_TRUE(atlas->PackSprite("full.png"));
    engine::LogCapture log;
    EXPECT_EQ(atlas->PackSprite("next.png"), nullptr);
    EXPECT_TRUE(log.Lines().empty()) << "a full page says nothing";
    auto fresh = NewAtlas();
    auto region = fresh->PackSprite("next.png");
    ASSERT_TRUE(region);
    EXPECT_EQ(region->x, 0);
}

TEST_F(AtlasWorld, RefusesMissingAndOversizedImagesBeforeAnyPacking) {
    // 2049 is one pixel more than the page's width.
    AddTexture("wide.png", 2049, 4, 1);
    auto atlas = NewAtlas();
    engine::LogCapture log;
    EXPECT_EQ(atlas->PackSprite("wide.png"), nullptr);
    EXPECT_EQ(atlas->PackSprite("gone.png"), nullptr);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"[Packer] A texture size is bigger than the sprite sheet size!"}));
    EXPECT_EQ(log.Warnings(), (std::vector<std::string>{"[Packer] gone.png not found"}));
    // Both refusals come before any space is reserved, and the page's texture has not even been
    // created.
    EXPECT_EQ(atlas->page()->packer()->rectangleCount(), 0);
    EXPECT_EQ(atlas->page()->renderTexture(), nullptr);
}

TEST_F(AtlasWorld, ClearForgetsEveryRegionUntilTheImagesArePackedAgain) {
    AddTexture("a.png", 8, 8, 1);
    AddTexture("b.png", 8, 8, 2);
    auto atlas = NewAtlas();
    auto a = atlas->PackSprite("a.png");
    atlas->PackSprite("b.png");
    // The test keeps the texture but not the page, because a strong reference to the page would
    // stop the weak one in the region from expiring after Clear.
    auto rt = atlas->page()->renderTexture();
    atlas->Clear();
    EXPECT_EQ(atlas->GetRegion("a.png"), nullptr);
    EXPECT_EQ(atlas->GetRegion("b.png"), nullptr);
    EXPECT_FALSE(atlas->IsLoaded());
    EXPECT_EQ(atlas->PrimaryMaterial()->mainTexture(), nullptr);
    EXPECT_FALSE(engine::IsLive(rt.get())) << "the pixels are released";
    EXPECT_EQ(a->page.lock(), nullptr) << "a region kept from before names no page";
    ASSERT_TRUE(atlas->PackSprite("b.png"));
    EXPECT_EQ(atlas->GetRegion("b.png")->x, 0) << "a new page";
    EXPECT_EQ(atlas->MaterialCount(), 1) << "the material stays with the asset";
}

// ---- mends ----

TEST_F(AtlasWorld, TheSourceIsUnloadedAtTheNextFrameAsTheSheetsDo) {
    AddTexture("part.png", 8, 8, 1);
    auto atlas = NewAtlas();
    atlas->PackSprite("part.png");
    // The source stays loaded during the frame in which it was packed and is unloaded in the next
    // one; the page keeps its own copy of the pixels.
    EXPECT_TRUE(Loaded("part.png"));
    Frames(1);
    EXPECT_FALSE(Loaded("part.png"));
    EXPECT_EQ(At(*atlas->page()->renderTexture(), 7, 7), Rgba({7, 7, 1, 255}));
}

TEST_F(AtlasWorld, WithoutTheCopyShaderNothingIsRecordedAndNoSpaceIsTaken) {
    // The missing mark lives on the Shader class, not on this atlas, so it has to be taken back
    // before the test ends.
    engine::Shader::SetMissing("Hidden/Copy", true);
    AddTexture("part.png", 8, 8, 1);
    auto atlas = NewAtlas();
    engine::LogCapture log;
    EXPECT_EQ(atlas->PackSprite("part.png"), nullptr);
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"[Packer] shader not found"}));
    EXPECT_EQ(atlas->GetRegion("part.png"), nullptr);
    EXPECT_EQ(atlas->page()->packer()->rectangleCount(), 0);
    engine::Shader::SetMissing("Hidden/Copy", false);
    // The same atlas accepts the same image once the shader is back, so the failed attempt left
    // nothing behind that blocks it.
    EXPECT_TRUE(atlas->PackSprite("part.png"));
}
