#pragma once
// A transport's traffic counters: bytes and packets sent and received, and a snapshot
// taken when the application pauses. Several threads count at once; the counters are
// relaxed atomics (approximate totals that wrap like the 32-bit integers they are).
#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

namespace BX::Network::skynet {

class MessageCounter {
public:
    using Clock = std::function<uint32_t()>;
    // lastTime = clock() now.
    explicit MessageCounter(Clock clock);

    void SendPacketCount(int length);
    void RecvPacketCount(int length);
    // Snapshot: the byte counters into the last-counters, lastTime = now. The tag is
    // not used.
    void Show(std::string_view tag);

    std::atomic<int32_t> sendByteCounter{0};
    std::atomic<int32_t> sendPacketCounter{0};
    std::atomic<int32_t> receiveByteCounter{0};
    std::atomic<int32_t> receivePacketCounter{0};
    std::atomic<int32_t> lastSendByteCounter{0};
    std::atomic<int32_t> lastReceiveByteCounter{0};
    std::atomic<uint32_t> lastTime{0};

private:
    Clock clock_;
};

}  // namespace BX::Network::skynet
