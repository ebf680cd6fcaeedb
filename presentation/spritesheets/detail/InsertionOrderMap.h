#pragma once
// A map from text keys that walks its entries in slot order: entries take slots in the
// order they are added, a removal frees its slot, and the next addition takes the most
// recently freed slot. A sheet repacks its entries in this order, so where each texture
// lands after removals is decided here. Removing during a walk is allowed (the walk
// skips freed slots); adding during a walk is not.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace BX::SpritePacker::detail {

template <class V>
class InsertionOrderMap {
public:
    V* Find(std::string_view key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &*slots_[it->second].value;
    }
    // The key must be absent.
    V& Insert(std::string key, V value) {
        size_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = slots_.size();
            slots_.emplace_back();
        }
        slots_[slot].key = key;
        slots_[slot].value.emplace(std::move(value));
        index_.emplace(std::move(key), slot);
        return *slots_[slot].value;
    }
    bool Erase(std::string_view key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        const size_t slot = it->second;
        index_.erase(it);
        slots_[slot].value.reset();
        slots_[slot].key.clear();
        free_.push_back(slot);
        return true;
    }
    // f(const std::string& key, V& value) for every entry, in slot order.
    template <class F>
    void ForEach(F&& f) {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].value) f(static_cast<const std::string&>(slots_[i].key), *slots_[i].value);
    }
    size_t size() const { return index_.size(); }
    void Clear() {
        slots_.clear();
        free_.clear();
        index_.clear();
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Slot {
        std::string key;
        std::optional<V> value;
    };
    std::vector<Slot> slots_;
    std::vector<size_t> free_;
    std::unordered_map<std::string, size_t, Hash, std::equal_to<>> index_;
};

}  // namespace BX::SpritePacker::detail
