// Runtime sprite sheets: the pixels a binding copies, the sheet's life (shared entries,
// the next-frame unload, making space, repacking, lost contents) and the images.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "foundation/framedriver/CoroutineManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/engine/RectTransform.h"
#include "platform/render/Graphics.h"
#include "presentation/spritesheets/BXRuntimeImage.h"
#include "presentation/spritesheets/SpritePackerManager.h"
#include "tests/presentation/TextureWorld.h"

using BX::SpritePacker::Packer;
using BX::SpritePacker::SpritePackerManager;
using BX::UI::BXRuntimeImage;
using engine::render::DrawLog;
using presentationtest::Rgba;

namespace {

// Fixture for tests that drive the whole path from an image's Load to pixels in the sheet. Each
// test registers textures under a path, with a number that is written into every texel, binds them
// through images, then checks the sheet's texels, the images' uv rectangles and the load and copy
// counts. Frame steps and focus changes are triggered by the test itself.
class SheetWorld : public presentationtest::TextureWorld {
protected:
    void SetUp() override {
        TextureWorld::SetUp();
        // Clearing before starting makes Copies() count from zero in each test, whatever an
        // earlier test recorded.
        DrawLog::Clear();
        DrawLog::Start();
    }
    void TearDown() override { DrawLog::Stop(); }

    SpritePackerManager& manager() { return *SpritePackerManager::Instance(); }
    // Dereferences the lookup, which gives null for a tag without a sheet. Use it only after an
    // image has been loaded under the tag, and test for absence through manager().sheet(tag)
    // instead.
    Packer& sheet(const std::string& tag) { return *manager().sheet(tag); }

    // The new component is active, so Load binds at once and callers can read texture and uvRect
    // from the returned image without stepping a frame.
    BXRuntimeImage* Image(const std::string& path, const std::string& tag) {
        auto* image = engine::SceneObject::Create("image " + path)->AddComponent<BXRuntimeImage>();
        image->Load(path, tag);
        return image;
    }
    // A 64 x 64 sheet "t" filled by a (30 x 60 at x 0) and b (26 x 60 at x 34); c (30 x 60)
    // is registered and fits only where a is. Returns a's and b's images.
    std::pair<BXRuntimeImage*, BXRuntimeImage*> FullSheet() {
        // With the 4 texels of padding, a takes 34 x 64 and b takes 30 x 64. 34 + 30 = 64, so the
        // sheet is used up to the last texel, and c, which needs 34 x 64, fits only if a's area
        // comes free.
        manager().SetSheetSize("t", 64, 64, 0);
        AddTexture("a.png", 30, 60, 1);
        AddTexture("b.png", 26, 60, 2);
        AddTexture("c.png", 30, 60, 3);
        return {Image("a.png", "t"), Image("b.png", "t")};
    }
    // Counts the draws made with the copy shader, one for each texture copied into a sheet. A
    // repack copies entries again, so an unchanged count also proves that none took place.
    static int Copies() {
        const auto& r = DrawLog::records();
        return static_cast<int>(std::count_if(r.begin(), r.end(), [](const auto& d) { return d.shader == "Hidden/Copy"; }));
    }
    // Every texel of the texture of tag `tag` (w x h) sits in `rect` of the sheet.
    void ExpectTextureAt(Packer& p, engine::Rect uv, int w, int h, uint8_t tag) {
        // Turns the normalized rectangle back into texels. The ASSERTs below return from this
        // helper only; the calling test carries on after a failure here.
        const int x0 = int(uv.x * p.width()), y0 = int(uv.y * p.height());
        ASSERT_EQ(int(uv.width * p.width()), w);
        ASSERT_EQ(int(uv.height * p.height()), h);
        // Each source texel holds its own x and y in red and green and the texture's number in
        // blue, so a shifted, flipped or swapped copy fails at a definite texel. The coordinates
        // are stored in 8 bits and would wrap for textures over 256 texels wide or high.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(At(*p.renderTexture(), x0 + x, y0 + y), Rgba({uint8_t(x), uint8_t(y), tag, 255}))
                    << "texel (" << x << ", " << y << ") of tag " << int(tag);
    }
};

}  // namespace

TEST_F(SheetWorld, EachTextureIsCopiedIntoItsRectangleAndTheRestOfTheSheetIsUntouched) {
    manager().SetSheetSize("ui", 64, 48, 0);
    AddTexture("a.png", 20, 10, 1);
    AddTexture("b.png", 7, 30, 2);
    AddTexture("c.png", 16, 16, 3);
    BXRuntimeImage* images[] = {Image("a.png", "ui"), Image("b.png", "ui"), Image("c.png", "ui")};
    Packer& p = sheet("ui");
    ASSERT_TRUE(p.renderTexture());
    EXPECT_EQ(p.renderTexture()->name(), "PackedSheet[ui]");
    EXPECT_EQ(p.renderTexture()->width(), 64);
    EXPECT_EQ(p.renderTexture()->height(), 48);
    EXPECT_FALSE(p.renderTexture()->useMipMap);
    EXPECT_FALSE(p.renderTexture()->autoGenerateMips);
    EXPECT_EQ(p.renderTexture()->depth(), 0);
    // Parallel to images: entry i has size w[i] x h[i] and was added with number i + 1.
    const int w[] = {20, 7, 16}, h[] = {10, 30, 16};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(images[i]->texture, p.renderTexture());
        ExpectTextureAt(p, images[i]->uvRect, w[i], h[i], uint8_t(i + 1));
    }
    // Every texel outside the three rectangles keeps the cleared sheet.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            bool inside = false;
            for (int i = 0; i < 3; ++i) {
                const engine::Rect r = images[i]->uvRect;
                // Half-open on both axes: a rectangle at x = 0 with width 20 owns columns 0 to 19,
                // and column 20 already has to be clear.
                inside |= x >= r.x * 64 && x < (r.x + r.width) * 64 && y >= r.y * 48 && y < (r.y + r.height) * 48;
            }
            if (!inside) {
                // The padding counts as outside too, so a copy that spills even one texel over its
                // edge fails here.
                ASSERT_EQ(At(*p.renderTexture(), x, y), Rgba({0, 0, 0, 0})) << x << "," << y;
            }
        }
}

TEST_F(SheetWorld, TheFirstTextureOfADefaultSheetHasTheWorkedRectangle) {
    AddTexture("first.png", 100, 50, 9);
    BXRuntimeImage* image = Image("first.png", "");
    Packer& p = sheet("");
    EXPECT_EQ(p.width(), 2048);
    EXPECT_EQ(p.padding(), 4);
    EXPECT_EQ(p.format(), engine::render::RenderTextureFormat::ARGB32);
    EXPECT_EQ(p.renderTexture()->name(), "PackedSheet[]");
    EXPECT_EQ(image->uvRect.x, 0.0f);
    EXPECT_EQ(image->uvRect.y, 0.0f);
    // 100 / 2048 and 50 / 2048. The divisor is a power of two, so both quotients are exact floats
    // and can be compared with EXPECT_EQ.
    EXPECT_EQ(image->uvRect.width, 0.048828125f);
    EXPECT_EQ(image->uvRect.height, 0.0244140625f);
    EXPECT_EQ(p.Find("first.png")->GetIntRect().right, 100);
}

TEST_F(SheetWorld, ATextureLargerThanTheSheetIsRefusedBeforeAnyPacking) {
    manager().SetSheetSize("s", 2048, 2048, 0);
    // One texel over the limit, once in each direction, so a check of the width alone or the
    // height alone would let one of them through.
    AddTexture("wide.png", 2049, 1, 1);
    AddTexture("tall.png", 1, 2049, 1);
    engine::LogCapture log;
    BXRuntimeImage* wide = Image("wide.png", "s");
    BXRuntimeImage* tall = Image("tall.png", "s");
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"[Packer] A texture size is bigger than the sprite sheet size!",
                                                      "[Packer] A texture size is bigger than the sprite sheet size!"}));
    EXPECT_EQ(wide->texture, nullptr);
    EXPECT_EQ(tall->texture, nullptr);
    // The rectangle packer is created only when something is first packed. The sheet itself exists
    // by now, which is why it can be dereferenced.
    EXPECT_EQ(sheet("s").rectPacker(), nullptr) << "nothing was packed";
    EXPECT_EQ(sheet("s").entryCount(), 0u);
}

TEST_F(SheetWorld, TwoImagesShareOneEntryWhichOutlivesItsImages) {
    AddTexture("shared.png", 8, 8, 4);
    BXRuntimeImage* a = Image("shared.png", "t");
    BXRuntimeImage* b = Image("shared.png", "t");
    EXPECT_EQ(Loads("shared.png"), 1);
    EXPECT_EQ(Copies(), 1);
    EXPECT_EQ(a->uvRect.x, b->uvRect.x);
    EXPECT_EQ(b->texture, sheet("t").renderTexture());
    EXPECT_EQ(sheet("t").Find("shared.png")->GetReferenceCount(), 2);
    a->SetEnabled(false);
    EXPECT_EQ(a->texture, nullptr);
    EXPECT_EQ(a->SpritePath(), "shared.png") << "path and tag stay while disabled";
    b->Load("", "t");
    // The count drops from 2 to 0: disabling a gave back one reference and this Load gave back the
    // other.
    EXPECT_EQ(sheet("t").Find("shared.png")->GetReferenceCount(), 0) << "the entry stays without images";
    a->SetEnabled(true);
    EXPECT_EQ(Loads("shared.png"), 1) << "binding again costs no load and no copy";
    EXPECT_EQ(Copies(), 1);
    EXPECT_EQ(a->texture, sheet("t").renderTexture());
}

TEST_F(SheetWorld, TheSourceIsUnloadedAtTheNextFrame) {
    AddTexture("once.png", 4, 4, 1);
    Image("once.png", "t");
    // Unloading waits for a frame step, so the source is still there right after the binding.
    EXPECT_TRUE(Loaded("once.png"));
    Frames(1);
    EXPECT_FALSE(Loaded("once.png")) << "the sheet holds the only copy of the pixels";
    ExpectTextureAt(sheet("t"), sheet("t").Find("once.png")->GetUVRect(), 4, 4, 1);
}

TEST_F(SheetWorld, DroppingEntriesWithoutImagesMakesSpaceWithoutARepack) {
    auto [a, b] = FullSheet();
    const engine::Rect bBefore = b->uvRect;
    Frames(1);  // sources unloaded: a repack would have to load b again
    // Leaves a's entry in the sheet with no references, which makes it a candidate for dropping
    // once space runs out.
    a->ForceSetToEmpty();
    BXRuntimeImage* c = Image("c.png", "t");
    EXPECT_EQ(sheet("t").Find("a.png"), nullptr);
    EXPECT_EQ(c->uvRect.x, 0.0f) << "c takes a's place";
    EXPECT_EQ(b->uvRect.x, bBefore.x) << "b stays where it was";
    EXPECT_EQ(Loads("b.png"), 1) << "no repack loaded b again";
    // One copy each for a, b and c; a repack would have copied b a second time.
    EXPECT_EQ(Copies(), 3);
    ExpectTextureAt(sheet("t"), c->uvRect, 30, 60, 3);
    ExpectTextureAt(sheet("t"), b->uvRect, 26, 60, 2);
}

TEST_F(SheetWorld, AFullRepackMovesTheRemainingEntriesAndRefreshesTheirImages) {
    // Worked layout, padding included: a takes 44 x 24 at (0, 0) and b takes 14 x 14 at (0, 24).
    // Below b only 26 rows are left, too few for c's 28, so c goes right of b to (14, 24).
    manager().SetSheetSize("t", 64, 64, 0);
    AddTexture("a.png", 40, 20, 1);
    AddTexture("b.png", 10, 10, 2);
    AddTexture("c.png", 24, 24, 3);
    AddTexture("d.png", 24, 24, 4);
    BXRuntimeImage* a = Image("a.png", "t");
    BXRuntimeImage* b = Image("b.png", "t");
    BXRuntimeImage* c = Image("c.png", "t");
    EXPECT_EQ(c->uvRect.x * 64, 14.0f);
    Frames(1);
    b->ForceSetToEmpty();  // b's 10 x 10 is too small for d: freeing it is not enough
    BXRuntimeImage* d = Image("d.png", "t");
    // The frame step unloaded the sources, so a second load of a can only come from the repack.
    EXPECT_EQ(Loads("a.png"), 2) << "the repack loaded every entry again";
    // With b gone, c moves to the left edge below a, at y = 20 + 4. d follows on its right at x =
    // 24 + 4. Nobody called c's Load again: the repack itself has to write the new rectangle into
    // the images.
    EXPECT_EQ(c->uvRect.x * 64, 0.0f);
    EXPECT_EQ(c->uvRect.y * 64, 24.0f);
    EXPECT_EQ(d->uvRect.x * 64, 28.0f);
    ExpectTextureAt(sheet("t"), a->uvRect, 40, 20, 1);
    ExpectTextureAt(sheet("t"), c->uvRect, 24, 24, 3);
    ExpectTextureAt(sheet("t"), d->uvRect, 24, 24, 4);
    EXPECT_EQ(sheet("t").entryCount(), 3u);
}

TEST_F(SheetWorld, AFocusRegainAfterLostContentsRepacksTheEntriesThatStillHaveImages) {
    manager().SetSheetSize("t", 64, 64, 0);
    AddTexture("b.png", 20, 20, 2);
    AddTexture("a.png", 20, 20, 1);
    BXRuntimeImage* b = Image("b.png", "t");
    BXRuntimeImage* a = Image("a.png", "t");
    // b holds (0, 0) with 20 rows plus 4 of padding, so a starts at row 24.
    EXPECT_EQ(a->uvRect.y * 64, 24.0f);
    // Takes away b's only reference, so the later repack finds one entry with an image and one
    // without.
    b->SetEnabled(false);
    engine_.Focus(true);
    EXPECT_EQ(Loads("a.png"), 1) << "contents not lost: nothing happens";
    // Simulates the graphics device dropping the render texture's pixels. The sheet is rebuilt
    // only when loss and a focus gain come together; the checks around this line try each of them
    // alone first.
    sheet("t").renderTexture()->LoseContents();
    EXPECT_TRUE(sheet("t").RenderTextureLost());
    engine_.Focus(false);
    EXPECT_EQ(Loads("a.png"), 1) << "losing focus does nothing";
    engine_.Focus(true);
    EXPECT_FALSE(sheet("t").RenderTextureLost());
    EXPECT_EQ(sheet("t").Find("b.png"), nullptr) << "the entry without images was dropped";
    EXPECT_EQ(a->uvRect.y, 0.0f) << "a moved to a fresh place";
    ExpectTextureAt(sheet("t"), a->uvRect, 20, 20, 1);
}

TEST_F(SheetWorld, LoadWithTheCurrentPathChangesNothingNotEvenTheTag) {
    AddTexture("x.png", 4, 4, 1);
    BXRuntimeImage* image = Image("x.png", "one");
    image->Load("x.png", "two");
    // The path comparison comes first and ends the call, so the differing tag is neither stored
    // nor used to create a sheet.
    EXPECT_EQ(image->SpriteTag(), "one");
    EXPECT_EQ(manager().sheet("two"), nullptr);
    // Inactive, Load only stores the path and tag; enabling binds under them.
    image->SetEnabled(false);
    image->Load("y.png", "two");
    EXPECT_EQ(image->SpritePath(), "y.png");
    EXPECT_EQ(manager().sheet("two"), nullptr);
    // Disabling gave back the reference to the old entry. Storing a new path while inactive does
    // not touch that entry again.
    EXPECT_EQ(sheet("one").Find("x.png")->GetReferenceCount(), 0);
}

TEST_F(SheetWorld, TheImageDrawsOneQuadOverItsRectangleWithTheCornersOfItsRectangle) {
    AddTexture("q.png", 10, 10, 1);
    BXRuntimeImage* image = Image("q.png", "t");
    auto* rect = image->sceneObject()->AddComponent<engine::RectTransform>();
    // With size 40 x 20 and pivot (0.25, 0.5), x runs from -0.25 * 40 = -10 to 30 and y from -10
    // to 10, which gives the corners expected below.
    rect->SetSizeDelta({40, 20});
    rect->SetPivot({0.25f, 0.5f});
    image->color = engine::Color(1, 0, 0, 0.5f);
    auto mesh = image->BuildMesh();
    ASSERT_TRUE(mesh);
    const engine::Rect uv = image->uvRect;
    const engine::Vector3 positions[] = {{-10, -10, 0}, {-10, 10, 0}, {30, 10, 0}, {30, -10, 0}};
    // Same corner order as positions: up the left side, then down the right. The triangles index
    // into this order, so the three lists have to change together.
    const engine::Vector2 uvs[] = {{uv.x, uv.y}, {uv.x, uv.y + uv.height}, {uv.x + uv.width, uv.y + uv.height}, {uv.x + uv.width, uv.y}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mesh->vertices[size_t(i)].position, positions[i]) << i;
        EXPECT_EQ(mesh->vertices[size_t(i)].uv, uvs[i]) << i;
        EXPECT_EQ(mesh->vertices[size_t(i)].color, image->color);
    }
    EXPECT_EQ(mesh->triangles, (std::array<int, 6>{0, 1, 2, 2, 3, 0}));
    image->ForceSetToEmpty();
    EXPECT_EQ(image->mainTexture(), engine::render::Graphics::whiteTexture()) << "no texture: the white one";
    auto material = std::make_shared<engine::Material>(engine::Shader::Find("UI/Default"));
    auto main = std::make_shared<engine::Texture2D>("main", 2, 2, engine::TextureFormat::RGBA32, false);
    material->SetMainTexture(main);
    image->material = material;
    // With the image emptied, the material's main texture is used when there is one; the white
    // texture is the last choice.
    EXPECT_EQ(image->mainTexture(), main);
}

TEST_F(SheetWorld, ReleaseAllEmptiesEveryImageAndKeepsTheRegisteredSizes) {
    manager().SetSheetSize("t", 32, 32, 0);
    AddTexture("x.png", 4, 4, 1);
    BXRuntimeImage* image = Image("x.png", "t");
    // Holding the pointer keeps the C++ object in memory after the release, so IsLive can still be
    // asked about it.
    auto rt = sheet("t").renderTexture();
    manager().ReleaseAll();
    EXPECT_EQ(manager().sheet("t"), nullptr);
    EXPECT_EQ(image->texture, nullptr);
    // The path is cleared along with the texture, unlike on disabling, so enabling the image later
    // has nothing to bind again.
    EXPECT_EQ(image->SpritePath(), "");
    EXPECT_FALSE(engine::IsLive(rt.get())) << "the sheet's render texture is destroyed";
    Image("x.png", "t");
    // The sheet is created anew on this binding and takes the registered 32, not the default 2048.
    EXPECT_EQ(sheet("t").width(), 32);
}

TEST_F(SheetWorld, ScriptsCannotAskForSheetsOutsideTheTextureSizes) {
    engine::LogCapture log;
    manager().SetSheetSize("t", 0, 64, 0);
    // 1 << 20 is 1048576. One call has a bad width and the other a bad height, and each logs its
    // own error.
    manager().SetSheetSize("t", 64, 1 << 20, 0);
    EXPECT_EQ(log.Errors().size(), 2u);
    AddTexture("x.png", 4, 4, 1);
    Image("x.png", "t");
    EXPECT_EQ(sheet("t").width(), 2048) << "the refused sizes changed nothing";
}

// ---- mends ----

TEST_F(SheetWorld, ARepackLetsGoTheImagesOfATextureThatIsGoneAndDropsItsEntry) {
    // Both images stay bound, so there is no unused entry to drop and loading c has to go on to a
    // full repack.
    BXRuntimeImage* b = FullSheet().second;
    Frames(1);  // both sources unloaded
    RemoveTexture("a.png");
    engine::LogCapture log;
    Image("c.png", "t");  // no space: a full repack, which cannot load a.png
    EXPECT_TRUE(log.Contains("[Packer] a.png not found when reload"));
    EXPECT_EQ(sheet("t").Find("a.png"), nullptr) << "no entry with an empty rectangle is kept";
    EXPECT_EQ(b->texture, sheet("t").renderTexture());
    // The rectangle is read again because b may have moved. Without a, b's 30 columns and c's 34,
    // padding included, fill the 64 exactly.
    ExpectTextureAt(sheet("t"), b->uvRect, 26, 60, 2);
}

TEST_F(SheetWorld, ARepackShowsATextureThatNoLongerFitsByItselfAndUnloadsItWhenItsImageLetsGo) {
    BXRuntimeImage* b = FullSheet().second;
    // The old source has to be unloaded first, so that the repack loads the larger b.
    Frames(1);
    AddTexture("b.png", 40, 60, 2);  // updated content: larger than before
    engine::LogCapture log;
    // a is placed again and takes 34 columns, leaving 30. b now needs 44 and c needs 34, so
    // neither fits and both images fall back to their own textures.
    BXRuntimeImage* c = Image("c.png", "t");
    EXPECT_TRUE(log.Contains("[Packer] b.png no space found when reload"));
    EXPECT_TRUE(log.Contains("64x64 RT can not afford to all of the texture"));
    EXPECT_EQ(sheet("t").Find("b.png"), nullptr);
    ASSERT_TRUE(b->texture);
    EXPECT_EQ(b->texture->width(), 40) << "b shows its own texture, not a rectangle another texture now fills";
    // A fallback image shows a whole texture, so its uv rectangle covers the full 0 to 1 range.
    EXPECT_EQ(b->uvRect.width, 1.0f);
    EXPECT_EQ(c->texture->width(), 30);
    EXPECT_EQ(sheet("t").fallbackCount(), 2u);
    // Goes past the frame at which a source copied into the sheet would have been unloaded.
    Frames(2);
    EXPECT_TRUE(Loaded("b.png")) << "a texture an image shows by itself stays loaded";
    b->SetEnabled(false);
    EXPECT_FALSE(Loaded("b.png")) << "unloaded when its image lets go";
    // The other way of letting go: emptying an image releases its own texture just as disabling
    // does.
    c->ForceSetToEmpty();
    EXPECT_FALSE(Loaded("c.png"));
    EXPECT_EQ(sheet("t").fallbackCount(), 0u);
}

TEST_F(SheetWorld, WithoutTheCopyShaderABindingFallsBackAndRecordsNothing) {
    engine::Shader::SetMissing("Hidden/Copy", true);
    AddTexture("x.png", 8, 8, 1);
    engine::LogCapture log;
    BXRuntimeImage* image = Image("x.png", "t");
    EXPECT_TRUE(log.Contains("[Packer] shader not found"));
    // An entry without copied pixels would make later images of the same path show an empty
    // rectangle, so none may be left behind.
    EXPECT_EQ(sheet("t").entryCount(), 0u);
    EXPECT_EQ(sheet("t").rectPacker(), nullptr) << "no space was taken";
    ASSERT_TRUE(image->texture);
    EXPECT_EQ(image->texture->width(), 8);
    EXPECT_EQ(image->uvRect.width, 1.0f);
    engine::Shader::SetMissing("Hidden/Copy", false);
    // This binding creates the entry and also moves the first image over to it, hence two
    // references and no fallback left.
    BXRuntimeImage* later = Image("x.png", "t");
    EXPECT_EQ(later->texture, sheet("t").renderTexture()) << "the next binding finds the shader";
    EXPECT_EQ(image->texture, sheet("t").renderTexture()) << "the fallen-back image joins the entry";
    EXPECT_EQ(sheet("t").Find("x.png")->GetReferenceCount(), 2);
    EXPECT_EQ(sheet("t").fallbackCount(), 0u);
}

TEST_F(SheetWorld, ForceSetToEmptyAlsoUnbinds) {
    AddTexture("x.png", 8, 8, 1);
    BXRuntimeImage* image = Image("x.png", "t");
    image->ForceSetToEmpty();
    EXPECT_EQ(image->texture, nullptr);
    EXPECT_EQ(image->SpritePath(), "");
    // Path and tag are both cleared here, whereas disabling an image keeps them for the next
    // enable.
    EXPECT_EQ(image->SpriteTag(), "");
    EXPECT_EQ(sheet("t").Find("x.png")->GetReferenceCount(), 0) << "the sheet no longer lists it";
}
