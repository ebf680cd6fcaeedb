// The stream unpacker against arbitrary server bytes cut into arbitrary reads, with
// clears and small pending caps: it must never crash, and every pooled buffer must
// come back.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "foundation/pools/ByteBufferPool.h"
#include "net/stream/UnpackTool.h"

using BX::Network::skynet::MessageList;
using BX::Network::skynet::UnpackTool;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte picks the pending cap, the second seeds the read sizes.
    const int cap = 1 + data[0] % 8;
    unsigned seed = data[1];
    std::span<const uint8_t> stream(data + 2, size - 2);
    {
        UnpackTool tool(cap);
        MessageList list;
        size_t at = 0;
        while (at < stream.size()) {
            seed = seed * 1103515245u + 12345u;
            const size_t n = std::min<size_t>(1 + (seed >> 16) % 97, stream.size() - at);
            tool.UnpackMessage(stream.subspan(at, n), static_cast<int>(n));
            at += n;
            if ((seed >> 8) % 13 == 0) tool.Clear();
            if ((seed >> 4) % 3 == 0) {
                tool.PopMessages(list);
                for (int i = 0; i < list.Count(); ++i) {
                    if (list.At(i)->Length() > 65535) std::abort();
                }
                UnpackTool::CleanupMessages(list);
            }
            if (tool.PendingCount() > cap) std::abort();
        }
        tool.PopMessages(list);
        UnpackTool::CleanupMessages(list);
    }
    std::lock_guard<std::recursive_mutex> lock(BX::Pool::ByteBufferPool::poolLock);
    if (BX::Pool::ByteBufferPool::ActiveCount() != 0) std::abort();
    return 0;
}
