#pragma once
// UdpMessage: the control datagrams of the KCP transport's handshake, every field a
// 32-bit little-endian word. The client sends SYN (0, "helloworld"), ACK (fd, 2, token)
// and PING (fd, 6, token); the server answers S2C_SYN (3, fd, token), S2C_ACK (4, ...)
// and S2C_RST (0, fd, token). A received datagram whose first word (unsigned) is below
// OPER_RANGE is control; anything else carries a KCP segment whose conv is the token.
#include <array>
#include <cstdint>
#include <span>

namespace BX::Network::skynet {

class UdpMessage {
public:
    static constexpr int S2C_RST = 0;
    static constexpr int C2S_SYN = 1;
    static constexpr int C2S_ACK = 2;
    static constexpr int S2C_SYN = 3;
    static constexpr int S2C_ACK = 4;
    static constexpr int C2S_RESET = 5;
    static constexpr int C2S_PING = 6;
    static constexpr int S2C_PING_ACK = 7;
    static constexpr const char HELLO_STR[] = "helloworld";
    static constexpr int MIN_PACKET_LEN = 12;
    static constexpr uint32_t OPER_RANGE = 100;

    // Operation code of a datagram too short to carry one.
    static constexpr int OPER_NONE = -1;

    struct KcpStruct {
        int32_t fd = 0;
        int32_t oper = 0;
        int32_t token = 0;
        explicit KcpStruct(int32_t o) : oper(o) {}
    };

    enum class Kind { Drop, Control, Segment };

    static std::array<uint8_t, 14> c2sSyn();
    static std::array<uint8_t, 12> c2sAck(int32_t fd, int32_t token);
    static std::array<uint8_t, 12> c2sPing(int32_t fd, int32_t token);

    // Reads a server's control datagram: oper, fd and token for S2C_RST and S2C_SYN,
    // only oper for S2C_ACK. Any other oper is logged ("[UdpMessage] oper {0}") and
    // comes back with fd and token 0; bytes too short for their fields are logged and
    // give OPER_NONE.
    static KcpStruct clientUnpack(std::span<const uint8_t> vBytes);

    // Under MIN_PACKET_LEN bytes: Drop; first word below OPER_RANGE: Control;
    // otherwise a KCP Segment.
    static Kind Classify(std::span<const uint8_t> datagram);
};

}  // namespace BX::Network::skynet
