// Skeleton files and atlas texts: what reads back, at which scale, and what is refused.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/skeleton/SkeletonFile.h"
#include "tests/platform/skeleton/SkeletonFixture.h"

using namespace skeleton;

namespace {

// The atlas is built here only to resolve regions while reading. A caller that passes no error
// string gets just the null result of a failed read.
std::shared_ptr<SkeletonData> ReadHero(const skeletontest::HeroFiles& files, float scale,
                                       std::string* error = nullptr) {
    engine::Material material(engine::Shader::Find("Skeleton/Normal"), "normal");
    return SkeletonFile::Read(files.sources.skeletonFile, {files.Atlas(material)}, scale, error);
}

}  // namespace

TEST(SkeletonFile, WhatIsWrittenReadsBackWithEveryLengthScaled) {
    skeletontest::HeroFiles files;
    std::string error;
    auto data = ReadHero(files, 0.5f, &error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->name, "hero");
    ASSERT_EQ(data->bones.size(), 6u);
    // The fixture lists root, body, head, arm, hand, target, so the arm is bone 3 and its parent,
    // body, is bone 1.
    const BoneData& arm = data->bones[size_t(data->FindBoneIndex("arm"))];
    EXPECT_EQ(arm.parent, data->FindBoneIndex("body"));
    // The description gives the arm x 5, y 15 and length 10; each is halved here, and the length
    // must not be left at its file value.
    EXPECT_FLOAT_EQ(arm.x, 2.5f);
    EXPECT_FLOAT_EQ(arm.y, 7.5f);
    EXPECT_FLOAT_EQ(arm.length, 5);
    ASSERT_EQ(data->slots.size(), 5u);
    EXPECT_EQ(data->slots[2].name, "hair");
    EXPECT_EQ(data->slots[2].attachmentName, "hair");
    ASSERT_EQ(data->ikConstraints.size(), 1u);
    EXPECT_EQ(data->ikConstraints[0].bones.size(), 2u);
    // The mix is a proportion, not a length, so it stays 0.5 at a scale of 0.5.
    EXPECT_FLOAT_EQ(data->ikConstraints[0].mix, 0.5f);

    ASSERT_TRUE(data->defaultSkin);
    EXPECT_EQ(data->defaultSkin->name(), "default");
    // Attachments are keyed by slot index and name, and slot 1 is the head. The dynamic cast gives
    // null for another kind of attachment, so the assertion below checks the kind as well as the
    // presence.
    auto head = std::dynamic_pointer_cast<RegionAttachment>(data->defaultSkin->GetAttachment(1, "head"));
    ASSERT_TRUE(head);
    // The file holds width 12 and y 6, so half scale gives 6 and 3. The corner offsets further
    // down follow from these two numbers.
    EXPECT_FLOAT_EQ(head->width, 6);
    EXPECT_FLOAT_EQ(head->y, 3);
    ASSERT_TRUE(head->region());
    EXPECT_EQ(head->region()->name, "head");
    // Corners at half size: y 3 +- 3, x +- 3.
    EXPECT_FLOAT_EQ(head->offset[0], -3);
    EXPECT_FLOAT_EQ(head->offset[1], 0);
    // Offsets are x, y pairs by corner. Entries 0 and 1 are the bottom left, and entries 4 and 5
    // the opposite corner: x = 6 / 2 = 3, y = 3 + 3 = 6.
    EXPECT_FLOAT_EQ(head->offset[4], 3);
    EXPECT_FLOAT_EQ(head->offset[5], 6);

    // The linked mesh shares its parent's geometry and shows its own region.
    auto hand = std::dynamic_pointer_cast<MeshAttachment>(data->defaultSkin->GetAttachment(4, "hand"));
    auto handB = std::dynamic_pointer_cast<MeshAttachment>(data->FindSkin("b")->GetAttachment(4, "hand"));
    ASSERT_TRUE(hand && handB);
    EXPECT_EQ(handB->parentMesh, hand);
    EXPECT_EQ(handB->geometry, hand->geometry);
    EXPECT_EQ(handB->region()->name, "hand_b");
    // Vertices lie flat as x, y pairs, so entry 4 is the x of the third vertex, (8, 4) in the
    // description.
    EXPECT_FLOAT_EQ(hand->geometry->vertices[4], 4);  // 8 at scale 0.5
    EXPECT_EQ(hand->geometry->triangles.size(), 6u);

    auto walk = data->FindAnimation("walk");
    ASSERT_TRUE(walk);
    EXPECT_FLOAT_EQ(walk->duration(), 1);
    ASSERT_EQ(walk->timelines.size(), 2u);
    float v[2];
    // The body moves from y 0 at 0 s to y 4 at 0.5 s. At 0.25 s that is 2 unscaled, and v[1] holds
    // the y part.
    ASSERT_TRUE(walk->timelines[0].Sample(0.25f, v));
    EXPECT_FLOAT_EQ(v[1], 1);  // halfway to 4, at scale 0.5
    EXPECT_EQ(walk->timelines[1].names, (std::vector<std::string>{"hat", ""}));
    // Times are not lengths: idle keeps its 2 s although the data was read at 0.5.
    EXPECT_FLOAT_EQ(data->FindAnimation("idle")->duration(), 2);

    // Written again, the data gives the same bytes.
    auto unscaled = ReadHero(files, 1);
    ASSERT_TRUE(unscaled);
    // This comparison needs data read at scale 1, since data read at 0.5 holds halved lengths and
    // would be written with them. It also requires the writer to keep the order of everything the
    // reader loaded.
    EXPECT_EQ(SkeletonFile::Write(*unscaled), files.sources.skeletonFile);
}

TEST(SkeletonFile, EveryTruncationAndAForeignHeaderAreRefused) {
    skeletontest::HeroFiles files;
    const std::vector<uint8_t>& bytes = files.sources.skeletonFile;
    // Each proper prefix is tried, from no bytes up to one byte short, so a cut can fall inside
    // any field. The error string is made afresh in the loop, so a message from an earlier length
    // cannot satisfy the check.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::string error;
        auto data = SkeletonFile::Read(std::span(bytes.data(), n), {}, 1, &error);
        ASSERT_EQ(data, nullptr) << n;
        ASSERT_FALSE(error.empty()) << n;
    }
    std::vector<uint8_t> extra = bytes;
    // The reader has to end exactly at the end of its input; one trailing zero byte after a
    // complete file is enough for a refusal.
    extra.push_back(0);
    std::string error;
    EXPECT_EQ(SkeletonFile::Read(extra, {}, 1, &error), nullptr);
    EXPECT_EQ(error, "bytes after the last animation");

    std::vector<uint8_t> foreign = bytes;
    foreign[0] = 'P';
    // The same error string serves this read and the next, so these checks also require a failed
    // read to replace the old message rather than add to it.
    EXPECT_EQ(SkeletonFile::Read(foreign, {}, 1, &error), nullptr);
    EXPECT_EQ(error, "not a skeleton file");
    std::vector<uint8_t> future = bytes;
    // Only byte 4 changes and the start of the header stays intact, so the read gets past the file
    // check and fails on the version instead.
    future[4] = 2;
    EXPECT_EQ(SkeletonFile::Read(future, {}, 1, &error), nullptr);
    EXPECT_EQ(error, "an unknown file version");
}

TEST(SkeletonFile, OutOfRangeReferencesAreRefused) {
    struct Case {
        const char* why;
        // A plain function pointer takes only lambdas that capture nothing, so an edit can reach
        // the data solely through its argument.
        void (*edit)(SkeletonData&);
        const char* error;
    };
    const Case cases[] = {
        {"a slot on a bone that does not exist", [](SkeletonData& d) { d.slots[0].bone = 40; },
         "index out of range at slot bone"},
        {"a bone whose parent comes after it", [](SkeletonData& d) { d.bones[1].parent = 3; },
         "a bone whose parent is not listed before it"},
        {"a timeline on a bone that does not exist",
         [](SkeletonData& d) { d.animations[0].get()->timelines[0].target = 99; },
         "index out of range at timeline target"},
        {"keys out of time order",
         [](SkeletonData& d) {
             // The third key, at 1 s, comes before the second, at 2 s.
             d.animations[0].get()->timelines[0].times = {0, 2, 1};
         },
         "keys out of time order"},
        {"a mesh index past its vertices",
         [](SkeletonData& d) {
             auto mesh = std::static_pointer_cast<MeshAttachment>(d.defaultSkin->GetAttachment(4, "hand"));
             // The geometry is shared with skin "b"'s linked hand, so the edit goes into a copy
             // that replaces only the default hand's. Index 9 is out of range because the mesh has
             // four vertices, 0 to 3.
             auto g = std::make_shared<MeshGeometry>(*mesh->geometry);
             g->triangles[2] = 9;
             mesh->geometry = g;
         },
         "index out of range at mesh index"},
        {"a number that is not finite", [](SkeletonData& d) { d.bones[2].x = std::numeric_limits<float>::infinity(); },
         "a number that is not finite at bone"},
    };
    skeletontest::HeroFiles files;
    for (const Case& c : cases) {
        // Fresh data for each case keeps the edits from adding up; otherwise an earlier fault
        // could be reported in place of the one under test.
        auto data = ReadHero(files, 1);
        ASSERT_TRUE(data);
        c.edit(*data);
        std::string error;
        // The edited data goes through the writer first, so the refusal has to come from the
        // reader. No atlas is needed, since a missing region does not fail a read.
        EXPECT_EQ(SkeletonFile::Read(SkeletonFile::Write(*data), {}, 1, &error), nullptr) << c.why;
        EXPECT_EQ(error, c.error) << c.why;
    }
}

TEST(SkeletonFile, AttachmentsWithoutARegionAreKeptAndLoggedOncePerPath) {
    skeletontest::HeroFiles files;
    engine::LogCapture log;
    std::string error;
    // With no atlases, no region can be found, yet the read succeeds: an attachment without a
    // region is a warning, not an error.
    auto data = SkeletonFile::Read(files.sources.skeletonFile, {}, 1, &error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->defaultSkin->GetAttachment(1, "head")->region(), nullptr);
    EXPECT_EQ(data->defaultSkin->GetAttachment(1, "head")->page(), nullptr);
    size_t headLines = 0;
    // Each exact match adds 1. Comparing whole lines matters because a search for the fragment
    // would also count a line about "head_b".
    for (const std::string& w : log.Warnings()) headLines += w == "[Skeleton] region not found: head";
    EXPECT_EQ(headLines, 1u);
}

TEST(SkeletonDataAsset, ReadsOnFirstUseAndAgainAfterClear) {
    skeletontest::HeroFiles files;
    engine::Material material(engine::Shader::Find("Skeleton/Normal"), "normal");
    // With false as the third argument, nothing is read at creation; the first GetSkeletonData
    // does it. At scale 0.01 the body's y of 10 becomes 0.1.
    auto asset = SkeletonDataAsset::CreateRuntimeInstance(files.skeletonFile, {files.Atlas(material)}, false, 0.01f);
    EXPECT_FALSE(asset->IsLoaded());
    auto first = asset->GetSkeletonData();
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(first->bones[1].y, 0.1f);
    EXPECT_EQ(asset->GetSkeletonData(), first);
    asset->Clear();
    auto second = asset->GetSkeletonData();
    ASSERT_TRUE(second);
    // The test still holds the first data, so the second cannot reuse its address, and different
    // pointers prove a new read.
    EXPECT_NE(second, first);

    // The capture is set up before the asset is made, so it also catches a message logged during
    // creation. Two bytes are too few for the header, hence the error that names it.
    engine::LogCapture log;
    auto broken = SkeletonDataAsset::CreateRuntimeInstance(
        std::make_shared<engine::TextAsset>("broken", std::vector<uint8_t>{'B', 'X'}), {}, true, 1);
    EXPECT_EQ(broken->GetSkeletonData(true), nullptr);
    EXPECT_TRUE(log.Contains("[Skeleton] skeleton file broken does not read: truncated at header"));
}

TEST(AtlasText, PagesAndRegionsWithTheirTextureCoordinates) {
    // The text mixes a comment, a blank line and, in its last region, CRLF line ends, which must
    // not end up in names or values.
    const std::string text =
        "# a comment\n"
        "page: parts.png\nsize: 100, 50\nformat: RGB888\nfilter: Nearest, Linear\nwrap: Repeat, ClampToEdge\n\n"
        "region: plain\nxy: 10, 5\nsize: 20, 10\n"
        "region: trimmed\nxy: 40, 0\nsize: 8, 8\norig: 10, 12\noffset: 1, 2\nindex: 3\n"
        "region: turned\r\nxy: 60, 10\r\nsize: 20, 10\r\nrotate: true\r\n";
    std::string error;
    auto atlas = ReadAtlasText(text, nullptr, &error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->pages.size(), 1u);
    const AtlasPage& page = *atlas->pages[0];
    EXPECT_EQ(page.name, "parts.png");
    EXPECT_EQ(page.format, Format::RGB888);
    EXPECT_EQ(page.minFilter, TextureFilter::Nearest);
    EXPECT_EQ(page.magFilter, TextureFilter::Linear);
    EXPECT_EQ(page.uWrap, TextureWrap::Repeat);
    ASSERT_EQ(atlas->regions.size(), 3u);
    auto plain = atlas->FindRegion("plain");
    // A region refers to its page weakly; the atlas's page list is what keeps the page alive.
    EXPECT_EQ(plain->page.lock(), atlas->pages[0]);
    // On the 100 x 50 page, u = 10 / 100 and u2 = (10 + 20) / 100. The text counts y downwards
    // while v runs upwards, so v = 1 - 5 / 50 = 0.9 and v2 = 1 - 15 / 50 = 0.7.
    EXPECT_FLOAT_EQ(plain->u, 0.1f);
    EXPECT_FLOAT_EQ(plain->v, 0.9f);  // its top, 5 pixels below the page's top
    EXPECT_FLOAT_EQ(plain->u2, 0.3f);
    EXPECT_FLOAT_EQ(plain->v2, 0.7f);
    // Without an "orig" line, the original size is the region's own size.
    EXPECT_EQ(plain->originalWidth, 20);
    auto trimmed = atlas->FindRegion("trimmed");
    EXPECT_EQ(trimmed->originalHeight, 12);
    EXPECT_EQ(trimmed->offsetY, 2);
    EXPECT_EQ(trimmed->index, 3);
    // A turned region's footprint is 10 wide and 20 high; its image's bottom-left corner
    // shows the footprint's top left.
    auto turned = atlas->FindRegion("turned");
    EXPECT_TRUE(turned->rotate);
    // Width and height swap on the page: u2 = (60 + 10) / 100 = 0.7 and v2 = 1 - (10 + 20) / 50 =
    // 0.4. Without the swap they would be 0.8 and 0.6.
    EXPECT_FLOAT_EQ(turned->u2, 0.7f);
    EXPECT_FLOAT_EQ(turned->v2, 0.4f);
    const engine::Vector2 corner = RegionUV(*turned, 0, 0);
    EXPECT_FLOAT_EQ(corner.x, turned->u);
    EXPECT_FLOAT_EQ(corner.y, turned->v);
    EXPECT_EQ(atlas->FindRegion("missing"), nullptr);
}

TEST(AtlasText, AMalformedLineMakesTheWholeTextInvalid) {
    // Line numbers in the errors count from 1. The page without a size is reported where its first
    // region begins, as that is where the size is needed; no texture is given here that could
    // supply it.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"region: early\n", "line 1: a region before any page"},
        {"page: p.png\nsize: 10\n", "line 2: bad page line \"size: 10\""},
        {"page: p.png\nsize: 10, 10\nregion: r\nxy: 1, x\n", "line 4: bad region line \"xy: 1, x\""},
        {"page: p.png\nregion: r\n", "line 2: the page has no size"},
        {"page: p.png\nsize: 4, 4\njust words\n", "line 3: expected \"key: value\""},
        {"page: p.png\nsize: 4, 4\nfilter: Linear, Shiny\n", "line 3: bad page line \"filter: Linear, Shiny\""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(ReadAtlasText(c.text, nullptr, &error), nullptr) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(AtlasText, AnAssetDrawsEachPageWithTheMaterialOfItsTexture) {
    engine::Material normal(engine::Shader::Find("Skeleton/Normal"), "normal");
    auto text = std::make_shared<engine::TextAsset>(
        "two", std::vector<uint8_t>{'p', 'a', 'g', 'e', ':', ' ', 'b', '.', 'p', 'n', 'g', '\n',
                                    'p', 'a', 'g', 'e', ':', ' ', 'a', '.', 'p', 'n', 'g', '\n'});
    // The textures are given in the opposite order to the pages in the text, so matching by
    // position would fail: "b.png" has to find texture "b" by name.
    auto a = std::make_shared<engine::Texture2D>("a", 8, 4);
    auto b = std::make_shared<engine::Texture2D>("b", 16, 2);
    auto asset = AtlasTextAsset::CreateRuntimeInstance(text, {a, b}, normal, false);
    EXPECT_FALSE(asset->IsLoaded());
    ASSERT_EQ(asset->MaterialCount(), 2);
    // The primary material belongs to the first texture given, not to the first page of the text.
    EXPECT_EQ(asset->PrimaryMaterial()->mainTexture(), a);
    EXPECT_EQ(asset->PrimaryMaterial()->shader(), normal.shader());
    auto atlas = asset->GetAtlas();
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->pages[0]->rendererObject->mainTexture(), b);
    // The text gives no size, so the page takes its width from the matched texture, 16 for "b".
    EXPECT_EQ(atlas->pages[0]->width, 16);
    EXPECT_EQ(atlas->pages[1]->rendererObject->mainTexture(), a);
    asset->Clear();
    EXPECT_FALSE(asset->IsLoaded());
    EXPECT_NE(asset->GetAtlas(), atlas);
}

TEST(SkeletonFile, ALinkedMeshMustLinkToAMeshOfItsOwnGeometry) {
    skeletontest::HeroFiles files;
    engine::Material material(engine::Shader::Find("Skeleton/Normal"), "normal");
    auto data = SkeletonFile::Read(files.sources.skeletonFile, {files.Atlas(material)}, 1, nullptr);
    ASSERT_TRUE(data);
    // Skin "b"'s hand links to the default hand; a second linked hand in "empty" that
    // links to "b"'s linked hand makes a chain, and is refused.
    auto linkedHand = std::static_pointer_cast<MeshAttachment>(data->FindSkin("b")->GetAttachment(4, "hand"));
    auto chained = linkedHand->NewLinkedMesh();
    // The parent is set by hand to a mesh that is itself linked, giving the chain that the reader
    // must refuse.
    chained->parentMesh = linkedHand;
    data->FindSkin("empty")->SetAttachment(4, "hand", chained);
    const auto bytes = SkeletonFile::Write(*data);
    std::string error;
    EXPECT_EQ(SkeletonFile::Read(bytes, {}, 1, &error), nullptr);
    EXPECT_EQ(error, "a linked mesh whose parent is not a mesh");
}
