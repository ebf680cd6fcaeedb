// The handshake of the KCP transport against a test server on 127.0.0.1: the exact
// datagrams, the resend schedule on the driven clock, the results the connect callback
// gets, and resets.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "tests/net/kcp/KcpHarness.h"

using namespace kcpharness;

namespace {

const Bytes kSyn = {0, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 'w', 'o', 'r', 'l', 'd'};

TEST(KcpSocketHandshake, SynIsResentOnScheduleAndTheConnectTimesOutAfter3000Ms) {
    TestServer server;
    server.answerSyn = false;
    Client c;
    c.Init(server.Port());
    const uint32_t start = c.now.load();
    c.Connect(3000);
    EXPECT_EQ(c.kcp.KcpState(), KCP_STATE::SYN_SEND);
    // One pump per driven millisecond; the server reads at once (loopback is synchronous).
    for (int ms = 0; ms <= 3100; ++ms) {
        server.Pump(c.now.load());
        c.now.fetch_add(1);
        c.kcp.BXUpdate();
    }
    server.Pump(c.now.load());
    std::vector<uint32_t> sentAt;
    for (const auto& g : server.datagrams) {
        ASSERT_EQ(g.bytes, kSyn);
        sentAt.push_back(g.at - start);
    }
    // At Connect, then at the first pump after 50, 125, 237, 405, 657, 1035, 1602, 2453.
    EXPECT_EQ(sentAt, (std::vector<uint32_t>{0, 51, 126, 238, 406, 658, 1036, 1603, 2454}));
    EXPECT_EQ(c.results, (std::vector<int>{-1}));
    EXPECT_EQ(c.kcp.KcpState(), KCP_STATE::DOWN);
    EXPECT_EQ(c.kcp.State(), ModuleState::CLOSE);
}

TEST(KcpSocketHandshake, TimeOutIsReportedAtTheFirstPumpAfterIt) {
    TestServer server;
    server.answerSyn = false;
    Client c;
    c.Init(server.Port());
    c.Connect(3000);
    c.now.fetch_add(3000);
    c.kcp.BXUpdate();
    EXPECT_TRUE(c.results.empty()) << "3000 ms is not past the time-out";
    c.now.fetch_add(1);
    c.kcp.BXUpdate();
    EXPECT_EQ(c.results, (std::vector<int>{-1}));
}

TEST(KcpSocketHandshake, AckAnswersTheServersSynAndS2cAckConnects) {
    TestServer server;  // fd 5, token 1000
    Client c;
    ASSERT_TRUE(Handshake(c, server));
    EXPECT_EQ(c.results, (std::vector<int>{0}));
    EXPECT_TRUE(c.kcp.IsConnected());
    EXPECT_EQ(c.kcp.KcpState(), KCP_STATE::UP);
    EXPECT_EQ(c.kcp.Fd(), 5);
    EXPECT_EQ(c.kcp.Token(), 1000);
    ASSERT_GE(server.datagrams.size(), 2u);
    EXPECT_EQ(server.datagrams[0].bytes, kSyn);
    EXPECT_EQ(server.datagrams[1].bytes, (Bytes{0x05, 0, 0, 0, 0x02, 0, 0, 0, 0xE8, 0x03, 0, 0}));
}

TEST(KcpSocketHandshake, ConnectWhileUpReportsMinus2AtOnce) {
    TestServer server;
    Client c;
    ASSERT_TRUE(Handshake(c, server));
    c.Connect();
    EXPECT_EQ(c.results, (std::vector<int>{0, -2}));
}

TEST(KcpSocketHandshake, AckIsResentUntilTheServerAnswers) {
    TestServer server;
    server.answerAck = false;
    Client c;
    c.Init(server.Port());
    c.Connect(3000);
    const Bytes ack = Words({5, 2, 1000});
    ASSERT_TRUE(PumpUntil(c, server, [&] { return server.Count(ack) >= 1; }));
    EXPECT_EQ(c.kcp.KcpState(), KCP_STATE::ACK_SEND);
    // Time moves on; each pump past the next threshold resends the ACK, not the SYN.
    const size_t syns = server.Count(kSyn);
    for (int i = 0; i < 10; ++i) {
        c.now.fetch_add(60);
        c.kcp.BXUpdate();
        server.Pump(c.now.load());
    }
    EXPECT_GE(server.Count(ack), 4u);
    EXPECT_EQ(server.Count(kSyn), syns);
}

TEST(KcpSocketHandshake, S2cAckBeforeS2cSynIsIgnored) {
    TestServer server;
    server.answerSyn = false;
    Client c;
    c.Init(server.Port());
    c.Connect(3000);
    server.Pump(c.now.load());
    server.SendRaw(Words({4, 0, 0}));
    // Give the loop thread time to queue it, then pump it through.
    bxtest::Deadline wait(300);
    while (!wait.Passed()) {
        c.kcp.BXUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(c.kcp.KcpState(), KCP_STATE::SYN_SEND);
    EXPECT_TRUE(c.results.empty());
}

TEST(KcpSocketHandshake, S2cSynAfterTheHandshakeIsIgnored) {
    TestServer server;
    Client c;
    ASSERT_TRUE(Handshake(c, server));
    server.SendRaw(Words({3, 9, 5000}));
    bxtest::Deadline wait(300);
    while (!wait.Passed()) {
        c.kcp.BXUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(c.kcp.Fd(), 5);
    EXPECT_EQ(c.kcp.Token(), 1000);
    EXPECT_TRUE(c.kcp.IsConnected());
}

struct RstCase {
    const char* name;
    bool autoDisconnect;
    int32_t fd;
    bool resets;
    int disconnects;
};

TEST(KcpSocketHandshake, ServerResetOfThisFdClosesTheTransport) {
    const RstCase cases[] = {
        {"this fd, auto disconnect", true, 5, true, 1},
        {"this fd, no auto disconnect", false, 5, true, 0},
        {"another fd", true, 6, false, 0},
    };
    for (const auto& rc : cases) {
        SCOPED_TRACE(rc.name);
        TestServer server;
        Client c;
        c.Init(server.Port(), rc.autoDisconnect);
        c.Connect();
        ASSERT_TRUE(PumpUntil(c, server, [&] { return !c.results.empty(); }));
        server.SendRaw(Words({0, uint32_t(rc.fd), 1000}));
        if (rc.resets) {
            ASSERT_TRUE(PumpUntil(c, server, [&] { return !c.kcp.IsConnected(); }));
            EXPECT_EQ(c.kcp.State(), ModuleState::CLOSE);
            EXPECT_EQ(c.kcp.KcpState(), KCP_STATE::DOWN);
            EXPECT_EQ(c.kcp.Fd(), 0);
        } else {
            bxtest::Deadline wait(300);
            while (!wait.Passed()) c.kcp.BXUpdate();
            EXPECT_TRUE(c.kcp.IsConnected());
        }
        EXPECT_EQ(c.disconnects, rc.disconnects);
        EXPECT_EQ(c.results, (std::vector<int>{0})) << "a reset of a live link is not a connect result";
    }
}

TEST(KcpSocketHandshake, ServerResetDuringTheHandshakeReportsMinus1) {
    TestServer server;
    server.answerSyn = false;
    Client c;
    c.Init(server.Port(), true);
    c.Connect(3000);
    server.Pump(c.now.load());
    server.SendRaw(Words({0, 0, 0}));  // fd 0: no connection id was given yet
    ASSERT_TRUE(PumpUntil(c, server, [&] { return !c.results.empty(); }));
    EXPECT_EQ(c.results, (std::vector<int>{-1}));
    EXPECT_EQ(c.disconnects, 0);
    EXPECT_EQ(c.kcp.KcpState(), KCP_STATE::DOWN);
    // The transport is ready for the next connect.
    server.answerSyn = true;
    c.Connect(3000);
    ASSERT_TRUE(PumpUntil(c, server, [&] { return c.results.size() == 2; }));
    EXPECT_EQ(c.results.back(), 0);
}

TEST(KcpSocketHandshake, DatagramsFromAnotherSourceAreDropped) {
    TestServer server;
    server.answerSyn = false;
    Client c;
    c.Init(server.Port(), true);
    c.Connect(3000);
    server.Pump(c.now.load());
    ASSERT_NE(server.clientPort, 0);
    engine::LogCapture cap;
    kcpharness::RawUdp rogue;
    rogue.SendTo(Words({3, 66, 6666}), server.clientPort);  // a hijacking S2C_SYN
    rogue.SendTo(Words({0, 0, 0}), server.clientPort);      // an injected RST
    bxtest::Deadline wait(300);
    while (!wait.Passed()) {
        c.kcp.BXUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(c.kcp.KcpState(), KCP_STATE::SYN_SEND);
    EXPECT_TRUE(c.results.empty());
    BX::Debug::CheckThreadLog();  // the loop thread's lines
    EXPECT_TRUE(cap.ContainsFragment("not from the server"));
    // The real server still completes the handshake.
    server.answerSyn = true;
    c.now.fetch_add(60);  // past the first resend threshold
    ASSERT_TRUE(PumpUntil(c, server, [&] { return !c.results.empty(); }));
    EXPECT_EQ(c.results, (std::vector<int>{0}));
    EXPECT_EQ(c.kcp.Fd(), 5);
}

TEST(KcpSocketHandshake, AHostWithoutAddressReportsMinus1AndLogs) {
    engine::LogCapture cap;
    Client c;
    c.Init(9, true, "");
    c.Connect();
    EXPECT_EQ(c.results, (std::vector<int>{-1}));
    EXPECT_TRUE(cap.Contains("[KcpSocket] unable to get "));
    EXPECT_EQ(c.kcp.KcpState(), KCP_STATE::DOWN);
}

TEST(KcpSocketHandshake, AFailedFirstSynReportsMinus1AndLeavesTheStateDown) {
    engine::LogCapture cap;
    Client c;
    c.Init(0, true);  // nothing can be sent to port 0
    c.Connect();
    EXPECT_EQ(c.results, (std::vector<int>{-1}));
    EXPECT_EQ(c.kcp.KcpState(), KCP_STATE::DOWN);
    EXPECT_EQ(c.kcp.State(), ModuleState::CLOSE);
    EXPECT_TRUE(cap.ContainsFragment("[KcpSocket] send to 127.0.0.1:0 failed"));
    c.Connect();
    EXPECT_EQ(c.results, (std::vector<int>{-1, -1})) << "the next connect starts a new handshake";
}

// A send that fails while the handshake runs (a resend on a socket aimed at a port
// nothing can be sent to) ends it with -1 at that pump instead of silently.
TEST(KcpSocketHandshake, ASendErrorDuringTheHandshakeReportsMinus1) {
    TestServer server;
    server.answerSyn = false;
    Client c;
    c.Init(server.Port());
    c.Connect(3000);
    ASSERT_EQ(c.kcp.KcpState(), KCP_STATE::SYN_SEND);
    engine::LogCapture cap;
    c.Init(0);          // the next socket is aimed at port 0
    c.kcp.OnUdpDown();  // and replaces the running one
    c.kcp.BXUpdate();
    EXPECT_TRUE(c.results.empty()) << "no resend due yet";
    c.now.fetch_add(60);  // past the first resend threshold
    c.kcp.BXUpdate();
    EXPECT_EQ(c.results, (std::vector<int>{-1}));
    EXPECT_EQ(c.kcp.KcpState(), KCP_STATE::DOWN);
    EXPECT_EQ(c.kcp.State(), ModuleState::CLOSE);
    EXPECT_TRUE(cap.ContainsFragment("[KcpSocket] send to 127.0.0.1:0 failed"));
    c.kcp.BXUpdate();
    EXPECT_EQ(c.results.size(), 1u) << "reported once";
}

TEST(KcpSocketHandshake, TheOldSocketIsClosedWhenANewOneStarts) {
    TestServer server;
    server.answerSyn = false;
    Client c;
    c.Init(server.Port());
    c.Connect(3000);
    server.Pump(c.now.load());
    const uint16_t first = server.clientPort;
    ASSERT_NE(first, 0);
    c.kcp.OnUdpDown();  // a new socket replaces the old one
    // The old port is free again once no thread holds the old socket.
    bxtest::Deadline wait(2000);
    bool rebound = false;
    while (!rebound && !wait.Passed()) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        in.sin_port = htons(first);
        rebound = ::bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof(in)) == 0;
        ::close(fd);
        if (!rebound) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(rebound);
}

TEST(KcpSocketHandshake, PingEvery3000MsWhileUp) {
    TestServer server;
    Client c;
    ASSERT_TRUE(Handshake(c, server));
    const Bytes ping = {0x05, 0, 0, 0, 0x06, 0, 0, 0, 0xE8, 0x03, 0, 0};
    std::vector<uint32_t> at;
    const uint32_t start = c.now.load();
    for (int i = 0; i <= 700; ++i) {  // 7 s in 10 ms steps
        c.kcp.BXUpdate();
        server.Pump(c.now.load());
        c.now.fetch_add(10);
    }
    for (const auto& g : server.datagrams)
        if (g.bytes == ping) at.push_back(g.at - start);
    // The first at the first pump in UP (the last ping time starts at 0), then every 3000 ms.
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[0], 0u);
    EXPECT_EQ(at[1], 3010u);
    EXPECT_EQ(at[2], 6020u);
}

}  // namespace
