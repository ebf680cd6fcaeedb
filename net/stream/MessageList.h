#pragma once
// MessageList: the received messages of one delivery, oldest first, as the scripts'
// receive function sees them. The transports call the function as (list, count) with
// the list passed as a BX::NativeObject of type MessageList (by address, no copy);
// the script binding reads it with Count and 0-based indexing, each element a
// BX::Buffer::ByteBuffer. The list and its buffers are only valid during that call:
// the buffers go back to ByteBufferPool as soon as it returns.
#include <memory>
#include <vector>

#include "foundation/pools/ByteBuffer.h"

namespace BX::Network::skynet {

class MessageList {
public:
    using Item = std::unique_ptr<Buffer::ByteBuffer>;

    int Count() const { return static_cast<int>(items_.size()); }
    bool Empty() const { return items_.empty(); }
    // The buffer at index, or nullptr outside [0, Count()).
    Buffer::ByteBuffer* At(int index) const {
        return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
    }
    void Add(Item buffer) { items_.push_back(std::move(buffer)); }

    // The owned buffers; UnpackTool::CleanupMessages returns them to the pool.
    std::vector<Item>& Items() { return items_; }

private:
    // Trades storage with the unpacker's pending queue at each PopMessages; both keep
    // their capacity, so steady delivery allocates nothing.
    std::vector<Item> items_;
};

}  // namespace BX::Network::skynet
