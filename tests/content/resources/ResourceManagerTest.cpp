/*
 * Builds real bundles in a temporary folder and loads assets from them through the resource
 * manager, both at once and over several frames. A fixture writes the source files, runs the
 * bundle builder, loads every bundle and then damages one of them on disk. The tests share the
 * singletons for bundles, resources and routines, so the order matters: the manifest and the
 * sprite decoder are set before the bundles load, and the bundles are closed before the engine
 * goes. Two tests need no bundles and check sprite info parsing and the name hash alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/bundles/BundleManager.h"
#include "content/packed/Encryption.h"
#include "content/resources/BXSpritesInfo.h"
#include "content/resources/BundleResourceLoader.h"
#include "content/resources/NameHash.h"
#include "content/resources/ResourceManager.h"
#include "foundation/framedriver/CoroutineManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tools/bundle-builder/BundleBuilder.h"

namespace fs = std::filesystem;
using BX::ResourceManager;

namespace {

// Binary mode keeps the bytes as given; text mode may translate line ends on some platforms and
// would damage the PNG data.
void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Works in place on a copy of the bytes. LoadEncryptBytes has to undo this step, which the test of
// the encrypted twins checks by reading the plain text back.
std::string Scrambled(std::string plain) {
    std::vector<uint8_t> b(plain.begin(), plain.end());
    BX::Util::Encryption::ProcessBytes(b);
    return std::string(b.begin(), b.end());
}

// A PNG header is enough for the engine's texture stand-in (width/height from IHDR).
std::string Png(int w, int h) {
    std::string s = "\x89PNG\r\n\x1a\n";
    // The length is passed because the text starts with zero bytes: without it the string would
    // end at the first one and be empty. The eight bytes are the chunk length 13 and the name
    // IHDR.
    s += std::string("\0\0\0\x0dIHDR", 8);
    // PNG numbers are big-endian, so width 4 becomes the bytes 0, 0, 0, 4.
    for (int v : {w, h}) {
        s += static_cast<char>((v >> 24) & 0xff);
        s += static_cast<char>((v >> 16) & 0xff);
        s += static_cast<char>((v >> 8) & 0xff);
        s += static_cast<char>(v & 0xff);
    }
    return s;
}

class ResourceManagerTest : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("bxrm-" + std::to_string(::getpid()));
    engine::Engine eng;

    void SetUp() override {
        fs::path src = root / "src";
        Write(src / "UI/A.png", Png(4, 2));
        Write(src / "UI/Sub/b.png", Png(1, 1));
        Write(src / "UIX/c.txt", "c");
        Write(src / "UI/Atlas/common.png", Png(8, 8));
        // "gold" is there twice, first 4 by 4 and later 2 by 2, so the width of a loaded sprite
        // tells which of the two was returned.
        Write(src / "UI/Atlas/common.png.sprites", "gold 0 0 4 4\nsilver 4 0 4 4\ngold 0 4 2 2\n");
        // The smaller hash is written first, because an atlasHash that is not ascending is refused
        // and the sheet could then not be guessed.
        Write(src / "UI/Atlas/common.asset",
              R"({"type": "BXSpritesInfo", "atlasHash": [)" + std::to_string(std::min(BX::Resource::NameHash("gold"), BX::Resource::NameHash("silver"))) + "," +
                  std::to_string(std::max(BX::Resource::NameHash("gold"), BX::Resource::NameHash("silver"))) + "]}");
        Write(src / "Lua/main.txt", "plain main");
        Write(src / "Lua/main_e.bytes", Scrambled("secret main"));
        Write(src / "Lua/util.txt", "\xEF\xBB\xBFutil");
        Write(src / "Lua/empty.txt", "");
        // This file gets a bundle of its own, so damaging that bundle leaves broken.txt, which is
        // in lua.bundle, readable.
        Write(src / "Lua/broken_e.bytes", "x");
        Write(src / "Lua/broken.txt", "plain broken");
        Write(src / "Data/x.csv", "a,b");
        // The Lua files are listed one by one; naming the folder would take the broken twin into
        // lua.bundle as well. x.csv is raw and belongs to no bundle.
        Write(src / "bundles.json", R"({"version": "1",
          "bundles": [{"name": "ui.bundle", "files": ["UI", "UIX"]},
                      {"name": "lua.bundle", "files": ["Lua/main.txt", "Lua/main_e.bytes", "Lua/util.txt", "Lua/empty.txt", "Lua/broken.txt"]},
                      {"name": "broken.bundle", "files": ["Lua/broken_e.bytes"]}],
          "raw": ["Data/x.csv"]})");
        ASSERT_TRUE(BX::Tools::BuildBundles({src.string(), (root / "out/Bundles").string(), "", 0}));
        // Corrupt the bundle that holds the twin of broken.txt: indexed, but it cannot open.
        eng.application().streamingAssetsPath = (root / "out").string();
        auto* bm = BX::BundleManager::Instance();
        bm->bundleManifest = BX::Bundle::BundleManifest::CreateFromFile((root / "out/Bundles/BundleManifest.dat").string());
        ASSERT_NE(bm->bundleManifest, nullptr);
        BX::BXSpritesInfo::RegisterDecoder();
        BX::CoroutineManager::Instance()->StartRoutine(bm->GetAllAssetBundles());
        eng.RunFrames(4);
        ASSERT_TRUE(ResourceManager::Instance()->IsReady());
        // Unloaded before its file is changed, so that the next use has to open the damaged file
        // instead of the bundle already in memory.
        bm->UnloadAssetBundle("broken.bundle", true, false);
        {
            // Opened for both reading and writing, which keeps the contents; writing alone would
            // truncate the file. Only the last byte is replaced, and the inner block closes the
            // stream so that the change is on disk before a test loads anything.
            std::fstream f(root / "out/Bundles/broken.bundle", std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(-1, std::ios::end);
            f.put('\x01');
        }
        // Makes sure the index names the bundle for the twin, so that a lookup finds the twin and
        // fails on opening it, and does not just find it absent.
        bm->Asset2AssetBundle.Set("assets/bxresources/lua/broken_e.bytes", "broken.bundle");
    }
    void TearDown() override {
        // The bundle manager is a plain singleton that would outlive the engine's table
        // of open bundle files at exit: its bundles are closed while both exist.
        BX::BundleManager::DestroyInstance();
        fs::remove_all(root);
    }
};

}  // namespace

// Sprite infos come from bundle contents: malformed ones are refused, never thrown.
TEST(BXSpritesInfo, MalformedSettingsAreRefused) {
    // The cases are a type that is not a string, a root that is not an object, a list that is not
    // an array, descending hashes, a hash outside the 32-bit range, and text that is no JSON. In
    // the range case the two numbers do ascend, so the order is not what refuses it.
    for (const char* json : {R"({"type": 5})", R"({"type": null})", R"({"type": ["BXSpritesInfo"]})", R"([1, 2])",
                             R"({"type": "BXSpritesInfo", "atlasHash": "x"})",
                             R"({"type": "BXSpritesInfo", "atlasHash": [2, 1]})",
                             R"({"type": "BXSpritesInfo", "atlasHash": [-1.9e56, 1]})", "not json"}) {
        std::shared_ptr<BX::BXSpritesInfo> info;
        EXPECT_NO_THROW(info = BX::BXSpritesInfo::FromJson("s", json)) << json;
        // Both checks are needed: after an exception info would still be null, and this one alone
        // would pass.
        EXPECT_EQ(info, nullptr) << json;
    }
    auto ok = BX::BXSpritesInfo::FromJson("s", R"({"type": "BXSpritesInfo", "atlasHash": [1, 2]})");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->Contains(2));
}

TEST(NameHash, KnownValuesAndSign) {
    EXPECT_EQ(BX::Resource::NameHash("abc"), 1099313834);
    // The sum is taken in unsigned arithmetic, which wraps modulo 2^32, and is then read as
    // signed. With no characters to mix in, the result is the start value 5381 plus 5381 times the
    // factor, which wraps to 371857150.
    EXPECT_EQ(BX::Resource::NameHash(""), static_cast<int32_t>(5381u + 5381u * 1566083941u));
    // The magnitude 2147483648 does not fit in 32 bits, so the result has to be widened before the
    // sign is removed.
    EXPECT_EQ(BX::Resource::AbsNameHash(INT32_MIN), 2147483648LL);
}

TEST_F(ResourceManagerTest, KeysAreInvariantLowerCaseAndCacheKeysAreAsWritten) {
    auto* rm = ResourceManager::Instance();
    EXPECT_EQ(rm->GetFullPath("UI/A.png"), "assets/bxresources/ui/a.png");
    auto a1 = rm->Load<engine::Texture2D>("UI/A.png", true);
    // The same asset in another spelling: the bundle lookup lowers the case, but the cache does
    // not, so this call adds an entry of its own.
    auto a2 = rm->Load<engine::Texture2D>("ui/a.png", true);
    ASSERT_NE(a1, nullptr);
    EXPECT_EQ(a1->width(), 4);
    EXPECT_EQ(rm->cache().mainStore().size(), 2u) << "two cache entries for one asset key";
    EXPECT_EQ(rm->Load<engine::Sprite>("UI/A.png", true), nullptr) << "a hit of another type gives null";
    EXPECT_EQ(rm->Load("UI/A.png", true), a1) << "an untyped hit gives the cached asset";
}

TEST_F(ResourceManagerTest, MissingPathsStayMissing) {
    auto* rm = ResourceManager::Instance();
    EXPECT_EQ(rm->Load("UI/Nope.png", true), nullptr);
    EXPECT_FALSE(rm->Exists("UI/Nope.png"));
    // Now the index claims that ui.bundle holds the file although the bundle was built without it.
    // The load still has to end in null.
    BX::BundleManager::Instance()->Asset2AssetBundle.Set("assets/bxresources/ui/nope.png", "ui.bundle");
    EXPECT_EQ(rm->Load("UI/Nope.png", true), nullptr);
    EXPECT_TRUE(rm->Exists("UI/Sub/b.png"));
}

TEST_F(ResourceManagerTest, EncryptedTwinsArePreferredAndUnscrambled) {
    auto* rm = ResourceManager::Instance();
    // The plain name is asked for, but main_e.bytes answers, already unscrambled. The two files
    // differ in text, so the result shows which one was read.
    auto main = rm->LoadEncryptBytes("Lua/main.txt");
    ASSERT_TRUE(main);
    EXPECT_EQ(std::string(main->begin(), main->end()), "secret main");
    // There is no util_e.bytes, so the plain file is returned as it is and is not put through the
    // unscrambling.
    auto util = rm->LoadEncryptText("Lua/util.txt");
    ASSERT_TRUE(util);
    EXPECT_EQ(*util, "\xEF\xBB\xBFutil") << "a BOM is kept";
    // An empty file counts as no result, just as an absent one does.
    EXPECT_FALSE(rm->LoadEncryptText("Lua/empty.txt"));
    EXPECT_FALSE(rm->LoadEncryptBytes("Lua/absent.txt"));
    // The twin's bundle fails: null now, then the plain asset.
    engine::LogCapture cap;
    // The order of these two calls is the point: the first one meets the damaged bundle and gives
    // nothing, and only the second falls back to the plain file.
    EXPECT_FALSE(rm->LoadEncryptBytes("Lua/broken.txt"));
    auto again = rm->LoadEncryptBytes("Lua/broken.txt");
    ASSERT_TRUE(again);
    EXPECT_EQ(std::string(again->begin(), again->end()), "plain broken");
}

TEST_F(ResourceManagerTest, SpritesOfASheetAreCachedTogether) {
    auto* rm = ResourceManager::Instance();
    auto gold = rm->LoadSprite("UI/Atlas/common.png", "gold", true);
    ASSERT_NE(gold, nullptr);
    EXPECT_FLOAT_EQ(gold->rect().width, 2) << "two sprites of one name: the loading call returns the later one";
    // The sheet has three entries but two names, and the second "gold" shares a key with the
    // first, so 2 remain.
    EXPECT_EQ(rm->cache().spriteStore().size(), 2u) << "every sprite of the sheet, by key";
    auto silver = rm->LoadSprite("UI/Atlas/common.png", "silver", true);
    ASSERT_NE(silver, nullptr);
    EXPECT_EQ(rm->LoadSprite("UI/Atlas/common.png", "bronze", true), nullptr);
    EXPECT_EQ(rm->LoadSprite("", "silver", true), silver) << "sheet guessed from the sprite infos";
    // No sprite info lists this name, so no sheet can be guessed and the result is null.
    EXPECT_EQ(rm->LoadSprite("", "unknown", true), nullptr);
    ASSERT_NE(BX::BXSpritesInfo::GetSpritesInfo("common"), nullptr);
    // The info was stored as common.asset, but it is found by the bare name and gives the path of
    // the image.
    EXPECT_EQ(BX::BXSpritesInfo::GetSpritesInfo("common")->sheetName, "ui/atlas/common.png");
}

TEST_F(ResourceManagerTest, FolderWalksAndRawFiles) {
    auto* rm = ResourceManager::Instance();
    std::vector<std::string> names;
    rm->ForeachAllInFolder("ui", "", [&](const std::string& n) { names.push_back(n); });
    // Names inside the folder are passed without the folder's own prefix, so
    // "assets/bxresources/ui/sub/b.png" arrives as "sub/b.png".
    EXPECT_NE(std::find(names.begin(), names.end(), "sub/b.png"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "assets/bxresources/uix/c.txt"), names.end())
        << "uix shares the prefix and is passed whole";
    std::vector<std::shared_ptr<engine::Asset>> objs;
    std::vector<std::string> keys;
    // Unlike the walk above, this fills keys with whole asset keys. The extension and the type
    // test both have to match.
    rm->LoadAllInFolder("UI/Sub", ".png", true, &BX::Resource::IsAssetOf<engine::Texture2D>, objs, &keys);
    EXPECT_EQ(keys, std::vector<std::string>{"assets/bxresources/ui/sub/b.png"});
    // The name is relative to the Data folder. Raw files are not bundled, so the result is a path
    // on disk that can be opened directly.
    auto raw = rm->GetNoPackPath("x.csv");
    ASSERT_NE(raw, nullptr);
    EXPECT_TRUE(fs::exists(*raw));
    EXPECT_EQ(rm->GetNoPackPath("nope.csv"), nullptr);
}

TEST_F(ResourceManagerTest, AsyncLoadsShareOneLoaderAndHitsAreReadyAtOnce) {
    auto* rm = ResourceManager::Instance();
    auto w1 = rm->LoadAsync("UI/Sub/b.png", true);
    // Asked for before any frame has run, so the first load cannot have ended. Both requests wait
    // on one loader, which is why one is in flight and not two.
    auto w2 = rm->LoadAsync("UI/Sub/b.png", true);
    EXPECT_FALSE(w1->Ready);
    EXPECT_EQ(BX::Resource::BundleResourceLoader::InFlight(), 1u);
    eng.RunUntil([&] { return w1->Ready && w2->Ready; }, 10);
    ASSERT_NE(w1->Resource, nullptr);
    EXPECT_EQ(w1->Resource, w2->Resource);
    // The asset is cached by now, so the request is ready on return, with no frame in between.
    auto hit = rm->LoadAsync("UI/Sub/b.png", true);
    EXPECT_TRUE(hit->Ready);
    EXPECT_EQ(hit->Resource, w1->Resource);
    auto missing = rm->LoadAsync("UI/None.png", true);
    // A missing asset also becomes ready, with a null resource; otherwise whoever waits for it
    // would never go on.
    eng.RunUntil([&] { return missing->Ready; }, 10);
    EXPECT_EQ(missing->Resource, nullptr);
    EXPECT_EQ(rm->Load("UI/None.png", true), nullptr);
    auto sprite = rm->LoadSpriteAsync("UI/Atlas/common.png", "silver", false);
    eng.RunUntil([&] { return sprite->Ready; }, 10);
    ASSERT_NE(sprite->Resource, nullptr);
    // Asking for one sprite asynchronously stores the whole sheet too, as the direct load does.
    EXPECT_EQ(rm->cache().spriteStore().size(), 2u);
}

// A load whose routine is stopped (the routine manager destroyed mid-way) is no longer
// shared: the next request for the key makes a load of its own, which ends.
TEST_F(ResourceManagerTest, AStoppedAsyncLoadIsNotSharedAfterwards) {
    // The loader is used directly, without the resource manager's cache, so it takes the full
    // lower-case key.
    auto* loader = BX::Resource::BundleResourceLoader::Instance();
    auto stopped = loader->LoadAsync("assets/bxresources/ui/a.png", &BX::Resource::IsAssetOf<engine::Asset>);
    // Loading one asset and loading all for the same key are separate loads, so two are in flight.
    auto stoppedAll = loader->LoadAllAsync("assets/bxresources/ui/a.png", &BX::Resource::IsAssetOf<engine::Asset>);
    EXPECT_EQ(BX::Resource::BundleResourceLoader::InFlight(), 2u);
    // Destroying the manager drops both routines before they finish. Their entries have to go with
    // them, or a later request would join a load that never ends.
    BX::CoroutineManager::DestroyInstance();
    EXPECT_EQ(BX::Resource::BundleResourceLoader::InFlight(), 0u);
    auto again = loader->LoadAsync("assets/bxresources/ui/a.png", &BX::Resource::IsAssetOf<engine::Asset>);
    auto againAll = loader->LoadAllAsync("assets/bxresources/ui/a.png", &BX::Resource::IsAssetOf<engine::Asset>);
    EXPECT_NE(again.get(), stopped.get());
    EXPECT_NE(againAll.get(), stoppedAll.get());
    eng.RunUntil([&] { return again->Ready && againAll->Ready; }, 10);
    EXPECT_TRUE(again->Ready);
    EXPECT_NE(again->Resource, nullptr);
    ASSERT_NE(againAll->Resources, nullptr);
    EXPECT_FALSE(againAll->Resources->empty());
    // The stopped load is not completed by the new one: its result stays unready, so nobody should
    // wait on it after the stop.
    EXPECT_FALSE(stopped->Ready);
    EXPECT_EQ(BX::Resource::BundleResourceLoader::InFlight(), 0u);
}

TEST_F(ResourceManagerTest, ResourcePathIndexesFileNames) {
    auto* p = BX::BXResourcePath::Instance();
    p->LoadAssetPath("/ui/sub");
    // The lookup ignores case and returns the stored lower-case path without the leading slash
    // that was passed in.
    EXPECT_EQ(p->GetAssetPath("B.PNG").value_or(""), "ui/sub/b.png");
    EXPECT_FALSE(p->GetAssetPath("zzz.png"));
    // Indexing the same folder again throws and is not a silent repeat, so a caller has to load
    // each folder once.
    EXPECT_THROW(p->LoadAssetPath("/ui/sub"), std::runtime_error);
}
