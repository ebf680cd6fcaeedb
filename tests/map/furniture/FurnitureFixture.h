#pragma once
// Worlds for the furniture tests: tables as text assets of an in-memory loader, or the
// demo's own bundles (demo/bundles/v2) built by the bundle builder into a temporary
// folder and loaded through the bundle manager, the resource manager and the pool
// manager, with the map's object-tree factories registered.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "content/bundles/BundleManager.h"
#include "content/pools/PoolManager.h"
#include "content/resources/ResourceManager.h"
#include "foundation/framedriver/CoroutineManager.h"
#include "foundation/scheduling/BXCoroutineMgr.h"
#include "map/MapComponentTypes.h"
#include "platform/engine/Asset.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/ui/UITypes.h"
#include "tests/map/MapInputFixture.h"
#include "tests/support/StubResourceLoader.h"
#include "tools/bundle-builder/BundleBuilder.h"

namespace maptest {

// Text assets by relative path.
class TextLoader final : public bxtest::StubResourceLoader {
public:
    void Put(const std::string& path, const std::string& text) {
        texts_[BX::ResourceManager::Instance()->GetFullPath(path)] = text;
    }
    std::shared_ptr<engine::Asset> Load(std::string_view key, BX::Resource::AssetTypeTest type) override {
        auto it = texts_.find(std::string(key));
        if (it == texts_.end()) return nullptr;
        auto asset = std::make_shared<engine::TextAsset>(it->first, std::vector<uint8_t>(it->second.begin(), it->second.end()));
        return type(asset.get()) ? asset : nullptr;
    }
    bool Exists(std::string_view key) const override { return texts_.count(std::string(key)) != 0; }

private:
    std::map<std::string, std::string> texts_;
};

class TableWorld : public ::testing::Test {
protected:
    void SetUp() override { BX::ResourceManager::Instance()->SetLoader(&loader); }
    engine::Engine eng;
    TextLoader loader;
};

class DemoBundleWorld : public MapInputWorld {
protected:
    void SetUp() override {
        MapInputWorld::SetUp();
        BX::Map::RegisterMapTypes();
        ui::RegisterUITypes();
        engine::LayerMask::SetLayerName(8, "Hide");  // as the application names it
        const std::filesystem::path& out = BuiltBundles();
        ASSERT_FALSE(out.empty());
        eng.application().streamingAssetsPath = out.string();
        auto* bm = BX::BundleManager::Instance();
        bm->bundleManifest = BX::Bundle::BundleManifest::CreateFromFile((out / "Bundles/BundleManifest.dat").string());
        ASSERT_NE(bm->bundleManifest, nullptr);
        BX::CoroutineManager::Instance()->StartRoutine(bm->GetAllAssetBundles());
        ASSERT_TRUE(eng.RunUntil([] { return BX::ResourceManager::Instance()->IsReady(); }, 20));
        Frames(5);  // every bundle of the set open
    }
    void TearDown() override {
        BX::PoolManager::DestroyInstance();
        BX::Yield::BXCoroutineMgr::DestroyInstance();
        // The bundle manager is a plain singleton: its bundles close while the engine exists.
        BX::BundleManager::DestroyInstance();
        engine::LayerMask::ResetLayerNames();
        MapInputWorld::TearDown();
    }

private:
    // The demo set, built once per process (folder paths are kept process-wide), and
    // removed when the process ends; empty when the build failed.
    static const std::filesystem::path& BuiltBundles() {
        struct Built {
            std::filesystem::path out;
            Built() {
                const auto dir = std::filesystem::temp_directory_path() / ("bx-map-demo-" + std::to_string(::getpid()));
                std::filesystem::remove_all(dir);
                if (BX::Tools::BuildBundles({(std::filesystem::path(BX_SOURCE_DIR) / "demo/bundles/v2").string(),
                                             (dir / "Bundles").string(), "", 0}))
                    out = dir;
            }
            ~Built() {
                std::error_code ec;
                if (!out.empty()) std::filesystem::remove_all(out, ec);
            }
        };
        static Built built;
        return built.out;
    }
};

}  // namespace maptest
