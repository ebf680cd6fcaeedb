/*
 * Connects a TcpSocket to real loopback ports while the test sets the clock, and checks the result
 * codes: 0 for success, -1 for a time-out, -2 for a failed connect, -3 for a connect on a link
 * that is already up. The usual order is Init, Connect, then BXUpdate by hand or through
 * PumpUntil, because a pending connect is judged in the pump. The last two tests cover pausing and
 * the clock used when none is injected.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include "foundation/time/TimeUtil.h"
#include "platform/engine/Log.h"
#include "tests/net/tcp/TcpHarness.h"

using namespace bxtest;
using BX::Network::skynet::ConnState;
using BX::Network::skynet::ModuleState;

namespace {

// A listener whose accept queue is full: further connects stay pending, as with a
// server that never answers.
struct SilentServer {
    // Declared before filler, so it is already listening when the constructor body asks for its
    // port.
    LoopbackServer server{0};
    int filler = -1;
    SilentServer() {
        // Non-blocking, so connect returns at once and the wait below can be bounded.
        filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        in.sin_port = htons(server.Port());
        ::connect(filler, reinterpret_cast<sockaddr*>(&in), sizeof(in));
        // Writable means the filler's connect has finished, so it takes its place in the queue
        // before a test's own connect arrives.
        WaitFd(filler, POLLOUT, 5000);
    }
    ~SilentServer() { CloseFd(filler); }
};

}  // namespace

TEST(TcpSocketConnectTsanTest, ReportsZeroAtThePumpThenMinusThreeWhileConnected) {
    LoopbackServer server;
    TcpHarness h;
    h.Init(server.Port());
    h.Connect();
    EXPECT_TRUE(h.results.empty());  // judged by the pump, not by Connect
    EXPECT_EQ(h.tcp.ConnectionState(), ConnState::CONNECTING);
    ASSERT_TRUE(h.PumpUntil([&] { return !h.results.empty(); }));
    EXPECT_EQ(h.results, (std::vector<int>{0}));
    EXPECT_EQ(h.tcp.State(), ModuleState::NORMAL);
    EXPECT_EQ(h.tcp.ConnectionState(), ConnState::UP);
    EXPECT_TRUE(h.tcp.IsConnected());
    h.Connect();
    EXPECT_EQ(h.results, (std::vector<int>{0, -3}));  // at once
    EXPECT_TRUE(h.tcp.IsConnected());
}

TEST(TcpSocketConnectTsanTest, ARefusedConnectReportsMinusTwoAndCloses) {
    TcpHarness h;
    h.Init(UnusedPort());
    h.Connect();
    ASSERT_TRUE(h.PumpUntil([&] { return !h.results.empty(); }));
    EXPECT_EQ(h.results, (std::vector<int>{-2}));
    EXPECT_EQ(h.tcp.State(), ModuleState::CLOSE);
    EXPECT_EQ(h.tcp.ConnectionState(), ConnState::DOWN);
    EXPECT_FALSE(h.tcp.IsConnected());
    // The disconnect action is for losing a link; a connect that never succeeded reports through
    // its callback alone.
    EXPECT_EQ(h.disconnects, 0);
}

TEST(TcpSocketConnectTsanTest, ASilentServerTimesOutAtTheFirstPumpAfterTheTimeout) {
    SilentServer silent;
    TcpHarness h;
    h.Init(silent.server.Port());
    const uint32_t start = h.now.load();
    h.Connect(5000);
    // The limit itself is still in time: 5000 ms elapsed is not a time-out, 5001 ms is.
    for (uint32_t t : {0u, 1u, 2500u, 4999u, 5000u}) {
        h.now = start + t;
        h.tcp.BXUpdate();
        EXPECT_TRUE(h.results.empty()) << "at " << t;
    }
    EXPECT_EQ(h.tcp.ConnectionState(), ConnState::CONNECTING);
    h.now = start + 5001;  // past the 32-bit wrap as well
    h.tcp.BXUpdate();
    EXPECT_EQ(h.results, (std::vector<int>{-1}));
    EXPECT_EQ(h.tcp.State(), ModuleState::CLOSE);
    EXPECT_EQ(h.tcp.ConnectionState(), ConnState::DOWN);
    // A further pump must not report the same time-out again.
    h.tcp.BXUpdate();
    EXPECT_EQ(h.results.size(), 1u);
}

TEST(TcpSocketConnectTsanTest, ANegativeTimeoutIsJudgedAtTheFirstPump) {
    SilentServer silent;
    TcpHarness h;
    h.Init(silent.server.Port());
    h.Connect(-1);
    // The clock has not moved, so 0 ms elapsed must count as more than -1. Compared as unsigned,
    // -1 would become 4294967295 and the connect would stay pending.
    h.tcp.BXUpdate();
    EXPECT_EQ(h.results, (std::vector<int>{-1}));
}

TEST(TcpSocketConnectTsanTest, NoAddressLogsAndReportsNothing) {
    engine::LogCapture cap;
    TcpHarness h;
    h.Init(1234, "");
    h.Connect();
    for (int i = 0; i < 5; ++i) h.tcp.BXUpdate();
    EXPECT_TRUE(h.results.empty());
    EXPECT_TRUE(cap.Contains("[TcpSocket] unable to get "));
    EXPECT_EQ(h.tcp.ConnectionState(), ConnState::DOWN);
}

TEST(TcpSocketConnectTsanTest, AnImpossiblePortFailsAtOnce) {
    TcpHarness h;
    // Ports have 16 bits, so 65535 is the highest. Cut to 16 bits, 70000 would become 4464 and the
    // connect would go to a wrong port.
    h.Init(70000);
    h.Connect();
    EXPECT_EQ(h.results, (std::vector<int>{-2}));
}

// A connect started from the failure callback is not closed along with the failed one.
TEST(TcpSocketConnectTsanTest, AReconnectFromTheFailureCallbackGoesAhead) {
    LoopbackServer server;
    TcpHarness h;
    h.Init(UnusedPort());
    h.tcp.Connect(5000, [&](int r) {
        h.results.push_back(r);
        if (r != 0) {
            // This runs inside the pump that reports the failure. Any closing of the failed
            // attempt has to come before the callback, or it would close this new connect.
            h.Init(server.Port());
            h.Connect();
        }
    });
    ASSERT_TRUE(h.PumpUntil([&] { return h.results.size() >= 2; }));
    EXPECT_EQ(h.results, (std::vector<int>{-2, 0}));
    EXPECT_TRUE(h.tcp.IsConnected());
}

TEST(TcpSocketConnectTsanTest, PauseAndResume) {
    LoopbackServer server;
    TcpHarness h;
    h.tcp.OnApplicationPause(true);  // INIT: nothing
    EXPECT_EQ(h.tcp.State(), ModuleState::INIT);
    ASSERT_GE(h.ConnectTo(server), 0);
    // Set by hand, as the peer sends nothing; pausing must copy it into lastReceiveByteCounter.
    h.tcp.Counter().receiveByteCounter = 77;
    h.tcp.OnApplicationPause(true);
    EXPECT_EQ(h.tcp.State(), ModuleState::PAUSE);
    EXPECT_EQ(h.tcp.Counter().lastReceiveByteCounter.load(), 77);
    h.tcp.OnApplicationPause(true);
    EXPECT_EQ(h.tcp.State(), ModuleState::PAUSE);
    h.tcp.OnApplicationPause(false);
    EXPECT_EQ(h.tcp.State(), ModuleState::NORMAL);
    h.tcp.SocketClose(false);
    h.tcp.OnApplicationPause(true);  // CLOSE: nothing
    EXPECT_EQ(h.tcp.State(), ModuleState::CLOSE);
}

// Without an injected clock the time-out runs on TimeUtil::GetMilliseconds.
TEST(TcpSocketConnectTsanTest, TheDefaultClockIsTimeUtil) {
    BX::Util::ManualUtcClock clock;
    clock.SetMilliseconds(1000000);
    BX::Util::TimeUtil::SetClock(&clock);
    SilentServer silent;
    {
        BX::Network::skynet::TcpSocket tcp;
        std::vector<int> results;
        tcp.Init("127.0.0.1", silent.server.Port(), nullptr, [] {});
        tcp.Connect(5000, [&](int r) { results.push_back(r); });
        clock.AdvanceMilliseconds(5000);
        tcp.BXUpdate();
        EXPECT_TRUE(results.empty());
        // Exactly 5000 ms was still in time; one more millisecond passes the limit.
        clock.AdvanceMilliseconds(1);
        tcp.BXUpdate();
        EXPECT_EQ(results, (std::vector<int>{-1}));
    }
    // The clock is a local, so TimeUtil must let go of it before the test returns. The checks
    // above are EXPECTs because a failed ASSERT would skip this line.
    BX::Util::TimeUtil::SetClock(nullptr);
}
