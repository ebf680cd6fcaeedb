// Sprite infos from real bundles: which sheet a sprite is guessed in, and the two shared
// materials of sheet images.
#include "content/resources/BXSpritesInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "content/bundles/BundleManager.h"
#include "content/resources/NameHash.h"
#include "content/resources/ResourceManager.h"
#include "foundation/framedriver/CoroutineManager.h"
#include "platform/engine/Engine.h"
#include "tests/support/TempDir.h"
#include "tools/bundle-builder/BundleBuilder.h"

namespace fs = std::filesystem;
using BX::BXSpritesInfo;

namespace {

// The absolute value is taken in 64 bits, so even the hash INT32_MIN has a positive key, and keys
// compare by magnitude rather than by the sign of the hash.
int64_t Key(const std::string& sheet) { return BX::Resource::AbsNameHash(BX::Resource::NameHash(sheet)); }

// Builds the text of a sprite info asset from sprite names. The hashes are sorted as signed
// numbers because FromJson refuses an atlasHash that is not ascending, so the order of the names
// passed in does not matter.
std::string Info(std::initializer_list<const char*> sprites) {
    std::vector<int32_t> hashes;
    for (const char* s : sprites) hashes.push_back(BX::Resource::NameHash(s));
    std::sort(hashes.begin(), hashes.end());
    std::string json = R"({"type": "BXSpritesInfo", "atlasHash": [)";
    // The separator goes before each entry except the first, which also leaves a valid empty array
    // when no sprite is given.
    for (size_t i = 0; i < hashes.size(); ++i) json += (i ? ", " : "") + std::to_string(hashes[i]);
    return json + "]}";
}

}  // namespace

// Two sheets list a sprite of the same name: the sheet with the smaller key wins, also
// when it is loaded after the other one.
TEST(BXSpritesInfoTest, ASpriteOnTwoSheetsIsGuessedOnTheSheetWithTheSmallerKey) {
    bxtest::TempDir dir;
    engine::Engine eng;
    std::string small = "shop", large = "items";
    // Which of the two words has the smaller key depends on the hash, so the names are swapped to
    // fit instead of being assumed. Equal keys would stop the test at the next assertion.
    if (Key(small) > Key(large)) std::swap(small, large);
    ASSERT_LT(Key(small), Key(large));
    const fs::path src = dir.root() / "src";
    auto write = [](const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    };
    // Both sheets list "coin"; "bag" and "star" are on one sheet each and show that the tie rule
    // does not disturb unique sprites.
    write(src / "UI/A" / (large + ".asset"), Info({"coin", "bag"}));
    write(src / "UI/B" / (small + ".asset"), Info({"coin", "star"}));
    // The larger key's bundle comes first in the manifest, so it is loaded first.
    write(src / "bundles.json", R"({"version": "1", "bundles": [{"name": "a.bundle", "files": ["UI/A"]},
                                                               {"name": "b.bundle", "files": ["UI/B"]}]})");
    ASSERT_TRUE(BX::Tools::BuildBundles({src.string(), (dir.root() / "out/Bundles").string(), "", 0}));
    // The path set here is the parent of the Bundles folder that the builder wrote to, not that
    // folder itself.
    eng.application().streamingAssetsPath = (dir.root() / "out").string();
    auto* bm = BX::BundleManager::Instance();
    bm->bundleManifest = BX::Bundle::BundleManifest::CreateFromFile((dir.root() / "out/Bundles/BundleManifest.dat").string());
    ASSERT_NE(bm->bundleManifest, nullptr);
    // Registered before the bundle routine starts, so that the .asset entries it brings in can be
    // decoded into sprite infos.
    BXSpritesInfo::RegisterDecoder();
    BX::CoroutineManager::Instance()->StartRoutine(bm->GetAllAssetBundles());
    eng.RunFrames(3);
    ASSERT_TRUE(BX::ResourceManager::Instance()->IsReady());

    // The guess is a lower-case path ending in .png, though the info was written as an .asset file
    // under UI/B.
    EXPECT_EQ(BXSpritesInfo::GuessSheetname("coin"), "ui/b/" + small + ".png");
    EXPECT_EQ(BXSpritesInfo::GuessSheetname("bag"), "ui/a/" + large + ".png");
    EXPECT_EQ(BXSpritesInfo::GuessSheetname("star"), "ui/b/" + small + ".png");
    EXPECT_EQ(BXSpritesInfo::GuessSheetname("nothing"), std::nullopt);
    // The table counts sheets: three distinct sprite names on two sheets give 2.
    EXPECT_EQ(BXSpritesInfo::TableSize(), 2u);
    BX::BundleManager::DestroyInstance();
}

TEST(BXSpritesInfoTest, TheTwoDefaultMaterials) {
    engine::Engine eng;
    const auto& plain = BXSpritesInfo::defaultMaterial();
    const auto& uv2 = BXSpritesInfo::defaultMaterialUV2();
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(uv2, nullptr);
    EXPECT_EQ(plain->name(), "Default BXSpritesInfo Material");
    EXPECT_EQ(uv2->name(), "Default BXSpritesInfo Material(UV2)");
    for (const auto* m : {plain.get(), uv2.get()}) {
        EXPECT_EQ(m->shader(), engine::Shader::Find("UI/Default(AlphaSplit)"));
        // 20 is 16 + 4, one bit for each of the two flags named in the message.
        EXPECT_EQ(static_cast<int>(m->hideFlags), 20) << "not saved in the editor, not saved in a build";
    }
    EXPECT_FALSE(plain->IsKeywordEnabled("MASKINUV2"));
    EXPECT_TRUE(uv2->IsKeywordEnabled("MASKINUV2"));
    EXPECT_EQ(BXSpritesInfo::defaultMaterial(), plain) << "one shared material";

    // A copy and not a reference: plain refers to the shared slot, which is filled anew below, so
    // comparing with plain would compare the slot with itself. The copy also keeps the old
    // object's memory from being reused at the same address.
    const std::shared_ptr<engine::Material> before = plain;
    engine::DestroyAsset(before);
    const auto& again = BXSpritesInfo::defaultMaterial();
    EXPECT_NE(again, before) << "a destroyed one is made again";
    // A non-null pointer would not prove enough, since a destroyed material can still be held, as
    // before does here.
    EXPECT_TRUE(engine::IsLive(again.get()));
    EXPECT_EQ(again->name(), "Default BXSpritesInfo Material");
}
