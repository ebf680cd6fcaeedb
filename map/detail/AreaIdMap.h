/*
 * Stores the values in one vector and keeps a hash index from id to position beside it, so lookup
 * is one hash probe and enumeration walks the vector. Positions stay valid because entries are
 * only appended or cleared together.
 */
#pragma once
// A map keyed by area id that enumerates its entries in the order they were added.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace BX::Map::detail {

template <class V>
class AreaIdMap {
public:
    V* Find(int32_t id) {
        const auto it = index_.find(id);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const V* Find(int32_t id) const {
        const auto it = index_.find(id);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    // The size is read before the append, so it is the new entry's slot. Adding may reallocate the
    // vector, which invalidates pointers and references handed out earlier.
    V& GetOrAdd(int32_t id) {
        const auto [it, added] = index_.emplace(id, entries_.size());
        if (added) entries_.emplace_back(id, V{});
        return entries_[it->second].second;
    }
    void Clear() {
        entries_.clear();
        index_.clear();
    }
    const std::vector<std::pair<int32_t, V>>& Entries() const { return entries_; }

private:
    std::vector<std::pair<int32_t, V>> entries_;
    std::unordered_map<int32_t, size_t> index_;
};

}  // namespace BX::Map::detail
