#pragma once
// The resource manager's memory: a strong main store with a soft capacity and an idle
// expiry, a strong sprite store, a weak store, and the keys whose load gave nothing.
// Stamps use the engine's scaled game time. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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
    explicit ResourceCache(const Performance::BXResourceData& settings = Performance::BXResourceData());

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

    const Map<BXResource>& mainStore() const { return MainAssetCache; }
    const Map<std::shared_ptr<engine::Sprite>>& spriteStore() const { return SpriteAssetCache; }
    const Map<std::weak_ptr<engine::Asset>>& weakStore() const { return ExpiredAssetCache; }
    bool IsMissingKey(std::string_view key) const { return MissingAssetSet.find(key) != MissingAssetSet.end(); }

private:
    bool GetResourceImpl(std::string_view key, bool needCache, std::shared_ptr<engine::Asset>& out, bool wantSprite,
                         bool (*isT)(const engine::Asset*));
    static float Now();
    void MoveToWeak(const std::string& key, const std::shared_ptr<engine::Asset>& asset);

    static std::vector<std::string>& AssetsToRemove();
    Map<BXResource> MainAssetCache;
    Map<std::shared_ptr<engine::Sprite>> SpriteAssetCache;
    Map<std::weak_ptr<engine::Asset>> ExpiredAssetCache;
    std::unordered_set<std::string, Hash, std::equal_to<>> MissingAssetSet;
    int capacity_;
    int expireTime_;
};

}  // namespace BX::Resource
