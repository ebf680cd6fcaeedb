#include "content/cache/ResourceCache.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace BX::Resource {

BXResource::BXResource(std::shared_ptr<engine::Asset> r, std::string p)
    : resource(std::move(r)), path(std::move(p)), lastUsedTime(engine::Time::time()) {}

ResourceCache::ResourceCache(const Performance::BXResourceData& settings)
    : capacity_(settings.MainCacheCapacity()), expireTime_(settings.AssetExpireTime()) {
    MainAssetCache.reserve(static_cast<size_t>(std::max(capacity_, 0)));
}

std::vector<std::string>& ResourceCache::AssetsToRemove() {
    static std::vector<std::string> scratch;
    return scratch;
}

float ResourceCache::Now() { return engine::Time::time(); }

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
        it->second.lastUsedTime = Now();
        return true;
    }
    auto weak = ExpiredAssetCache.find(key);
    if (weak == ExpiredAssetCache.end()) return false;
    std::shared_ptr<engine::Asset> target = weak->second.lock();
    if (!target || !engine::IsLive(target.get()) || !isT(target.get())) {
        ExpiredAssetCache.erase(weak);
        return false;
    }
    if (needCache) {
        std::string k = weak->first;
        ExpiredAssetCache.erase(weak);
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
        MainAssetCache.emplace(k, BXResource(asset, k));
        ShrinkMainAssetCache(false);
        return;
    }
    if (ExpiredAssetCache.find(key) == ExpiredAssetCache.end()) ExpiredAssetCache.emplace(key, asset);
}

bool ResourceCache::RemoveResource(std::string_view key, std::shared_ptr<engine::Asset>& asset) {
    asset.reset();
    if (key.empty()) return false;
    if (MissingAssetSet.find(key) != MissingAssetSet.end()) return true;
    if (auto it = MainAssetCache.find(key); it != MainAssetCache.end()) {
        asset = it->second.resource;
        MainAssetCache.erase(it);
        return true;
    }
    if (auto it = ExpiredAssetCache.find(key); it != ExpiredAssetCache.end()) {
        asset = it->second.lock();
        ExpiredAssetCache.erase(it);
        return true;
    }
    return false;
}

void ResourceCache::MoveToWeak(const std::string& key, const std::shared_ptr<engine::Asset>& asset) {
    ExpiredAssetCache.insert_or_assign(key, std::weak_ptr<engine::Asset>(asset));
}

void ResourceCache::ShrinkMainAssetCache(bool) {
    if (MainAssetCache.size() <= static_cast<size_t>(std::max(capacity_, 0))) return;
    auto& keys = AssetsToRemove();
    keys.clear();
    float now = Now();
    for (const auto& [k, entry] : MainAssetCache)
        if (now - entry.lastUsedTime > static_cast<float>(expireTime_)) keys.push_back(k);
    for (const std::string& k : keys) {
        auto it = MainAssetCache.find(k);
        MoveToWeak(k, it->second.resource);
        MainAssetCache.erase(it);
    }
    keys.clear();
    ShrinkExpiredAssetCache();
}

void ResourceCache::ShrinkExpiredAssetCache() {
    std::erase_if(ExpiredAssetCache, [](const auto& kv) { return kv.second.expired(); });
}

void ResourceCache::ShrinkAllAssetCache() {
    if (!MainAssetCache.empty()) {
        std::vector<BXResource*> entries;
        entries.reserve(MainAssetCache.size());
        for (auto& [k, e] : MainAssetCache) entries.push_back(&e);
        std::stable_sort(entries.begin(), entries.end(), [](const BXResource* a, const BXResource* b) { return *a < *b; });
        size_t keep = entries.size() / 2;
        size_t move = entries.size() - keep;
        Map<BXResource> kept;
        kept.reserve(static_cast<size_t>(std::max(capacity_, 0)));
        for (size_t i = 0; i < entries.size(); ++i) {
            if (i < move)
                MoveToWeak(entries[i]->path, entries[i]->resource);
            else
                kept.emplace(entries[i]->path, std::move(*entries[i]));
        }
        MainAssetCache = std::move(kept);
    }
    if (!ExpiredAssetCache.empty()) {
        Map<std::weak_ptr<engine::Asset>> alive;
        for (auto& [k, w] : ExpiredAssetCache)
            if (!w.expired()) alive.emplace(k, w);
        ExpiredAssetCache = std::move(alive);
    }
}

void ResourceCache::ClearAllAssetCache() {
    SpriteAssetCache.clear();
    for (auto& [k, e] : MainAssetCache) {
        auto data = std::dynamic_pointer_cast<engine::DataAsset>(e.resource);
        if (data && data->type() == engine::AssetType::Template) continue;  // templates are scene objects
        engine::DestroyAsset(e.resource);
    }
    MainAssetCache.clear();
    ExpiredAssetCache.clear();
}

void ResourceCache::ClearMainAssetCache() {
    for (auto& [k, e] : MainAssetCache) MoveToWeak(k, e.resource);
    MainAssetCache.clear();
}

}  // namespace BX::Resource
