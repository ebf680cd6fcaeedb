/*
 * Finds the bundle that holds an asset key, loads the asset with its sub-assets, keeps what passes
 * the type test and runs the shader fix-up on it. The direct calls do this at once. The
 * asynchronous ones hand out a wait object and start a routine that waits for the bundle, then one
 * more frame, before filling it. Two static trackers list the running routines, so that requests
 * for the same path and type share one wait object until its routine ends.
 */
#include "content/resources/BundleResourceLoader.h"

#include "content/bundles/BundleManager.h"
#include "content/bundles/BundleShaderHelper.h"
#include "foundation/framedriver/CoroutineManager.h"
#include "foundation/text/AsciiCase.h"
#include "platform/engine/Engine.h"

namespace BX::Resource {
namespace {

using Key = std::pair<std::string, AssetTypeTest>;
// Never destroyed: a routine's frame may go after the statics at exit.
std::map<Key, std::shared_ptr<Yield::WaitForAssetLoad>>& Tracker() {
    // The address of the test function stands for the type, so one path requested as two types
    // makes two entries and two loads.
    static auto* m = new std::map<Key, std::shared_ptr<Yield::WaitForAssetLoad>>;
    return *m;
}
std::map<Key, std::shared_ptr<Yield::WaitForAllAssetsLoad>>& TrackerAll() {
    static auto* m = new std::map<Key, std::shared_ptr<Yield::WaitForAllAssetsLoad>>;
    return *m;
}

// Lists a load in its tracker for as long as its routine lives. A routine that is
// stopped (its manager destroyed) leaves no wait object behind that would never turn
// ready for the later requests of its key.
template <class W>
class Tracked {
public:
    Tracked(std::map<Key, std::shared_ptr<W>>& tracker, std::shared_ptr<W> w, AssetTypeTest type)
        : tracker_(tracker), key_(w->Path, type), w_(std::move(w)) {
        tracker_[key_] = w_;
    }
    ~Tracked() {
        auto it = tracker_.find(key_);
        // Erases the entry only while it still holds this load; one put there since by another
        // routine for the same key stays.
        if (it != tracker_.end() && it->second == w_) tracker_.erase(it);
    }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

private:
    std::map<Key, std::shared_ptr<W>>& tracker_;
    // Must stay declared before w_: members are initialised in this order, and key_ reads w->Path
    // before w is moved away.
    Key key_;
    std::shared_ptr<W> w_;
};

std::string Lower(std::string_view s) { return Text::AsciiLower(s); }

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool EndsWith(std::string_view s, std::string_view p) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the ending.
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

std::shared_ptr<engine::AssetBundle> BundleFor(std::string_view key) {
    BundleManager* bm = BundleManager::Instance();
    const std::string* name = bm->GetAssetBundleName(key);
    if (!name || name->empty()) return nullptr;
    return bm->GetAssetBundle(*name);
}

// The first asset of the type, with the shader fix-up every loaded object gets.
std::shared_ptr<engine::Asset> FirstOf(const std::vector<std::shared_ptr<engine::Asset>>& all, AssetTypeTest type) {
    for (const auto& a : all) {
        // Passes over null entries and other types, so a request for a sub-asset's type gets past
        // a main asset of another type. Only the asset returned is fixed up.
        if (!a || !type(a.get())) continue;
        Bundle::BundleShaderHelper::FixObject(a);
        return a;
    }
    return nullptr;
}

// Every asset of the type, fixed up.
std::shared_ptr<std::vector<std::shared_ptr<engine::Asset>>> AllOf(const std::vector<std::shared_ptr<engine::Asset>>& all,
                                                                   AssetTypeTest type) {
    auto out = std::make_shared<std::vector<std::shared_ptr<engine::Asset>>>();
    for (const auto& a : all)
        if (a && type(a.get())) out->push_back(a);
    Bundle::BundleShaderHelper::FixObjects(*out);
    return out;
}

}  // namespace

// Counts entries, not paths: one path loading both through LoadAsync and LoadAllAsync counts as 2.
size_t BundleResourceLoader::InFlight() { return Tracker().size() + TrackerAll().size(); }

// Ready means that the index holds at least one asset; no bundle need be loaded yet.
bool BundleResourceLoader::IsReady() const { return BundleManager::Instance()->Asset2AssetBundle.size() > 0; }

std::shared_ptr<engine::Asset> BundleResourceLoader::Load(std::string_view path, AssetTypeTest type) {
    auto bundle = BundleFor(path);
    if (!bundle) return nullptr;
    return FirstOf(bundle->LoadAssetWithSubAssets(path), type);
}

std::shared_ptr<std::vector<std::shared_ptr<engine::Asset>>> BundleResourceLoader::LoadAll(std::string_view path,
                                                                                             AssetTypeTest type) {
    auto bundle = BundleFor(path);
    if (!bundle) return nullptr;
    // Gives an empty list when the bundle is there but nothing is of the type; null means that no
    // bundle was found.
    return AllOf(bundle->LoadAssetWithSubAssets(path), type);
}

bool BundleResourceLoader::Exists(std::string_view path) const { return BundleManager::Instance()->Exists(path); }

void BundleResourceLoader::LoadAllInFolder(std::string_view folderPath, std::string_view extName, AssetTypeTest type,
                                           std::vector<std::shared_ptr<engine::Asset>>& loadedObjects,
                                           std::vector<std::string>& loadedPaths) {
    // Invariant lower-casing: culture rules would change the prefix under some locales.
    std::string prefix = Lower(std::string("Assets/BXResources/") + std::string(folderPath));
    std::string ext = Lower(extName);
    BundleManager* bm = BundleManager::Instance();
    std::vector<std::pair<std::string, std::string>> matches;
    bm->Asset2AssetBundle.ForEach([&](const std::string& key, const std::string& bundle) {
        // A plain text prefix: "UI" becomes assets/bxresources/ui, and an empty folder takes every
        // key below the root. An empty extension accepts all endings.
        if (StartsWith(key, prefix) && (ext.empty() || EndsWith(key, ext))) matches.emplace_back(key, bundle);
    });
    // Bundles are fetched after the index walk, so nothing done while loading them happens inside
    // ForEach.
    for (auto& [key, bundleName] : matches) {
        auto bundle = bm->GetAssetBundle(bundleName);
        if (!bundle) continue;
        if (auto a = FirstOf(bundle->LoadAssetWithSubAssets(key), type)) {
            // Both lists grow together, so equal indices belong together when they start at equal
            // length. They are appended to, not cleared, and a key without a match adds to
            // neither.
            loadedObjects.push_back(a);
            loadedPaths.push_back(key);
        }
    }
}

void BundleResourceLoader::ForeachAllInFolder(std::string_view folderPath, std::string_view extName,
                                              const std::function<void(const std::string&)>& action) {
    std::string prefix = Lower(std::string("Assets/BXResources/") + std::string(folderPath));
    std::string ext = Lower(extName);
    // folderPath comes without an ending slash: for "ui" the cut is assets/bxresources/ui/, and
    // the key assets/bxresources/ui/a.png is reported as a.png.
    std::string cut = prefix + "/";
    std::vector<std::string> names;
    BundleManager::Instance()->Asset2AssetBundle.ForEach([&](const std::string& key, const std::string&) {
        if (!StartsWith(key, prefix) || (!ext.empty() && !EndsWith(key, ext))) return;
        std::string rel = key;
        for (size_t at; !cut.empty() && (at = rel.find(cut)) != std::string::npos;) rel.erase(at, cut.size());
        if (!rel.empty()) names.push_back(std::move(rel));
    });
    // Runs after the index walk, so action may itself call code that uses the index.
    if (action)
        for (const auto& n : names) action(n);
}

std::shared_ptr<Yield::WaitForAssetLoad> BundleResourceLoader::LoadAsync(const std::string& path, AssetTypeTest type) {
    // The entry found here is made by the routine's own first step, through Tracked, and not by
    // this method.
    if (auto it = Tracker().find({path, type}); it != Tracker().end()) return it->second;
    auto w = std::make_shared<Yield::WaitForAssetLoad>(path);
    CoroutineManager::Instance()->StartRoutine(LoadRoutine(w, type));
    return w;
}

std::shared_ptr<Yield::WaitForAllAssetsLoad> BundleResourceLoader::LoadAllAsync(const std::string& path,
                                                                                 AssetTypeTest type) {
    if (auto it = TrackerAll().find({path, type}); it != TrackerAll().end()) return it->second;
    auto w = std::make_shared<Yield::WaitForAllAssetsLoad>(path);
    CoroutineManager::Instance()->StartRoutine(LoadAllRoutine(w, type));
    return w;
}

// Takes w by value so that the coroutine frame owns a share: the wait object lives until the
// routine ends even if the requester drops it.
engine::Routine BundleResourceLoader::LoadRoutine(std::shared_ptr<Yield::WaitForAssetLoad> w, AssetTypeTest type) {
    Tracked<Yield::WaitForAssetLoad> tracked(Tracker(), w, type);
    const std::string* name = BundleManager::Instance()->GetAssetBundleName(w->Path);
    if (name && !name->empty()) {
        auto bw = BundleManager::Instance()->GetAssetBundleAsync(*name);
        co_yield std::static_pointer_cast<engine::CustomYieldInstruction>(bw);
        if (bw->Bundle) {
            // The bundle's own asynchronous asset load: one frame.
            auto op = std::make_shared<engine::AsyncOperation>();
            engine::Engine::Current().CompleteAfterFrames(op, 1);
            co_yield op;
            // The bundle may have been unloaded during the frame just waited, so it is asked again
            // before use.
            if (!bw->Bundle->unloaded()) w->Resource = FirstOf(bw->Bundle->LoadAssetWithSubAssets(w->Path), type);
        }
    }
    // Set last and on every path that runs to the end: waiters find the result already stored, and
    // a failed load still releases them, with Resource not assigned.
    w->Ready = true;
}

engine::Routine BundleResourceLoader::LoadAllRoutine(std::shared_ptr<Yield::WaitForAllAssetsLoad> w,
                                                     AssetTypeTest type) {
    Tracked<Yield::WaitForAllAssetsLoad> tracked(TrackerAll(), w, type);
    const std::string* name = BundleManager::Instance()->GetAssetBundleName(w->Path);
    if (name && !name->empty()) {
        auto bw = BundleManager::Instance()->GetAssetBundleAsync(*name);
        co_yield std::static_pointer_cast<engine::CustomYieldInstruction>(bw);
        if (bw->Bundle) {
            auto op = std::make_shared<engine::AsyncOperation>();
            engine::Engine::Current().CompleteAfterFrames(op, 1);
            co_yield op;
            // As in LoadAll, an empty list means that nothing was of the type; without a usable
            // bundle Resources is not assigned.
            if (!bw->Bundle->unloaded()) w->Resources = AllOf(bw->Bundle->LoadAssetWithSubAssets(w->Path), type);
        }
    }
    w->Ready = true;
}

}  // namespace BX::Resource
