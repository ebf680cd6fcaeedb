/*
 * Runs the TCP socket wrapper, the errno mapping and the name resolver against real loopback
 * connections. Connected builds a client and its accepted peer descriptor; the tests then drive
 * the peer with raw descriptor helpers and watch what the client reports. Connecting does not
 * block, so WaitConnect polls until there is a verdict. A receive timeout leaves the connection
 * usable, while a peer close, a reset or a send that times out ends it.
 */
#include "platform/net/StreamSocket.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <thread>

#include "platform/net/Dns.h"
#include "platform/net/NetError.h"
#include "tests/net/LoopbackServer.h"

using namespace engine::net;

namespace {

// Polls the connect until it is judged, within a wall-clock bound.
ConnectProgress WaitConnect(StreamSocket& s, NetError* error) {
    bxtest::Deadline deadline(5000);
    ConnectProgress p;
    // If the deadline passes first, Pending is returned, which fails the caller's comparison
    // instead of hanging the test.
    while ((p = s.PollConnect(error)) == ConnectProgress::Pending && !deadline.Passed())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return p;
}

// A connected client with the server's end of the connection in peer. Tests that reset the peer
// themselves set the field to -1, because the destructor closes whatever is in it.
struct Connected {
    bxtest::LoopbackServer server;
    StreamSocket client;
    int peer = -1;
    Connected() {
        EXPECT_EQ(client.Open(AF_INET), NetError::None);
        const NetError started = client.BeginConnect(SocketAddress::Loopback4(server.Port()));
        // A loopback connect may finish at once or still be under way, so both results are
        // accepted.
        EXPECT_TRUE(started == NetError::None || started == NetError::InProgress);
        EXPECT_EQ(WaitConnect(client, nullptr), ConnectProgress::Connected);
        // The kernel completes the handshake for a listening socket, so the client can be
        // connected before Accept takes the connection.
        peer = server.Accept();
        EXPECT_GE(peer, 0);
    }
    ~Connected() { bxtest::CloseFd(peer); }
};

}  // namespace

TEST(NetError, MapsSystemCodesOnce) {
    // ECONNRESET and EPIPE share one value, since both mean that the peer's end is gone.
    const std::pair<int, NetError> table[] = {
        {0, NetError::None},          {EAGAIN, NetError::WouldBlock},     {EINPROGRESS, NetError::InProgress},
        {ECONNREFUSED, NetError::Refused}, {ECONNRESET, NetError::Reset}, {EPIPE, NetError::Reset},
        {ETIMEDOUT, NetError::TimedOut}, {ENETUNREACH, NetError::Unreachable}, {ENOTCONN, NetError::NotConnected},
        {EBADF, NetError::Invalid},   {EIO, NetError::Other},
    };
    for (const auto& [code, error] : table) EXPECT_EQ(MapErrno(code), error) << code;
    EXPECT_EQ(NetErrorName(NetError::Refused), "refused");
}

TEST(Dns, ResolvesNumericAndLocalNamesAndRefusesAnEmptyOne) {
    std::vector<SocketAddress> out;
    ASSERT_EQ(Dns::Resolve("127.0.0.1", SOCK_STREAM, out), NetError::None);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].Family(), AF_INET);
    EXPECT_EQ(out[0].ToString(), "127.0.0.1:0");
    ASSERT_EQ(Dns::Resolve("::1", SOCK_STREAM, out), NetError::None);
    // The vector still held the IPv4 result, so finding IPv6 at index 0 shows that a call replaces
    // the old contents. The failing call below likewise empties it.
    EXPECT_EQ(out[0].Family(), AF_INET6);
    out[0].SetPort(80);
    EXPECT_EQ(out[0].ToString(), "[::1]:80");
    EXPECT_EQ(Dns::Resolve("localhost", SOCK_STREAM, out), NetError::None);
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(Dns::Resolve("", SOCK_STREAM, out), NetError::NoAddress);
    EXPECT_TRUE(out.empty());
}

TEST(StreamSocket, ConnectToAClosedPortFails) {
    StreamSocket s;
    ASSERT_EQ(s.Open(AF_INET), NetError::None);
    const NetError started = s.BeginConnect(SocketAddress::Loopback4(bxtest::UnusedPort()));
    NetError error = NetError::None;
    // The refusal can come straight from BeginConnect or later through polling; either way it must
    // end as Refused.
    if (started == NetError::InProgress) {
        EXPECT_EQ(WaitConnect(s, &error), ConnectProgress::Failed);
    } else {
        error = started;
    }
    EXPECT_EQ(error, NetError::Refused);
    EXPECT_FALSE(s.IsConnected());
}

TEST(StreamSocket, ReceivesWhatThePeerSendsAndCountsAvailableBytes) {
    Connected c;
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(bxtest::SendAllFd(c.peer, bytes));
    // Available reports only bytes that have already arrived, so the test waits for the socket to
    // become readable first.
    ASSERT_TRUE(bxtest::WaitFd(c.client.Handle(), POLLIN, 5000));
    int available = 0;
    EXPECT_EQ(c.client.Available(available), NetError::None);
    EXPECT_EQ(available, 5);
    uint8_t into[16];
    size_t got = 0;
    EXPECT_EQ(c.client.Receive(into, got, 5000), NetError::None);
    ASSERT_EQ(got, 5u);
    EXPECT_EQ(into[4], 5);
    // With the five bytes consumed and no time to wait, the call times out, yet the connection
    // stays up.
    EXPECT_EQ(c.client.Receive(into, got, 0), NetError::TimedOut);
    EXPECT_TRUE(c.client.IsConnected());
}

TEST(StreamSocket, PeerCloseAndResetEndTheConnection) {
    // An orderly close is seen as Closed and an abortive one as Reset; both must clear
    // IsConnected.
    for (const bool reset : {false, true}) {
        Connected c;
        if (reset) {
            bxtest::ResetFd(c.peer);
            c.peer = -1;
        } else {
            bxtest::CloseFd(c.peer);
        }
        uint8_t into[16];
        size_t got = 0;
        EXPECT_EQ(c.client.Receive(into, got, 5000), reset ? NetError::Reset : NetError::Closed) << reset;
        EXPECT_FALSE(c.client.IsConnected());
    }
}

TEST(StreamSocketTsanTest, ShutdownWakesABlockedReceive) {
    Connected c;
    // Written by the reader thread and read here only after join, which orders the two accesses.
    NetError result = NetError::None;
    std::thread reader([&] {
        uint8_t into[16];
        size_t got = 0;
        result = c.client.Receive(into, got, 10000);
    });
    // Gives the reader time to block in Receive. Without the wake-up it would wait out its 10
    // seconds and report TimedOut.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.client.Shutdown();
    reader.join();
    EXPECT_EQ(result, NetError::Closed);
    EXPECT_TRUE(c.client.WasShutDown());
}

TEST(StreamSocketTsanTest, SendAllCompletesPartialWritesOfALargeMessage) {
    Connected c;
    std::vector<uint8_t> big(8 << 20);
    // The factor 31 is odd, so any 256 bytes in a row are all different (7, 38, 69 and so on), and
    // a lost or repeated piece shows up unless its length is a multiple of 256.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 31 + 7);
    std::vector<uint8_t> echoed;
    // The peer must be drained while SendAll runs; otherwise the socket buffers fill up and the
    // send stalls, as in the next test.
    std::thread reader([&] { echoed = bxtest::ReadBytes(c.peer, big.size()); });
    size_t sent = 0;
    EXPECT_EQ(c.client.SendAll(big, 5000, &sent), NetError::None);
    reader.join();
    EXPECT_EQ(sent, big.size());
    EXPECT_TRUE(echoed == big);
}

TEST(StreamSocket, SendAllGivesUpOnAStalledPeer) {
    Connected c;  // the peer never reads
    // 64 MiB is meant to exceed what the kernel buffers, so the send stops part way and sent holds
    // the amount accepted.
    std::vector<uint8_t> big(64 << 20);
    size_t sent = 0;
    EXPECT_EQ(c.client.SendAll(big, 50, &sent), NetError::TimedOut);
    EXPECT_LT(sent, big.size());
    // The peer has only a prefix of the message at this point, so the stream cannot be carried on
    // and the socket counts as disconnected.
    EXPECT_FALSE(c.client.IsConnected());
}

TEST(StreamSocket, SendAfterThePeerResetFails) {
    Connected c;
    bxtest::ResetFd(c.peer);
    c.peer = -1;
    uint8_t into[4];
    size_t got;
    c.client.Receive(into, got, 5000);  // sees the reset
    const uint8_t bytes[] = {1};
    EXPECT_NE(c.client.SendAll(bytes, 100), NetError::None);
}
