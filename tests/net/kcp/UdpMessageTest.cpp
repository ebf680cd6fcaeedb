/*
 * Checks the client's side of the UDP handshake format in three parts: the bytes of the datagrams
 * it builds, the fields it reads from server datagrams, and the sorting of a datagram into drop,
 * control or segment. Numbers travel as 32-bit words with the low byte first. The last two parts
 * run from tables, and SCOPED_TRACE names the failing row.
 */
#include "net/kcp/UdpMessage.h"

#include <gtest/gtest.h>
#include <vector>

#include "platform/engine/Log.h"

using BX::Network::skynet::UdpMessage;
using Bytes = std::vector<uint8_t>;

namespace {

template <size_t N>
Bytes Of(const std::array<uint8_t, N>& a) {
    return Bytes(a.begin(), a.end());
}

TEST(UdpMessage, ClientDatagramsByteForByte) {
    EXPECT_EQ(Of(UdpMessage::c2sSyn()),
              (Bytes{0x00, 0x00, 0x00, 0x00, 0x68, 0x65, 0x6C, 0x6C, 0x6F, 0x77, 0x6F, 0x72, 0x6C, 0x64}));
    // The middle word tells the two apart, 2 for the ack and 6 for the ping. 1000 is 0x3E8, so it
    // goes out as E8 03 00 00.
    EXPECT_EQ(Of(UdpMessage::c2sAck(5, 1000)), (Bytes{0x05, 0, 0, 0, 0x02, 0, 0, 0, 0xE8, 0x03, 0, 0}));
    EXPECT_EQ(Of(UdpMessage::c2sPing(5, 1000)), (Bytes{0x05, 0, 0, 0, 0x06, 0, 0, 0, 0xE8, 0x03, 0, 0}));
}

// One datagram with the result expected of it. Fields the operation does not carry are expected to
// be 0.
struct UnpackCase {
    const char* name;
    Bytes bytes;
    int oper, fd, token;
    const char* logged;  // nullptr: nothing logged
};

TEST(UdpMessage, ClientUnpackReadsWhatEachOperationCarries) {
    const UnpackCase cases[] = {
        {"S2C_RST", {0, 0, 0, 0, 5, 0, 0, 0, 0xE8, 3, 0, 0}, 0, 5, 1000, nullptr},
        {"S2C_SYN", {3, 0, 0, 0, 7, 0, 0, 0, 0x10, 0x27, 0, 0, 0xAA}, 3, 7, 10000, nullptr},
        {"S2C_ACK reads only the oper", {4, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0}, 4, 0, 0, nullptr},
        {"S2C_PING_ACK is not handled", {7, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0}, 7, 0, 0, "[UdpMessage] oper 7"},
        {"unknown oper", {42, 0, 0, 0, 9, 0, 0, 0, 9, 0, 0, 0}, 42, 0, 0, "[UdpMessage] oper 42"},
        {"too short for an oper", {3, 0}, UdpMessage::OPER_NONE, 0, 0, "[UdpMessage] datagram of 2 bytes is too short"},
        {"RST too short for its fields", {0, 0, 0, 0, 5, 0, 0, 0}, UdpMessage::OPER_NONE, 0, 0,
         "[UdpMessage] datagram of 8 bytes is too short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each row, so an error logged by an earlier row cannot satisfy or spoil
        // this one.
        engine::LogCapture cap;
        const auto r = UdpMessage::clientUnpack(c.bytes);
        EXPECT_EQ(r.oper, c.oper);
        EXPECT_EQ(r.fd, c.fd);
        EXPECT_EQ(r.token, c.token);
        if (c.logged) EXPECT_TRUE(cap.Contains(c.logged)) << (cap.Errors().empty() ? "" : cap.Errors()[0]);
        else EXPECT_TRUE(cap.Errors().empty());
    }
}

// The rows pin both borders: 11 bytes are dropped while 12 are looked at, and a first word of 99
// is control while 100 is a segment. A signed comparison would take the last two rows for control,
// as their top bit makes them negative.
TEST(UdpMessage, ClassifyByLengthAndFirstWordComparedUnsigned) {
    using K = UdpMessage::Kind;
    struct Case {
        Bytes bytes;
        K kind;
    };
    const Case cases[] = {
        {Bytes(11, 0), K::Drop},
        {Bytes(), K::Drop},
        {{99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, K::Control},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, K::Control},
        {{100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, K::Segment},
        {{0xE8, 3, 0, 0, 81, 0, 0, 0, 0, 0, 0, 0}, K::Segment},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, K::Segment},  // -1 as a signed word
        {{0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}, K::Segment},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(UdpMessage::Classify(cases[i].bytes), cases[i].kind);
    }
}

}  // namespace
