/*
 * Exercises the UDP wrapper with real datagrams between two loopback sockets, and its address
 * comparison without any traffic. Pair opens and binds both ends and records their addresses; a
 * test then sends from a to b, waits until b is readable and receives. ReceiveFrom does not wait
 * by itself, so the WaitReadable step must come before a receive that is expected to succeed.
 */
#include "platform/net/UdpSocket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <vector>

using namespace engine::net;

namespace {

// Two bound sockets of one address family. The constructor does not assert; it leaves the outcome
// in ok, so a test can skip a family the machine lacks.
struct Pair {
    UdpSocket a, b;
    SocketAddress aAddr, bAddr;
    explicit Pair(int family = AF_INET) {
        // Port 0 lets the system pick a free port, which is why the real addresses are read back
        // only after Bind.
        SocketAddress any = family == AF_INET ? SocketAddress::Loopback4(0) : Loopback6(0);
        ok = a.Open(family) == NetError::None && b.Open(family) == NetError::None && a.Bind(any) == NetError::None &&
             b.Bind(any) == NetError::None;
        aAddr = a.LocalAddress();
        bAddr = b.LocalAddress();
    }
    static SocketAddress Loopback6(uint16_t port) {
        // Zero-initialised so that the flow label and scope id do not hold stray values.
        sockaddr_in6 in{};
        in.sin6_family = AF_INET6;
        in.sin6_port = htons(port);
        in.sin6_addr = in6addr_loopback;
        return SocketAddress::FromSystem(reinterpret_cast<const sockaddr*>(&in), sizeof(in));
    }
    bool ok = false;
};

TEST(UdpSocket, DatagramArrivesWithItsSourceAddress) {
    for (int family : {AF_INET, AF_INET6}) {
        SCOPED_TRACE(family);
        Pair p(family);
        if (family == AF_INET6 && !p.ok) continue;  // no IPv6 loopback on this machine
        ASSERT_TRUE(p.ok);
        const std::vector<uint8_t> msg = {1, 2, 3, 4, 5};
        ASSERT_EQ(p.a.SendTo(msg, p.bAddr), NetError::None);
        ASSERT_EQ(p.b.WaitReadable(2000), NetError::None);
        std::vector<uint8_t> buf(4096);
        Datagram d;
        ASSERT_EQ(p.b.ReceiveFrom(buf, d), NetError::None);
        // The size counts the bytes of this datagram, not the 4096 bytes of the buffer.
        EXPECT_EQ(d.size, 5u);
        EXPECT_FALSE(d.truncated);
        EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 5), msg);
        EXPECT_TRUE(SameEndpoint(d.from, p.aAddr)) << d.from.ToString() << " vs " << p.aAddr.ToString();
    }
}

TEST(UdpSocket, NothingWaitingIsWouldBlockNotAnError) {
    Pair p;
    ASSERT_TRUE(p.ok);
    std::vector<uint8_t> buf(64);
    Datagram d;
    // An empty queue gives WouldBlock from the receive, while the wait with no time allowed gives
    // TimedOut.
    EXPECT_EQ(p.b.ReceiveFrom(buf, d), NetError::WouldBlock);
    EXPECT_EQ(p.b.WaitReadable(0), NetError::TimedOut);
}

TEST(UdpSocket, ALongerDatagramIsReportedTruncated) {
    Pair p;
    ASSERT_TRUE(p.ok);
    // 5000 bytes exceed the 4096-byte buffer below, so the last 904 are dropped. The reported size
    // is what was stored, not what was sent.
    std::vector<uint8_t> big(5000, 0xAB);
    ASSERT_EQ(p.a.SendTo(big, p.bAddr), NetError::None);
    ASSERT_EQ(p.b.WaitReadable(2000), NetError::None);
    std::vector<uint8_t> buf(4096);
    Datagram d;
    ASSERT_EQ(p.b.ReceiveFrom(buf, d), NetError::None);
    EXPECT_EQ(d.size, 4096u);
    EXPECT_TRUE(d.truncated);
    EXPECT_EQ(p.b.ReceiveFrom(buf, d), NetError::WouldBlock) << "the rest of a datagram is gone";
}

TEST(UdpSocket, ClosedSocketRefusesEveryCall) {
    UdpSocket s;
    std::vector<uint8_t> buf(8);
    Datagram d;
    EXPECT_EQ(s.ReceiveFrom(buf, d), NetError::Invalid);
    EXPECT_EQ(s.SendTo(buf, SocketAddress::Loopback4(9)), NetError::Invalid);
    EXPECT_EQ(s.WaitReadable(0), NetError::Invalid);
    ASSERT_EQ(s.Open(AF_INET), NetError::None);
    EXPECT_EQ(s.SendTo(buf, SocketAddress()), NetError::Invalid) << "no address";
    // The socket was open before this call; a refused family leaves it closed instead of keeping
    // the old one.
    EXPECT_EQ(s.Open(AF_UNIX), NetError::Invalid);
    EXPECT_FALSE(s.IsOpen());
}

TEST(UdpSocket, SameEndpointComparesFamilyAddressAndPort) {
    sockaddr_in other{};
    other.sin_family = AF_INET;
    other.sin_port = htons(7000);
    // Same family and port as Loopback4(7000), so only the address can tell the two apart.
    inet_pton(AF_INET, "127.0.0.2", &other.sin_addr);
    const SocketAddress o = SocketAddress::FromSystem(reinterpret_cast<sockaddr*>(&other), sizeof(other));
    EXPECT_TRUE(SameEndpoint(SocketAddress::Loopback4(7000), SocketAddress::Loopback4(7000)));
    EXPECT_FALSE(SameEndpoint(SocketAddress::Loopback4(7000), SocketAddress::Loopback4(7001)));
    EXPECT_FALSE(SameEndpoint(SocketAddress::Loopback4(7000), o));
    EXPECT_FALSE(SameEndpoint(SocketAddress::Loopback4(7000), Pair::Loopback6(7000)));
    // Two empty addresses name no endpoint and therefore do not match each other.
    EXPECT_FALSE(SameEndpoint(SocketAddress(), SocketAddress()));
}

}  // namespace
