/*
 * Opens, tracks and closes asset bundles for the manifest in force. One index maps bundle names to
 * open bundles, another maps asset names to bundle names. Blocking requests load on the spot,
 * while asynchronous ones share one tracker per name until its routine ends. A load that fails is
 * recorded too, as a null entry, so presence in the index means "tried", not "usable". The
 * manifest therefore has to be set before bundles are requested: a name asked for earlier is
 * recorded as null and stays so until it is unloaded.
 */
#include "content/bundles/BundleManager.h"

#include <algorithm>

#include "foundation/framedriver/CoroutineManager.h"

namespace BX {

// Only the asset index is emptied; open bundles stay open and recorded.
void BundleManager::Init() { Asset2AssetBundle.Clear(); }

std::string BundleManager::BundleVersion() const { return bundleManifest ? bundleManifest->BundleVersion : "None"; }

// Null has three causes: no manifest, no record of that name, or a record whose Location has no
// local folder.
std::shared_ptr<const std::string> BundleManager::PathOf(const std::string& bundleName) const {
    if (!bundleManifest) return nullptr;
    auto rec = bundleManifest->GetBundleData(bundleName);
    return rec ? rec->BundlePath() : nullptr;
}

void BundleManager::IndexAssets(const BundleRef& bundle, const std::string& bundleName) {
    if (!bundle) return;
    for (const std::string& asset : bundle->GetAllAssetNames()) Asset2AssetBundle.Set(asset, bundleName);
}

engine::Routine BundleManager::GetAllAssetBundles() {
    Asset2AssetBundle.Clear();
    if (!bundleManifest) co_return;
    for (const auto& rec : bundleManifest->GetAllBundleData()) {
        if (!rec->IsAssetBundle()) continue;
        // Yields before the lookup, so a bundle that is already open or fails to open costs a
        // frame as well.
        co_yield nullptr;
        BundleRef bundle;
        if (const BundleRef* open = loadedAssetBundles.Find(rec->Name)) {
            bundle = *open;  // already open: not opened a second time
        } else if (auto path = rec->BundlePath()) {
            bundle = engine::AssetBundle::LoadFromFile(*path);
            loadedAssetBundles.Set(rec->Name, bundle);
        }
        // Bundles that were open before are indexed again too, because the asset index was emptied
        // at the start.
        IndexAssets(bundle, rec->Name);
    }
}

BundleManager::BundleRef BundleManager::LoadAssetBundle(const std::string& name) {
    if (const BundleRef* open = loadedAssetBundles.Find(name)) return *open;
    auto path = PathOf(name);
    BundleRef bundle = path ? engine::AssetBundle::LoadFromFile(*path) : nullptr;
    loadedAssetBundles.Set(name, bundle);
    return bundle;
}

// Dependencies are loaded only when the name has no entry yet. A bundle opened earlier through
// LoadAssetBundle is returned as it is, without a look at its dependencies.
BundleManager::BundleRef BundleManager::GetAssetBundle(const std::string& name) {
    if (const BundleRef* open = loadedAssetBundles.Find(name)) return *open;
    LoadAssetBundle(name);
    for (const std::string& dep : CollectAssetBundleDependencies(name)) LoadAssetBundle(dep);
    const BundleRef* open = loadedAssetBundles.Find(name);
    return open ? *open : nullptr;
}

// Gives the direct dependencies only, in record order, without repeats and without those already
// recorded. If the record lists B, C, B and C is open, the result is just B.
std::vector<std::string> BundleManager::CollectAssetBundleDependencies(const std::string& name) const {
    std::vector<std::string> out;
    if (!bundleManifest) return out;
    auto rec = bundleManifest->GetBundleData(name);
    if (!rec) return out;
    for (const std::string& dep : rec->Dependencies)
        if (!loadedAssetBundles.Contains(dep) && std::find(out.begin(), out.end(), dep) == out.end()) out.push_back(dep);
    return out;
}

std::shared_ptr<Yield::WaitForBundleLoad> BundleManager::GetAssetBundleAsync(const std::string& name) {
    if (const BundleRef* open = loadedAssetBundles.Find(name)) return WaitForBundleLoadCacheInternal::Create(name, *open);
    return WaitForBundleLoadInternal::Create(name);
}

std::shared_ptr<BundleManager::WaitForBundleLoadCacheInternal> BundleManager::WaitForBundleLoadCacheInternal::Create(
    const std::string& path, BundleRef bundle) {
    auto w = std::make_shared<WaitForBundleLoadCacheInternal>(path);
    w->Bundle = std::move(bundle);
    return w;
}

std::map<std::string, std::shared_ptr<BundleManager::WaitForBundleLoadInternal>>&
BundleManager::WaitForBundleLoadInternal::trackerCache() {
    // Never destroyed: routines still suspended at exit release their entries into it.
    static auto* cache = new std::map<std::string, std::shared_ptr<WaitForBundleLoadInternal>>;
    return *cache;
}

// The tracker is put into the cache by LoadRoutine, not here, so sharing begins once the routine
// has run its first lines.
std::shared_ptr<BundleManager::WaitForBundleLoadInternal> BundleManager::WaitForBundleLoadInternal::Create(
    const std::string& path) {
    auto& cache = trackerCache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto w = std::make_shared<WaitForBundleLoadInternal>(path);
    CoroutineManager::Instance()->StartRoutine(LoadRoutine(w));
    return w;
}

// The tracker is taken by value so that the coroutine frame keeps it alive across suspensions.
// Waiters are released when the routine ends, which is after the dependencies have been waited
// for, not as soon as the bundle itself is open.
engine::Routine BundleManager::LoadRoutine(std::shared_ptr<WaitForBundleLoadInternal> w) {
    auto& cache = WaitForBundleLoadInternal::trackerCache();
    cache[w->Path] = w;
    // However the routine ends (also when it is stopped), its waiters are released and a
    // later request starts a new load instead of sharing one that will never finish.
    struct Release {
        std::shared_ptr<WaitForBundleLoadInternal> w;
        ~Release() {
            auto& cache = WaitForBundleLoadInternal::trackerCache();
            // The identity test keeps this routine from removing a different tracker that has
            // since been entered under the same name.
            if (auto it = cache.find(w->Path); it != cache.end() && it->second == w) cache.erase(it);
            w->Ready = true;
        }
    } release{w};
    BundleManager* mgr = Instance();
    if (auto path = mgr->PathOf(w->Path)) {
        auto req = engine::AssetBundle::LoadFromFileAsync(*path);
        co_yield req;
        w->Bundle = req->assetBundle;
    }
    mgr = Instance();
    // Recorded before the dependencies are waited for. If A and B need each other, B's routine
    // finds A already recorded and does not wait for it, so the two cannot block each other for
    // ever.
    mgr->loadedAssetBundles.Set(w->Path, w->Bundle);
    for (const std::string& dep : mgr->CollectAssetBundleDependencies(w->Path)) {
        // The list was made before the first wait, so a dependency may have been opened by another
        // caller in the meantime.
        if (Instance()->IsOpen(dep)) continue;
        co_yield std::static_pointer_cast<engine::CustomYieldInstruction>(WaitForBundleLoadInternal::Create(dep));
    }
}

// False means the name had no entry. With unloadAllDependingAssetBundles the bundles that list
// this one are closed as well, and then those that list them: if A needs B and B needs C,
// unloading C closes B and then A.
bool BundleManager::UnloadAssetBundle(const std::string& name, bool unloadAllLoadedObjects,
                                      bool unloadAllDependingAssetBundles) {
    const BundleRef* open = loadedAssetBundles.Find(name);
    if (!open) return false;
    BundleRef bundle = *open;
    if (bundle) {
        for (const std::string& asset : bundle->GetAllAssetNames()) Asset2AssetBundle.Erase(asset);
        bundle->Unload(unloadAllLoadedObjects);
    }
    // Erased before the recursion below, which is what ends it on circular dependencies: a name
    // met a second time has no entry and returns false.
    loadedAssetBundles.Erase(name);
    if (!unloadAllDependingAssetBundles || !bundleManifest) return true;
    // Collected first, because each recursive call erases entries from the index that ForEach is
    // walking.
    std::vector<std::string> dependants;
    loadedAssetBundles.ForEach([&](const std::string& other, const BundleRef&) {
        auto rec = bundleManifest->GetBundleData(other);
        if (rec && std::find(rec->Dependencies.begin(), rec->Dependencies.end(), name) != rec->Dependencies.end())
            dependants.push_back(other);
    });
    for (const std::string& d : dependants) UnloadAssetBundle(d, unloadAllLoadedObjects, true);
    return true;
}

// Null entries from failed loads are skipped here but cleared with the rest, so those names can be
// tried again.
void BundleManager::UnloadAllAssetBundles() {
    loadedAssetBundles.ForEach([](const std::string&, const BundleRef& b) {
        if (b) b->Unload(true);
    });
    loadedAssetBundles.Clear();
}

// The strings are taken by value because the coroutine outlives the call that starts it. The path
// comes from the caller, not the manifest, and is ignored when the name is already recorded.
engine::Routine BundleManager::LoadCustomBundle(std::string bundlePath, std::string bundleName) {
    if (loadedAssetBundles.Contains(bundleName)) co_return;
    auto req = engine::AssetBundle::LoadFromFileAsync(bundlePath);
    co_yield req;
    BundleManager* mgr = Instance();
    mgr->loadedAssetBundles.Set(bundleName, req->assetBundle);
    mgr->IndexAssets(req->assetBundle, bundleName);
}

}  // namespace BX
