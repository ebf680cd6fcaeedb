#pragma once
// The resource manager's memory: a strong main store with a soft capacity and an idle
// expiry, a strong sprite store, a weak store, and the keys whose load gave nothing.
// Stamps use the engine's scaled game time. Main thread only.
//
// The main store's entries are also linked from the least to the most recently used, so
// the expiry sweep after an insert past capacity reads only the entries it moves (and the
// first one it keeps), not the whole store. The weak store is walked for collected assets
// only when one of the assets it marks has been freed since its last walk (the engine's
// count of freed marked assets tells), except that an asset the sweep itself frees by
// moving its last owner out is dropped from the weak store directly. Both give exactly
// the stores that walking everything every time gives.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "foundation/performance/BXResourceData.h"
#include "platform/engine/AssetBundle.h"

namespace BX::Resource {

struct BXResource {
    std::shared_ptr<engine::Asset> resource;
    std::string path;
    float lastUsedTime = 0;
    BXResource() = default;
    BXResource(std::shared_ptr<engine::Asset> r, std::string p);
    bool operator<(const BXResource& o) const { return lastUsedTime < o.lastUsedTime; }
};

class ResourceCache {
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class V>
    using Map = std::unordered_map<std::string, V, Hash, std::equal_to<>>;

public:
    // A main store entry, linked in the order of its last use (ties: the order of the
    // stamps).
    struct MainEntry : BXResource {
        using BXResource::BXResource;
        MainEntry* older = nullptr;
        MainEntry* newer = nullptr;
    };

    explicit ResourceCache(const Performance::BXResourceData& settings = Performance::BXResourceData());
    ~ResourceCache();
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // True when the cache answers (asset possibly null); false when the caller must load.
    template <class T>
    bool GetResource(std::string_view key, bool needCache, std::shared_ptr<T>& asset) {
        std::shared_ptr<engine::Asset> found;
        bool answered = GetResourceImpl(key, needCache, found, std::is_same_v<T, engine::Sprite>,
                                        [](const engine::Asset* a) { return dynamic_cast<const T*>(a) != nullptr; });
        asset = std::dynamic_pointer_cast<T>(found);
        return answered;
    }
    void AddResource(std::string_view key, const std::shared_ptr<engine::Asset>& asset, bool needCache);
    bool RemoveResource(std::string_view key, std::shared_ptr<engine::Asset>& asset);
    // True (and the key marked missing) when the asset is not live.
    bool IsMissingAsset(const std::shared_ptr<engine::Asset>& asset, std::string_view key);
    void ShrinkMainAssetCache(bool force = false);
    void ShrinkExpiredAssetCache();
    void ShrinkAllAssetCache();
    void ClearAllAssetCache();
    void ClearMainAssetCache();
    void ClearSpriteAssetCache() { SpriteAssetCache.clear(); }

    const Map<MainEntry>& mainStore() const { return MainAssetCache; }
    const Map<std::shared_ptr<engine::Sprite>>& spriteStore() const { return SpriteAssetCache; }
    const Map<std::weak_ptr<engine::Asset>>& weakStore() const { return ExpiredAssetCache; }
    bool IsMissingKey(std::string_view key) const { return MissingAssetSet.find(key) != MissingAssetSet.end(); }

private:
    using WeakStore = Map<std::weak_ptr<engine::Asset>>;

    bool GetResourceImpl(std::string_view key, bool needCache, std::shared_ptr<engine::Asset>& out, bool wantSprite,
                         bool (*isT)(const engine::Asset*));
    static float Now();

    // The recency order of the main store.
    void Link(MainEntry& e);
    void Unlink(MainEntry& e);
    void Stamp(MainEntry& e, float now);
    void EraseMain(Map<MainEntry>::iterator it);
    // Moves a main entry to the weak store (under its key, replacing a weak entry there)
    // and removes it.
    void Demote(Map<MainEntry>::iterator it);

    // Weak store changes, which keep the assets' weak marks.
    void MoveToWeak(const std::string& key, const std::shared_ptr<engine::Asset>& asset);
    WeakStore::iterator EraseWeak(WeakStore::iterator it);
    void ClearWeak();
    // Drops the weak entries whose asset has been collected.
    void PurgeCollected();

    Map<MainEntry> MainAssetCache;
    Map<std::shared_ptr<engine::Sprite>> SpriteAssetCache;
    WeakStore ExpiredAssetCache;
    std::unordered_set<std::string, Hash, std::equal_to<>> MissingAssetSet;
    int capacity_;
    int expireTime_;
    MainEntry* oldest_ = nullptr;
    MainEntry* newest_ = nullptr;
    uint64_t purgedAt_;  // the engine's count of freed marked assets at the last walk
};

}  // namespace BX::Resource
