#pragma once
// The unpacker's pending messages: a first-in first-out ring of owned buffers whose
// storage grows to the largest backlog seen and is then reused, so appending and
// dropping the oldest cost the same at any length and steady traffic allocates nothing.
// Not locked: its owner (UnpackTool) guards it.
#include <cstddef>
#include <memory>
#include <vector>

#include "foundation/pools/ByteBuffer.h"

namespace BX::Network::skynet {

class MessageQueue {
public:
    using Item = std::unique_ptr<Buffer::ByteBuffer>;

    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

    void PushBack(Item item) {
        if (size_ == slots_.size()) Grow();
        slots_[(head_ + size_) & (slots_.size() - 1)] = std::move(item);
        ++size_;
    }
    // The oldest entry, removed; null when empty.
    Item PopFront() {
        if (size_ == 0) return nullptr;
        Item item = std::move(slots_[head_]);
        head_ = (head_ + 1) & (slots_.size() - 1);
        --size_;
        return item;
    }

private:
    void Grow() {
        std::vector<Item> bigger(slots_.empty() ? 64 : slots_.size() * 2);
        for (size_t i = 0; i < size_; ++i) bigger[i] = std::move(slots_[(head_ + i) & (slots_.size() - 1)]);
        slots_.swap(bigger);
        head_ = 0;
    }

    std::vector<Item> slots_;  // size a power of two (or 0)
    size_t head_ = 0;
    size_t size_ = 0;
};

}  // namespace BX::Network::skynet
