#pragma once
// The manifest in force, the open asset bundles, and the index from asset name to the
// bundle that holds it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/bundles/BundleManifest.h"
#include "content/bundles/OrderedIndex.h"
#include "foundation/singleton/Singleton.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Routine.h"

namespace BX::Yield {

// Waits for a bundle to be open; Bundle is the open bundle or null.
class WaitForBundleLoad : public engine::CustomYieldInstruction {
public:
    explicit WaitForBundleLoad(std::string path) : Path(std::move(path)) {}
    std::string Path;
    std::shared_ptr<engine::AssetBundle> Bundle;
};

}  // namespace BX::Yield

namespace BX {

class BundleManager : public Singleton<BundleManager> {
public:
    using BundleRef = std::shared_ptr<engine::AssetBundle>;

    // A bundle that was open already: never waits.
    class WaitForBundleLoadCacheInternal final : public Yield::WaitForBundleLoad {
    public:
        using WaitForBundleLoad::WaitForBundleLoad;
        static std::shared_ptr<WaitForBundleLoadCacheInternal> Create(const std::string& path, BundleRef bundle);
        bool keepWaiting() override { return false; }
    };
    // A load in flight, shared by every caller that asks for the bundle meanwhile.
    class WaitForBundleLoadInternal final : public Yield::WaitForBundleLoad {
    public:
        using WaitForBundleLoad::WaitForBundleLoad;
        static std::shared_ptr<WaitForBundleLoadInternal> Create(const std::string& path);
        bool keepWaiting() override { return !Ready; }
        bool Ready = false;
        static std::map<std::string, std::shared_ptr<WaitForBundleLoadInternal>>& trackerCache();
    };

    void Init() override;

    std::shared_ptr<Bundle::BundleManifest> bundleManifest;

    // The manifest's version, "None" without a manifest in force.
    std::string BundleVersion() const;

    // Opens every asset bundle of the manifest in force, one per frame, and indexes them.
    engine::Routine GetAllAssetBundles();
    bool Exists(std::string_view resourceName) const { return Asset2AssetBundle.Contains(resourceName); }
    // Null when the index does not know the asset.
    const std::string* GetAssetBundleName(std::string_view assetFullPath) const {
        return Asset2AssetBundle.Find(assetFullPath);
    }
    BundleRef GetAssetBundle(const std::string& assetBundleName);
    BundleRef LoadAssetBundle(const std::string& assetBundleName);
    std::vector<std::string> CollectAssetBundleDependencies(const std::string& assetBundleName) const;
    std::shared_ptr<Yield::WaitForBundleLoad> GetAssetBundleAsync(const std::string& assetBundleName);
    bool UnloadAssetBundle(const std::string& assetBundleName, bool unloadAllLoadedObjects,
                           bool unloadAllDependingAssetBundles);
    void UnloadAllAssetBundles();
    engine::Routine LoadCustomBundle(std::string bundlePath, std::string bundleName);

    bool IsOpen(const std::string& name) const { return loadedAssetBundles.Contains(name); }

    // Asset name (lower-case asset key) -> bundle name, in load order.
    Bundle::detail::OrderedIndex<std::string> Asset2AssetBundle;

private:
    void IndexAssets(const BundleRef& bundle, const std::string& bundleName);
    std::shared_ptr<const std::string> PathOf(const std::string& bundleName) const;
    static engine::Routine LoadRoutine(std::shared_ptr<WaitForBundleLoadInternal> w);

    Bundle::detail::OrderedIndex<BundleRef> loadedAssetBundles;
};

}  // namespace BX
