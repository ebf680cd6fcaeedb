// The transport with its loop thread busy: through a lossy relay, with a receive
// function that sends, and a link that dies. These also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include "platform/android/ThreadAttach.h"
#include "platform/engine/Log.h"
#include "tests/net/kcp/KcpHarness.h"

using namespace kcpharness;

namespace {

Bytes MessageFor(int i, int salt) {
    const size_t size = size_t((i * 577 + salt) % 3000);
    Bytes m(size);
    for (size_t j = 0; j < size; ++j) m[j] = uint8_t(i + j * salt);
    return m;
}

class KcpSocketRelayTsanTest : public ::testing::TestWithParam<double> {};

TEST_P(KcpSocketRelayTsanTest, EveryMessageArrivesOnceWholeAndInOrderBothWays) {
    TestServer server;
    Relay relay(server.Port(), GetParam(), 7);
    Client c;
    ASSERT_TRUE(Handshake(c, server, &relay, 20000));
    constexpr int kMessages = 150;
    int up = 0, down = 0;
    const bool done = PumpUntil(
        c, server,
        [&] {
            // Paced like a game: a few messages each way per round.
            for (int i = 0; i < 2 && up < kMessages; ++i) c.kcp.KcpSend(MessageFor(up++, 3));
            for (int i = 0; i < 2 && down < kMessages; ++i) server.SendMessage(MessageFor(down++, 5));
            return c.received.size() == kMessages && server.messages.size() == kMessages;
        },
        5, &relay, 30000);
    EXPECT_TRUE(done) << "client got " << c.received.size() << ", server got " << server.messages.size();
    for (int i = 0; i < int(c.received.size()); ++i) ASSERT_EQ(c.received[i], MessageFor(i, 5)) << "to client " << i;
    for (int i = 0; i < int(server.messages.size()); ++i) ASSERT_EQ(server.messages[i], MessageFor(i, 3)) << "to server " << i;
    EXPECT_TRUE(c.kcp.IsConnected());
}

INSTANTIATE_TEST_SUITE_P(Loss, KcpSocketRelayTsanTest, ::testing::Values(0.0, 0.05, 0.20),
                         [](const auto& info) { return std::to_string(int(info.param * 100)) + "pct"; });

TEST(KcpSocketTsanTest, AReceiveFunctionThatSendsDoesNotDeadlock) {
    TestServer server;
    server.echo = true;
    Client c;
    ASSERT_TRUE(Handshake(c, server));
    int sent = 1;
    c.onMessage = [&](const Bytes& m) {
        if (sent++ < 300) c.kcp.KcpSend(m);  // inside the receive call, on the main thread
    };
    c.kcp.KcpSend(Text("ping-pong"));
    ASSERT_TRUE(PumpUntil(c, server, [&] { return c.received.size() >= 300; }, 5, nullptr, 20000));
    for (const auto& m : c.received) EXPECT_EQ(m, Text("ping-pong"));
}

TEST(KcpSocketTsanTest, ADeadLinkResetsWithoutACallback) {
    TestServer server;
    Relay relay(server.Port(), 0.0, 3);
    Client c;
    ASSERT_TRUE(Handshake(c, server, &relay));
    relay.blockUp = true;  // nothing the client sends is acknowledged any more
    engine::LogCapture cap;
    // Sends rise faster than the loop passes (20 ms), so the wait-send count grows on each.
    const bool reset = PumpUntil(
        c, server,
        [&] {
            c.kcp.KcpSend(Text("unheard"));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return !c.kcp.IsConnected();
        },
        5, &relay, 15000);
    ASSERT_TRUE(reset);
    EXPECT_EQ(c.kcp.State(), ModuleState::CLOSE);
    EXPECT_EQ(c.results, (std::vector<int>{0}));
    EXPECT_EQ(c.disconnects, 0);
    BX::Debug::CheckThreadLog();
    EXPECT_TRUE(cap.ContainsFragment("[KcpSocket] link dead"));
}

TEST(KcpSocketTsanTest, TheLoopThreadIsAttachedWhileItRunsAndEndsOnExit) {
    const int attachedBefore = android::ThreadAttach::AttachedThreads();
    {
        TestServer server;
        Client c;
        ASSERT_TRUE(Handshake(c, server));
        EXPECT_TRUE(c.kcp.IsReceiveThreadRunning());
        EXPECT_EQ(android::ThreadAttach::AttachedThreads(), attachedBefore + 1);
        c.kcp.SocketClose(true);
        bxtest::Deadline wait(2000);
        while (c.kcp.IsReceiveThreadRunning() && !wait.Passed()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(c.kcp.IsReceiveThreadRunning()) << "EXIT ends the loop thread";
        EXPECT_EQ(c.kcp.State(), ModuleState::EXIT);
    }
    EXPECT_EQ(android::ThreadAttach::AttachedThreads(), attachedBefore);
    EXPECT_EQ(PoolActive(), 0);
}

TEST(KcpSocketTsanTest, AReconnectAfterAFinalCloseRunsTheLoopThreadAgain) {
    TestServer server;
    Client c;
    ASSERT_TRUE(Handshake(c, server));
    c.kcp.SocketClose(true);
    bxtest::Deadline wait(2000);
    while (c.kcp.IsReceiveThreadRunning() && !wait.Passed()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(c.kcp.IsReceiveThreadRunning());

    // The manager's automatic reconnect calls Connect alone, without a new Init.
    c.Connect();
    ASSERT_TRUE(PumpUntil(c, server, [&] { return c.results.size() == 2; }));
    EXPECT_EQ(c.results.back(), 0);
    EXPECT_TRUE(c.kcp.IsReceiveThreadRunning()) << "the new link has no engine timer or dead-link watch";

    // And again through Init, which may find the thread that saw EXIT still ending.
    c.kcp.SocketClose(true);
    c.Init(server.Port());
    c.Connect();
    ASSERT_TRUE(PumpUntil(c, server, [&] { return c.results.size() == 3; }));
    EXPECT_EQ(c.results.back(), 0);
    EXPECT_TRUE(c.kcp.IsReceiveThreadRunning());
}

}  // namespace
