#pragma once
// The unpacker's pending messages (and the KCP control-datagram queue): a first-in
// first-out queue of owned buffers. The storage is one vector whose live entries start
// at head_; it grows to the largest backlog seen and is then reused, so steady traffic
// allocates nothing. Appending costs the same at any length; dropping the oldest only
// moves head_, and the dead front is reclaimed once it is as long as the live part, so
// each drop moves at most one entry on average. TakeAll hands the whole backlog over by
// swapping vectors, without touching the entries.
// Not locked: its owner guards it.
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

#include "foundation/pools/ByteBuffer.h"

namespace BX::Network::skynet {

class MessageQueue {
public:
    using Item = std::unique_ptr<Buffer::ByteBuffer>;

    size_t Size() const { return items_.size() - head_; }
    bool Empty() const { return head_ == items_.size(); }

    void PushBack(Item item) { items_.push_back(std::move(item)); }

    // The oldest entry, removed; null when empty.
    Item PopFront() {
        if (Empty()) return nullptr;
        Item item = std::move(items_[head_++]);
        if (head_ == items_.size()) {
            items_.clear();
            head_ = 0;
        } else if (head_ >= kReclaimAt && head_ >= Size()) {
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
        return item;
    }

    // Appends every entry, oldest first, to out and leaves the queue empty. When out is
    // empty the two vectors trade places: the queue keeps out's storage for the next
    // backlog, so handing over a frame's messages is one swap.
    void TakeAll(std::vector<Item>& out) {
        if (out.empty() && head_ == 0) {
            out.swap(items_);
        } else {
            out.insert(out.end(), std::make_move_iterator(items_.begin() + static_cast<std::ptrdiff_t>(head_)),
                       std::make_move_iterator(items_.end()));
        }
        items_.clear();
        head_ = 0;
    }

private:
    static constexpr size_t kReclaimAt = 64;  // a short dead front is cheaper to keep

    std::vector<Item> items_;  // [head_, size()) are live, oldest first; the front is moved-from
    size_t head_ = 0;
};

}  // namespace BX::Network::skynet
