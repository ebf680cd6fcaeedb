// Arbitrary datagrams through the KCP transport's classification and the control
// datagram reader: no crash, no leak, and the reader's answer agrees with the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "net/kcp/UdpMessage.h"
#include "platform/engine/Log.h"

using BX::Network::skynet::UdpMessage;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::SetConsoleLevel(3);  // unknown opers are logged; keep the console clear
        return true;
    }();
    (void)quiet;
    const std::span<const uint8_t> bytes(data, size);
    const UdpMessage::Kind kind = UdpMessage::Classify(bytes);
    if (size < 12 && kind != UdpMessage::Kind::Drop) std::abort();
    if (kind != UdpMessage::Kind::Control) return 0;
    const UdpMessage::KcpStruct r = UdpMessage::clientUnpack(bytes);
    if (r.oper != int32_t(data[0])) std::abort();  // a control oper is below 100: its low byte
    if (r.oper != UdpMessage::S2C_RST && r.oper != UdpMessage::S2C_SYN && (r.fd != 0 || r.token != 0)) std::abort();
    return 0;
}
