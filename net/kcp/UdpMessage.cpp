/*
 * Builds the client's handshake and ping datagrams and reads the server's replies. Classify sorts
 * raw datagrams first, and clientUnpack then reads those taken for control.
 */
#include "net/kcp/UdpMessage.h"

#include <cstring>

#include "foundation/debug/Debug.h"
#include "net/codec/LittleEndian.h"
#include "net/codec/StructConverter.h"

namespace BX::Network::skynet {

std::array<uint8_t, 14> UdpMessage::c2sSyn() {
    std::array<uint8_t, 14> out{};
    const auto head = StructConverter::Pack(0, true);
    std::memcpy(out.data(), head.data(), head.size());
    // The 4-byte head leaves 10 bytes for the greeting, which is copied without its terminating
    // zero and must fit in them.
    std::memcpy(out.data() + 4, HELLO_STR, sizeof(HELLO_STR) - 1);
    return out;
}

std::array<uint8_t, 12> UdpMessage::c2sAck(int32_t fd, int32_t token) { return StructConverter::Pack(fd, C2S_ACK, token, true); }

std::array<uint8_t, 12> UdpMessage::c2sPing(int32_t fd, int32_t token) { return StructConverter::Pack(fd, C2S_PING, token, true); }

UdpMessage::KcpStruct UdpMessage::clientUnpack(std::span<const uint8_t> vBytes) {
    int32_t oper = 0;
    if (!StructConverter::Unpack(vBytes, oper, true)) {
        Debug::LogErrorFormat("[UdpMessage] datagram of {0} bytes is too short", vBytes.size());
        // OPER_NONE lets the caller drop the datagram like one it has no use for.
        return KcpStruct(OPER_NONE);
    }
    KcpStruct r(oper);
    if (oper == S2C_RST || oper == S2C_SYN) {
        // Only RST and SYN replies are read for fd and token.
        if (!StructConverter::Unpack(vBytes, r.oper, r.fd, r.token, true)) {
            Debug::LogErrorFormat("[UdpMessage] datagram of {0} bytes is too short", vBytes.size());
            return KcpStruct(OPER_NONE);
        }
    } else if (oper != S2C_ACK) {
        Debug::LogErrorFormat("[UdpMessage] oper {0}", oper);
    }
    return r;
}

UdpMessage::Kind UdpMessage::Classify(std::span<const uint8_t> datagram) {
    if (datagram.size() < static_cast<size_t>(MIN_PACKET_LEN)) return Kind::Drop;
    // A segment begins with its conv, the server's token, so tokens below OPER_RANGE would be
    // mistaken for control.
    return LittleEndian::decode32u(datagram, 0) < OPER_RANGE ? Kind::Control : Kind::Segment;
}

}  // namespace BX::Network::skynet
