#pragma once
// A map from text to value that enumerates in the order keys were first added (a key
// removed and added again goes to the end). Lookups are one hash probe; the order list
// points at the map's own keys.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace BX::Bundle::detail {

template <class V>
class OrderedIndex {
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Slot {
        V value;
        size_t order;
    };

public:
    void Set(const std::string& key, V value) {
        auto [it, added] = map_.try_emplace(key, Slot{std::move(value), order_.size()});
        if (!added) {
            it->second.value = std::move(value);
            return;
        }
        order_.push_back(&it->first);  // node keys never move
    }
    void Reserve(size_t n) {
        map_.reserve(n);
        order_.reserve(n);
    }
    const V* Find(std::string_view key) const {
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : &it->second.value;
    }
    bool Contains(std::string_view key) const { return map_.find(key) != map_.end(); }
    bool Erase(std::string_view key) {
        auto it = map_.find(key);
        if (it == map_.end()) return false;
        order_[it->second.order] = nullptr;
        map_.erase(it);
        if (map_.empty()) order_.clear();
        return true;
    }
    void Clear() {
        map_.clear();
        order_.clear();
    }
    size_t size() const { return map_.size(); }
    // fn(key, value) in insertion order.
    template <class Fn>
    void ForEach(Fn&& fn) const {
        for (const std::string* key : order_) {
            if (!key) continue;
            auto it = map_.find(*key);
            fn(it->first, it->second.value);
        }
    }

private:
    std::unordered_map<std::string, Slot, Hash, std::equal_to<>> map_;
    std::vector<const std::string*> order_;  // null where a key was erased
};

}  // namespace BX::Bundle::detail
