#include "content/cache/ResourceCache.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace BX::Resource {

BXResource::BXResource(std::shared_ptr<engine::Asset> r, std::string p)
    : resource(std::move(r)), path(std::move(p)), lastUsedTime(engine::Time::time()) {}

ResourceCache::ResourceCache(const Performance::BXResourceData& settings)
    : capacity_(settings.MainCacheCapacity()),
      expireTime_(settings.AssetExpireTime()),
      purgedAt_(engine::Asset::WatchedFreedCount()) {
    MainAssetCache.reserve(static_cast<size_t>(std::max(capacity_, 0)));
}

ResourceCache::~ResourceCache() { ClearWeak(); }

float ResourceCache::Now() { return engine::Time::time(); }

// ---- the recency order of the main store ----

void ResourceCache::Link(MainEntry& e) {
    // Stamps only grow while the engine's clock runs, so the entry goes last; after the
    // clock went back (a new engine) it goes after the last entry not newer than it.
    MainEntry* before = newest_;
    while (before && before->lastUsedTime > e.lastUsedTime) before = before->older;
    e.older = before;
    e.newer = before ? before->newer : oldest_;
    (e.older ? e.older->newer : oldest_) = &e;
    (e.newer ? e.newer->older : newest_) = &e;
}

void ResourceCache::Unlink(MainEntry& e) {
    (e.older ? e.older->newer : oldest_) = e.newer;
    (e.newer ? e.newer->older : newest_) = e.older;
    e.older = e.newer = nullptr;
}

void ResourceCache::Stamp(MainEntry& e, float now) {
    Unlink(e);
    e.lastUsedTime = now;
    Link(e);
}

void ResourceCache::EraseMain(Map<MainEntry>::iterator it) {
    Unlink(it->second);
    MainAssetCache.erase(it);
}

// ---- the weak store ----

void ResourceCache::MoveToWeak(const std::string& key, const std::shared_ptr<engine::Asset>& asset) {
    auto [it, added] = ExpiredAssetCache.try_emplace(key);
    if (!added) {
        if (auto old = it->second.lock()) old->RemoveWeakWatcher();
    }
    it->second = asset;
    if (asset) asset->AddWeakWatcher();
}

ResourceCache::WeakStore::iterator ResourceCache::EraseWeak(WeakStore::iterator it) {
    if (auto target = it->second.lock()) target->RemoveWeakWatcher();
    return ExpiredAssetCache.erase(it);
}

void ResourceCache::ClearWeak() {
    for (auto& [key, weak] : ExpiredAssetCache)
        if (auto target = weak.lock()) target->RemoveWeakWatcher();
    ExpiredAssetCache.clear();
}

void ResourceCache::PurgeCollected() {
    // Collected entries are dead: they have no mark left to remove.
    std::erase_if(ExpiredAssetCache, [](const auto& kv) { return kv.second.expired(); });
    purgedAt_ = engine::Asset::WatchedFreedCount();
}

void ResourceCache::Demote(Map<MainEntry>::iterator it) {
    const std::shared_ptr<engine::Asset>& asset = it->second.resource;
    // Sole owner and weakly held by no one: the asset goes with the entry, and the weak
    // entry it would get (with any it replaces) would go at the next walk. Dropped here,
    // so that the walk is not needed for it.
    if (asset && asset.use_count() == 1 && asset->WeakWatchers() == 0) {
        if (auto weak = ExpiredAssetCache.find(it->first); weak != ExpiredAssetCache.end()) EraseWeak(weak);
    } else {
        MoveToWeak(it->first, asset);
    }
    EraseMain(it);
}

// ---- operations ----

bool ResourceCache::GetResourceImpl(std::string_view key, bool needCache, std::shared_ptr<engine::Asset>& out,
                                    bool wantSprite, bool (*isT)(const engine::Asset*)) {
    out.reset();
    if (key.empty()) return false;
    if (MissingAssetSet.find(key) != MissingAssetSet.end()) return true;
    if (wantSprite) {
        if (auto it = SpriteAssetCache.find(key); it != SpriteAssetCache.end()) {
            out = it->second;
            return true;
        }
    } else if (auto it = MainAssetCache.find(key); it != MainAssetCache.end()) {
        if (it->second.resource && isT(it->second.resource.get())) out = it->second.resource;
        Stamp(it->second, Now());
        return true;
    }
    auto weak = ExpiredAssetCache.find(key);
    if (weak == ExpiredAssetCache.end()) return false;
    std::shared_ptr<engine::Asset> target = weak->second.lock();
    if (!target || !engine::IsLive(target.get()) || !isT(target.get())) {
        EraseWeak(weak);
        return false;
    }
    if (needCache) {
        std::string k = weak->first;
        EraseWeak(weak);
        AddResource(k, target, true);
    }
    out = std::move(target);
    return true;
}

bool ResourceCache::IsMissingAsset(const std::shared_ptr<engine::Asset>& asset, std::string_view key) {
    if (asset && engine::IsLive(asset.get())) return false;
    if (MissingAssetSet.find(key) == MissingAssetSet.end()) MissingAssetSet.emplace(key);
    return true;
}

void ResourceCache::AddResource(std::string_view key, const std::shared_ptr<engine::Asset>& asset, bool needCache) {
    if (key.empty()) return;
    if (IsMissingAsset(asset, key)) return;
    if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(asset)) {
        if (SpriteAssetCache.find(key) == SpriteAssetCache.end()) SpriteAssetCache.emplace(key, std::move(sprite));
        return;
    }
    if (needCache) {
        if (MainAssetCache.find(key) != MainAssetCache.end()) return;
        std::string k(key);
        auto [it, added] = MainAssetCache.try_emplace(k, asset, k);
        Link(it->second);
        ShrinkMainAssetCache(false);
        return;
    }
    if (ExpiredAssetCache.find(key) == ExpiredAssetCache.end()) MoveToWeak(std::string(key), asset);
}

bool ResourceCache::RemoveResource(std::string_view key, std::shared_ptr<engine::Asset>& asset) {
    asset.reset();
    if (key.empty()) return false;
    if (MissingAssetSet.find(key) != MissingAssetSet.end()) return true;
    if (auto it = MainAssetCache.find(key); it != MainAssetCache.end()) {
        asset = it->second.resource;
        EraseMain(it);
        return true;
    }
    if (auto it = ExpiredAssetCache.find(key); it != ExpiredAssetCache.end()) {
        asset = it->second.lock();
        EraseWeak(it);
        return true;
    }
    return false;
}

void ResourceCache::ShrinkMainAssetCache(bool) {
    if (MainAssetCache.size() <= static_cast<size_t>(std::max(capacity_, 0))) return;
    // Idle time only grows towards the older end of the recency order: the expired
    // entries are a run from the oldest one.
    const float now = Now();
    while (oldest_ && now - oldest_->lastUsedTime > static_cast<float>(expireTime_))
        Demote(MainAssetCache.find(oldest_->path));
    ShrinkExpiredAssetCache();
}

void ResourceCache::ShrinkExpiredAssetCache() {
    // Nothing the weak store marks has been freed since the last walk: it holds no
    // collected entry.
    if (engine::Asset::WatchedFreedCount() == purgedAt_) return;
    PurgeCollected();
}

void ResourceCache::ShrinkAllAssetCache() {
    // The older n - floor(n / 2) entries move to the weak store; ties of lastUsedTime
    // fall in the order of their stamps.
    for (size_t move = MainAssetCache.size() - MainAssetCache.size() / 2; move > 0; --move)
        Demote(MainAssetCache.find(oldest_->path));
    if (!ExpiredAssetCache.empty()) PurgeCollected();
}

void ResourceCache::ClearAllAssetCache() {
    SpriteAssetCache.clear();
    for (auto& [k, e] : MainAssetCache) {
        auto data = std::dynamic_pointer_cast<engine::DataAsset>(e.resource);
        if (data && data->type() == engine::AssetType::Template) continue;  // templates are scene objects
        engine::DestroyAsset(e.resource);
    }
    MainAssetCache.clear();
    oldest_ = newest_ = nullptr;
    ClearWeak();
}

void ResourceCache::ClearMainAssetCache() {
    for (auto& [k, e] : MainAssetCache) MoveToWeak(k, e.resource);
    MainAssetCache.clear();
    oldest_ = newest_ = nullptr;
}

}  // namespace BX::Resource
