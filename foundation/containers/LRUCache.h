#pragma once
// BX::DataStructure::LRUCache<K,V>: a bounded map that drops its least recently used
// item (the head of lruList) to make room. Get and TryGet make an item the most
// recent (the tail). LRUCacheReusable<K,V> keeps the list and map nodes of dropped
// items and refills them, so a full cache allocates nothing per add. One thread per
// instance.
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/debug/Debug.h"

namespace BX::DataStructure {

template <class K, class V>
struct LRUCacheItem {
    K key;
    V value;
};

template <class K, class V>
class LRUCache {
public:
    // A negative capacity is logged and taken as 0; a cache of capacity 0 keeps nothing.
    explicit LRUCache(int capacity) : capacity(capacity) {
        if (capacity < 0) {
            Debug::LogErrorFormat("[LRUCache] negative capacity {0}, using 0", capacity);
            this->capacity = 0;
        }
        cacheMap.reserve(static_cast<size_t>(this->capacity));
    }

    int Count() const { return static_cast<int>(cacheMap.size()); }
    int Capacity() const { return capacity; }

    void Clear() {
        cacheMap.clear();
        lruList.clear();
    }

    // The value of the key (the empty value when absent).
    V Get(const K& key) {
        V value{};
        TryGet(key, value);
        return value;
    }

    bool TryGet(const K& key, V& value) {
        auto it = cacheMap.find(key);
        if (it == cacheMap.end()) {
            value = V{};
            return false;
        }
        lruList.splice(lruList.end(), lruList, it->second);
        value = it->second->value;
        return true;
    }

    // Adds the pair as the most recent item, dropping the least recent when full.
    // A key already present is refused with a logged error and nothing changes.
    void Add(const K& key, V val) {
        if (!Admit(key)) return;
        if (Count() >= capacity) RemoveFirst();
        lruList.push_back(Item{key, std::move(val)});
        cacheMap.emplace(key, std::prev(lruList.end()));
    }

    // Drops the least recently used item; nothing when empty.
    void RemoveFirst() {
        if (lruList.empty()) return;
        cacheMap.erase(lruList.front().key);
        lruList.pop_front();
    }

protected:
    using Item = LRUCacheItem<K, V>;
    using List = std::list<Item>;
    using Map = std::unordered_map<K, typename List::iterator>;

    bool Admit(const K& key) const {
        if (capacity <= 0) return false;
        if (cacheMap.count(key) != 0) {
            Debug::LogError("[LRUCache] Add: the key is already present");
            return false;
        }
        return true;
    }

    int capacity;
    Map cacheMap;
    List lruList;  // least recently used at the front
};

template <class K, class V>
class LRUCacheReusable : public LRUCache<K, V> {
    using Base = LRUCache<K, V>;

public:
    explicit LRUCacheReusable(int capacity) : Base(capacity) {
        spareMapNodes.reserve(static_cast<size_t>(this->capacity));
    }

    // As Add, refilling a kept item record when there is one; returns the value
    // that was dropped to make room (the empty value when none was).
    V AddWithReuse(const K& key, V val) {
        if (!this->Admit(key)) return V{};
        V dropped{};
        if (this->Count() >= this->capacity) dropped = RemoveFirst();
        if (LRUCacheItemCacheList.empty()) {
            this->lruList.push_back(typename Base::Item{key, std::move(val)});
        } else {
            this->lruList.splice(this->lruList.end(), LRUCacheItemCacheList, std::prev(LRUCacheItemCacheList.end()));
            this->lruList.back().key = key;
            this->lruList.back().value = std::move(val);
        }
        auto last = std::prev(this->lruList.end());
        if (spareMapNodes.empty()) {
            this->cacheMap.emplace(key, last);
        } else {
            auto node = std::move(spareMapNodes.back());
            spareMapNodes.pop_back();
            node.key() = key;
            node.mapped() = last;
            this->cacheMap.insert(std::move(node));
        }
        return dropped;
    }

    // Drops the least recently used item, keeps its record for reuse and returns
    // its value (the empty value when the cache is empty).
    V RemoveFirst() {
        if (this->lruList.empty()) return V{};
        auto head = this->lruList.begin();
        spareMapNodes.push_back(this->cacheMap.extract(head->key));
        V dropped = std::move(head->value);
        head->value = V{};
        LRUCacheItemCacheList.splice(LRUCacheItemCacheList.end(), this->lruList, head);
        return dropped;
    }

private:
    typename Base::List LRUCacheItemCacheList;  // kept item records, last kept at the back
    std::vector<typename Base::Map::node_type> spareMapNodes;
};

}  // namespace BX::DataStructure
