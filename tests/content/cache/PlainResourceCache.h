/*
 * Keeps assets by key in a strong main store whose entries age, a strong sprite store, a store of
 * weak references, and a set of keys known to have no asset. AddResource picks the place;
 * GetResource reads them and can promote a weak entry to main; the shrinks and ClearMain demote
 * main entries to weak ones. An add that takes main past its capacity runs the expiry sweep
 * itself, timed by the engine clock.
 */
#pragma once
// The resource cache written the plain way: every expiry sweep walks the whole main
// store and then the whole weak store. The reference ResourceCache is compared against
// (tests only). Ties of lastUsedTime in the low-memory shrink fall in the order of the
// stamps, as in ResourceCache.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"

namespace BX::Resource::Testing {

class PlainResourceCache {
public:
    struct Entry {
        std::shared_ptr<engine::Asset> resource;
        float lastUsedTime = 0;
        uint64_t stamp = 0;  // the order of the stamps
    };

    PlainResourceCache(int capacity, int expireTime) : capacity_(capacity), expireTime_(expireTime) {}

    template <class T>
    bool GetResource(const std::string& key, bool needCache, std::shared_ptr<T>& asset) {
        asset.reset();
        if (key.empty()) return false;
        // A missing key answers true with a null asset before the stores are looked at; false
        // means that the cache has no answer.
        if (missing.count(key)) return true;
        constexpr bool wantSprite = std::is_same_v<T, engine::Sprite>;
        if (wantSprite) {
            if (auto it = sprites.find(key); it != sprites.end()) {
                asset = std::dynamic_pointer_cast<T>(std::shared_ptr<engine::Asset>(it->second));
                return true;
            }
        } else if (auto it = main.find(key); it != main.end()) {
            asset = std::dynamic_pointer_cast<T>(it->second.resource);
            // Renewed even when the cast above gave null: a hit of the wrong type still counts as
            // a use.
            Stamp(it->second);
            return true;
        }
        auto w = weak.find(key);
        if (w == weak.end()) return false;
        std::shared_ptr<engine::Asset> target = w->second.lock();
        // A weak entry asked for as the wrong type is dropped like a dead one, whereas a main
        // entry would stay.
        if (!target || !engine::IsLive(target.get()) || !std::dynamic_pointer_cast<T>(target)) {
            weak.erase(w);
            return false;
        }
        if (needCache) {
            // Meanwhile target alone may keep the asset alive. The entry goes first because
            // AddResource can sweep the weak store.
            weak.erase(w);
            AddResource(key, target, true);
        }
        asset = std::dynamic_pointer_cast<T>(target);
        return true;
    }

    void AddResource(const std::string& key, const std::shared_ptr<engine::Asset>& asset, bool needCache) {
        if (key.empty()) return;
        if (!asset || !engine::IsLive(asset.get())) {
            missing.insert(key);
            return;
        }
        if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(asset)) {
            sprites.emplace(key, sprite);
            return;
        }
        if (needCache) {
            // The first entry of a key wins, and adding the key again does not renew its stamp.
            if (main.count(key)) return;
            Entry e{asset, 0, 0};
            Stamp(e);
            main.emplace(key, e);
            ShrinkMain();
            return;
        }
        if (!weak.count(key)) weak.emplace(key, asset);
    }

    bool RemoveResource(const std::string& key, std::shared_ptr<engine::Asset>& asset) {
        asset.reset();
        if (key.empty()) return false;
        if (missing.count(key)) return true;
        if (auto it = main.find(key); it != main.end()) {
            asset = it->second.resource;
            main.erase(it);
            return true;
        }
        if (auto it = weak.find(key); it != weak.end()) {
            asset = it->second.lock();
            weak.erase(it);
            return true;
        }
        return false;
    }

    void ShrinkMain() {
        // Without the max, a negative capacity would become a huge size_t and the sweep would
        // never run.
        if (main.size() <= static_cast<size_t>(std::max(capacity_, 0))) return;
        const float now = engine::Time::time();
        // Keys are gathered first, since erasing inside the loop would invalidate its iterator.
        std::vector<std::string> keys;
        for (const auto& [k, e] : main)
            if (now - e.lastUsedTime > static_cast<float>(expireTime_)) keys.push_back(k);
        for (const std::string& k : keys) {
            weak.insert_or_assign(k, std::weak_ptr<engine::Asset>(main.at(k).resource));
            main.erase(k);
        }
        // Assets that only main kept alive died in the erase above; their new weak entries go
        // here.
        ShrinkExpired();
    }

    void ShrinkExpired() {
        std::erase_if(weak, [](const auto& kv) { return kv.second.expired(); });
    }

    void ShrinkAll() {
        std::vector<std::pair<std::string, Entry>> entries(main.begin(), main.end());
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.second.lastUsedTime != b.second.lastUsedTime ? a.second.lastUsedTime < b.second.lastUsedTime
                                                                  : a.second.stamp < b.second.stamp;
        });
        // The larger half moves: of 5 entries 5 - 2 = 3 go and 2 stay, and a single entry goes.
        const size_t move = entries.size() - entries.size() / 2;
        for (size_t i = 0; i < move; ++i) {
            weak.insert_or_assign(entries[i].first, std::weak_ptr<engine::Asset>(entries[i].second.resource));
            main.erase(entries[i].first);
        }
        // These copies are strong references: left in place, they would keep the moved assets
        // alive through the sweep.
        entries.clear();
        ShrinkExpired();
    }

    void ClearAll() {
        sprites.clear();
        for (auto& [k, e] : main) {
            auto data = std::dynamic_pointer_cast<engine::DataAsset>(e.resource);
            if (data && data->type() == engine::AssetType::Template) continue;
            engine::DestroyAsset(e.resource);
        }
        main.clear();
        weak.clear();
    }

    void ClearMain() {
        // No sweep follows, so an entry whose asset dies in the clear stays in weak, expired,
        // until a later sweep or lookup.
        for (auto& [k, e] : main) weak.insert_or_assign(k, std::weak_ptr<engine::Asset>(e.resource));
        main.clear();
    }

    std::map<std::string, Entry> main;
    std::map<std::string, std::shared_ptr<engine::Sprite>> sprites;
    std::map<std::string, std::weak_ptr<engine::Asset>> weak;
    std::set<std::string> missing;

private:
    void Stamp(Entry& e) {
        e.lastUsedTime = engine::Time::time();
        e.stamp = ++stamps_;
    }

    int capacity_;
    int expireTime_;
    uint64_t stamps_ = 0;
};

}  // namespace BX::Resource::Testing
