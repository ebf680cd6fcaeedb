#pragma once
// BXDictionaryExtension: helpers on maps (std::map, std::unordered_map and alike).
#include <utility>

class BXDictionaryExtension {
public:
    // The key maps to the value afterwards, whether or not it was present.
    template <class Map, class K, class V>
    static void AddOrUpdate(Map& dict, K&& key, V&& value) {
        dict.insert_or_assign(std::forward<K>(key), std::forward<V>(value));
    }

    // The value of the key; when absent, a default-constructed value is stored under
    // the key first. The reference lives as long as the entry.
    template <class Map, class K>
    static typename Map::mapped_type& SafeGetValue(Map& dict, K&& key) {
        return dict.try_emplace(std::forward<K>(key)).first->second;
    }
};
