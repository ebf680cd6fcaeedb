/*
 * Adds up traffic with relaxed atomic additions from whichever threads send and receive, while
 * Show copies the byte totals aside and stamps the time.
 */
#include "net/codec/MessageCounter.h"

namespace BX::Network::skynet {

MessageCounter::MessageCounter(Clock clock) : clock_(std::move(clock)) {
    lastTime.store(clock_ ? clock_() : 0, std::memory_order_relaxed);
}

void MessageCounter::SendPacketCount(int length) {
    // Bytes and packets are two separate additions, so a reader may catch one without the other.
    sendByteCounter.fetch_add(length, std::memory_order_relaxed);
    sendPacketCounter.fetch_add(1, std::memory_order_relaxed);
}

void MessageCounter::RecvPacketCount(int length) {
    receiveByteCounter.fetch_add(length, std::memory_order_relaxed);
    receivePacketCounter.fetch_add(1, std::memory_order_relaxed);
}

void MessageCounter::Show(std::string_view) {
    lastSendByteCounter.store(sendByteCounter.load(std::memory_order_relaxed), std::memory_order_relaxed);
    lastReceiveByteCounter.store(receiveByteCounter.load(std::memory_order_relaxed), std::memory_order_relaxed);
    lastTime.store(clock_ ? clock_() : 0, std::memory_order_relaxed);
}

}  // namespace BX::Network::skynet
