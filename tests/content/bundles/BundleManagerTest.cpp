/*
 * Checks the bundle manager and its records against real bundles built in a temporary folder. The
 * fixture writes source files, runs the bundle builder over them and puts the resulting manifest
 * on the BundleManager singleton, which needs it before a test asks for bundles. The tests open
 * bundles through a coroutine, directly and through shared requests, following the chain from
 * c.bundle to a.bundle to b.bundle when opening and when unloading. Coroutines and async loads
 * move on as the test steps the engine, so frames can be counted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "content/bundles/BundleManager.h"
#include "foundation/framedriver/CoroutineManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tools/bundle-builder/BundleBuilder.h"

namespace fs = std::filesystem;
using BX::BundleManager;

namespace {

void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// Built-in content: A depends on B, C on A; two raw files.
class BundleManagerTest : public ::testing::Test {
protected:
    fs::path root = fs::temp_directory_path() / ("bxbm-" + std::to_string(::getpid()));
    engine::Engine eng;

    void SetUp() override {
        fs::path src = root / "src";
        Write(src / "UI/A.txt", "a");
        Write(src / "UI/A2.txt", "a2");
        Write(src / "Lua/b.txt", "b");
        Write(src / "C/c.txt", "c");
        Write(src / "one.csv", "1");
        Write(src / "two.csv", "2");
        Write(src / "bundles.json", R"({"version": "1.0",
          "bundles": [{"name": "a.bundle", "files": ["UI"], "dependencies": ["b.bundle"]},
                      {"name": "b.bundle", "files": ["Lua"]},
                      {"name": "c.bundle", "files": ["C"], "dependencies": ["a.bundle", "a.bundle"]}],
          "raw": ["one.csv", "two.csv"]})");
        ASSERT_TRUE(BX::Tools::BuildBundles({(src).string(), (root / "out/Bundles").string(), "", 0}));
        eng.application().streamingAssetsPath = (root / "out").string();
        BundleManager::Instance()->bundleManifest =
            BX::Bundle::BundleManifest::CreateFromFile((root / "out/Bundles/BundleManifest.dat").string());
        ASSERT_NE(BundleManager::Instance()->bundleManifest, nullptr);
    }
    void TearDown() override { fs::remove_all(root); }
};

}  // namespace

TEST(BundleManagerNoManifest, VersionIsNone) {
    EXPECT_EQ(BundleManager::Instance()->BundleVersion(), "None");
}

TEST_F(BundleManagerTest, GetAllAssetBundlesOpensOnePerFrameInManifestOrder) {
    auto* m = BundleManager::Instance();
    EXPECT_EQ(m->BundleVersion(), "1.0");
    bool done = false;
    // The lambda captures nothing and takes both values as parameters: a coroutine's frame keeps
    // its parameters, while captures would die with the temporary closure. The flag is a
    // reference, so it must outlive the routine.
    BX::CoroutineManager::Instance()->StartRoutine([](BundleManager* m, bool& d) -> engine::Routine {
        co_yield m->GetAllAssetBundles();
        d = true;
    }(m, done));
    int frames = 0;
    while (!done && frames < 10) {
        eng.Step(0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, 3) << "three asset bundles, raw files cost no frame";
    std::vector<std::string> order;
    m->Asset2AssetBundle.ForEach([&](const std::string& asset, const std::string& bundle) { order.push_back(bundle + ":" + asset); });
    // Manifest order, not dependency order: a.bundle comes before the b.bundle it depends on.
    EXPECT_EQ(order, (std::vector<std::string>{"a.bundle:assets/bxresources/ui/a.txt", "a.bundle:assets/bxresources/ui/a2.txt",
                                               "b.bundle:assets/bxresources/lua/b.txt", "c.bundle:assets/bxresources/c/c.txt"}));
    EXPECT_TRUE(m->Exists("assets/bxresources/lua/b.txt"));
    // Unloading closes the bundles but keeps the asset table, so the asset is still known and its
    // bundle can be opened again.
    m->UnloadAllAssetBundles();
    EXPECT_TRUE(m->Exists("assets/bxresources/lua/b.txt"));
    EXPECT_NE(m->GetAssetBundle("b.bundle"), nullptr);
}

TEST_F(BundleManagerTest, SynchronousOpenFollowsDependenciesOnce) {
    auto* m = BundleManager::Instance();
    // Only direct dependencies come back, so b.bundle, needed by a.bundle, is absent, and
    // a.bundle, listed twice in the manifest, appears once.
    EXPECT_EQ(m->CollectAssetBundleDependencies("c.bundle"), std::vector<std::string>{"a.bundle"});
    // The count is static to the class, so the test measures a difference: a.bundle and b.bundle
    // make 2, and the second request for a.bundle adds none.
    int before = engine::AssetBundle::openCount();
    auto a = m->GetAssetBundle("a.bundle");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(m->IsOpen("b.bundle"));
    EXPECT_EQ(m->GetAssetBundle("a.bundle"), a);
    EXPECT_EQ(engine::AssetBundle::openCount() - before, 2);
    // a.bundle depends on b.bundle, but that one is open by now and is left out of the result.
    EXPECT_TRUE(m->CollectAssetBundleDependencies("a.bundle").empty());
}

TEST_F(BundleManagerTest, AsyncRequestsShareOneLoadAndWaitForDependencies) {
    auto* m = BundleManager::Instance();
    engine::AssetBundle::SetAsyncFrames(2);
    int before = engine::AssetBundle::openCount();
    auto w1 = m->GetAssetBundleAsync("a.bundle");
    auto w2 = m->GetAssetBundleAsync("a.bundle");
    EXPECT_EQ(w1, w2);
    EXPECT_TRUE(w1->keepWaiting());
    // Two frames open a.bundle itself; its request goes on waiting for b.bundle, which may take
    // three more.
    eng.RunFrames(2);
    EXPECT_TRUE(m->IsOpen("a.bundle"));
    EXPECT_TRUE(w1->keepWaiting()) << "b.bundle is not open yet";
    eng.RunFrames(3);
    EXPECT_FALSE(w1->keepWaiting());
    EXPECT_TRUE(m->IsOpen("b.bundle"));
    EXPECT_NE(w1->Bundle, nullptr);
    EXPECT_EQ(engine::AssetBundle::openCount() - before, 2);
    auto cached = m->GetAssetBundleAsync("a.bundle");
    EXPECT_FALSE(cached->keepWaiting());
    EXPECT_EQ(cached->Bundle, w1->Bundle);
}

TEST_F(BundleManagerTest, AStoppedAsyncLoadReleasesItsWaitersAndIsNotSharedAfterwards) {
    auto* m = BundleManager::Instance();
    engine::AssetBundle::SetAsyncFrames(2);
    auto stopped = m->GetAssetBundleAsync("b.bundle");
    ASSERT_TRUE(stopped->keepWaiting());
    BX::CoroutineManager::DestroyInstance();  // its routines stop with it
    eng.Step(1.0f / 30);
    EXPECT_FALSE(stopped->keepWaiting()) << "a waiter of a stopped load waits for ever";
    auto fresh = m->GetAssetBundleAsync("b.bundle");
    // A new request must start its own load, since the stopped one will never deliver a bundle.
    EXPECT_NE(fresh, stopped);
    ASSERT_TRUE(eng.RunUntil([&] { return !fresh->keepWaiting(); }, 20));
    EXPECT_NE(fresh->Bundle, nullptr);
}

TEST_F(BundleManagerTest, UnloadSpreadsToEveryDependant) {
    auto* m = BundleManager::Instance();
    m->GetAssetBundle("c.bundle");
    m->GetAssetBundle("a.bundle");
    m->GetAssetBundle("b.bundle");
    // With the last argument true the unload climbs the chain: b.bundle takes a.bundle with it,
    // and a.bundle takes c.bundle. The later unload returns false because b.bundle is already
    // closed.
    m->UnloadAssetBundle("b.bundle", false, true);
    EXPECT_FALSE(m->IsOpen("a.bundle"));
    EXPECT_FALSE(m->IsOpen("b.bundle"));
    EXPECT_FALSE(m->IsOpen("c.bundle"));
    EXPECT_FALSE(m->UnloadAssetBundle("b.bundle", false, false));
}

TEST_F(BundleManagerTest, ValidityOfRecords) {
    auto manifest = BundleManager::Instance()->bundleManifest;
    auto rec = manifest->GetBundleData("a.bundle");
    EXPECT_TRUE(rec->IsBundleValid(BX::Bundle::CheckFull)) << "streaming records are trusted";
    // The same files as installed copies.
    eng.application().persistentDataPath = (root / "inst").string();
    // The record now points at the installed folder under persistentDataPath, where even a check
    // with no flags needs the file to exist.
    rec->Location = BX::Bundle::BundleLocation::Persistent;
    EXPECT_FALSE(rec->IsBundleValid(0)) << "no copy in the installed folder yet";
    fs::create_directories(root / "inst/Bundles");
    auto copy = root / "inst/Bundles/a.bundle";
    fs::copy_file(root / "out/Bundles/a.bundle", copy);
    EXPECT_TRUE(rec->IsBundleValid(BX::Bundle::CheckFull));
    std::string upper = rec->FileCRC;
    for (char& c : upper) c = static_cast<char>(std::toupper(c));
    rec->FileCRC = upper;
    EXPECT_TRUE(rec->IsBundleValid(BX::Bundle::CheckFileCRC)) << "digests compare ignoring case";
    {
        // Overwrites the last byte in place, so the size stays the same and the digest has to show
        // the change. The inner block closes the stream, which writes the byte out before the
        // check reads the file.
        std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(-1, std::ios::end);
        f.put('\x7f');
    }
    engine::LogCapture cap;
    EXPECT_FALSE(rec->IsBundleValid(BX::Bundle::CheckFileCRC));
    EXPECT_TRUE(cap.ContainsFragment("[BundleData] Invalid Bundle CRC("));
    rec->FileCRC = "";
    EXPECT_FALSE(rec->IsBundleValid(BX::Bundle::CheckLoadBundle));
    EXPECT_TRUE(cap.ContainsFragment("[BundleData] Invalid Bundle "));
    // A record located on the server fails even with no flags, although the installed file is
    // there.
    rec->Location = BX::Bundle::BundleLocation::Server;
    EXPECT_FALSE(rec->IsBundleValid(0));
}
