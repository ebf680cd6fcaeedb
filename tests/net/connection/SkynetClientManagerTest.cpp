/*
 * Drives a SkynetClientManager against loopback TCP and KCP servers and checks the status it
 * reports, the script functions it calls with their arguments, and the moment its transports and
 * threads end. A typical test hands functions to Connect, pumps BXUpdate until a Recorder's count
 * or a Receiver's bodies show the result, and then acts on the server's descriptor to provoke the
 * next reaction. Connect picks the transport and stores it in use, and the later calls are routed
 * by that value. Time-outs are reached by moving the clock counter that the manager reads, not by
 * sleeping.
 */
#include <gtest/gtest.h>

#include "net/connection/SkynetClientManager.h"
#include "net/kcp/KcpSocket.h"
#include "net/tcp/TcpSocket.h"
#include "platform/engine/Log.h"
#include "tests/net/connection/ConnectionHarness.h"

using namespace connharness;
using BX::Network::ConnectStutas;
using BX::Network::MODE;
using BX::Network::USE;
using BX::Network::skynet::ModuleState;

namespace {

// Copies just the characters of the view, without a terminating zero, so "abc" gives exactly three
// bytes to compare with what the server read.
Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Connects over TCP to the server and accepts there; the server side's descriptor.
int ConnectTcp(Client& c, bxtest::LoopbackServer& server, Receiver& rx, Recorder& onConnect, ScriptFunctionRef reconnect = nullptr,
               ScriptFunctionRef tcpConnect = nullptr) {
    // Needs a link that is not yet up. On a connected one Connect calls onConnect at once, before
    // the count below is taken, so the wait would see no further call and the helper would return
    // -1.
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::TCP, reconnect, tcpConnect);
    const size_t before = onConnect.Count();
    if (!c.PumpUntil([&] { return onConnect.Count() > before; })) return -1;
    return server.Accept();
}

}  // namespace

// ---- the status table ----

TEST(SkynetClientManager, StatusTableFollowsTheTransportInUse) {
    bxtest::LoopbackServer server;
    Client c;
    // After CreateObject: no transport in use.
    EXPECT_EQ(c.manager.getCurSocketStatus(), ConnectStutas::INIT);
    // CreateObject already sets mode to TCP while use stays NONE: mode is the preference that a
    // DEFAULT connect follows, use is the transport a Connect has really chosen.
    EXPECT_EQ(c.manager.use, USE::NONE);
    EXPECT_EQ(c.manager.mode, MODE::TCP);
    EXPECT_FALSE(c.manager.IsConnected());

    Receiver rx;
    Recorder onConnect;
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::TCP);
    EXPECT_EQ(c.manager.getCurSocketStatus(), ConnectStutas::CONNECTING);  // not yet judged
    ASSERT_TRUE(c.PumpUntil([&] { return onConnect.Count() == 1; }));
    EXPECT_EQ(c.manager.getCurSocketStatus(), ConnectStutas::UP);
    EXPECT_TRUE(c.manager.IsConnected());

    // Disconnect leaves a connected TCP link alone; CloseSocket closes it.
    c.manager.Disconnect();
    EXPECT_EQ(c.manager.getCurSocketStatus(), ConnectStutas::UP);
    c.manager.CloseSocket();
    // A closed transport reports DOWN rather than INIT, because use still points at TCP. INIT is
    // what the table gives while use is NONE.
    EXPECT_EQ(c.manager.getCurSocketStatus(), ConnectStutas::DOWN);
    EXPECT_FALSE(c.manager.IsConnected());
    EXPECT_NE(ConnectStutas::WAIT, c.manager.getCurSocketStatus());
}

// Every routed call here finds use at NONE. ForceReconnect and ReConnect belong in the list
// because on a chosen transport they can run the disconnect action, which must not happen before
// the first Connect.
TEST(SkynetClientManager, BeforeAnyConnectSendAndTheRoutingOperationsDoNothing) {
    Client c;
    Recorder fail, lost, relogin;
    c.manager.SetFailCallback(fail.fn, lost.fn);
    const uint8_t bytes[] = {1, 2, 3};
    c.manager.Send(std::span<const uint8_t>(bytes), 3);
    c.manager.Disconnect();
    c.manager.CloseSocket();
    c.manager.SocketReset(false);
    c.manager.ForceReconnect();
    c.manager.ReConnect();
    c.manager.BXUpdate();
    c.manager.OnApplicationPause(true);
    EXPECT_EQ(c.manager.getCurSocketStatus(), ConnectStutas::INIT);
    // The counts are unsigned, so a sum of zero proves that neither function ran.
    EXPECT_EQ(fail.Count() + lost.Count(), 0u);
    // ReLogin without a function does nothing; with one it gets (token, fd).
    c.manager.ReLogin();
    c.manager.setLoginCallBack(relogin.fn);
    c.manager.token = 77;
    c.manager.fd = 5;
    c.manager.ReLogin();
    // Asserted before Last() is read, so the arguments are looked at only once a call has been
    // recorded. Exactly one call also shows that the earlier ReLogin, made without a function, was
    // not kept for later.
    ASSERT_EQ(relogin.Count(), 1u);
    EXPECT_EQ(*relogin.Last()[0].AsInt(), 77);
    EXPECT_EQ(*relogin.Last()[1].AsInt(), 5);
}

TEST(SkynetClientManager, WithoutCreateObjectConnectHasNoEffect) {
    bxtest::LoopbackServer server;
    // Built directly instead of through Client, whose manager has already been through
    // CreateObject.
    SkynetClientManager manager;  // what a script gets by constructing one
    Recorder onConnect;
    manager.Connect("127.0.0.1", server.Port(), nullptr, onConnect.fn, MODE::TCP);
    manager.BXUpdate();
    EXPECT_EQ(manager.use, USE::NONE);
    EXPECT_EQ(manager.getCurSocketStatus(), ConnectStutas::INIT);
    // Accept gives -1 when no connection arrives within its wait, so this checks at the server
    // that no connect was started, not merely that the manager reports none.
    EXPECT_EQ(server.Accept(50), -1);
}

TEST(SkynetClientManager, DefaultModeRightAfterCreateObjectIsTcp) {
    bxtest::LoopbackServer server;
    Client c;
    Receiver rx;
    Recorder onConnect;
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::DEFAULT);
    // Checked before any pump: Connect itself turns DEFAULT into the current mode and sets use,
    // while the outcome of the connect comes later.
    EXPECT_EQ(c.manager.use, USE::TCP);
    ASSERT_TRUE(c.PumpUntil([&] { return onConnect.Count() == 1; }));
    EXPECT_GE(server.Accept(), 0);
}

TEST(SkynetClientManager, InvalidModeLogsNoAvailableNetworkAndChangesNothing) {
    Client c;
    // Must exist before the Connect below, since the message is logged during that call.
    engine::LogCapture cap;
    Recorder onConnect, fail;
    c.manager.SetFailCallback(fail.fn, nullptr);
    c.manager.Connect("127.0.0.1", 1, nullptr, onConnect.fn, 5);
    EXPECT_TRUE(cap.Contains("Connect failure: no available network"));
    EXPECT_EQ(c.manager.use, USE::NONE);
    // The caller learns of a bad mode from the log alone; the fail function is not used for it,
    // and no transport is chosen.
    EXPECT_EQ(onConnect.Count() + fail.Count(), 0u);
}

TEST(SkynetClientManager, TcpConnectWhileConnectedCallsTheConnectFunctionAtOnce) {
    bxtest::LoopbackServer server;
    Client c;
    Receiver rx;
    Recorder first, second;
    // Besides bringing the link up, this takes the first connection off the server's queue, so the
    // Accept at the end could only return a second one.
    ASSERT_GE(ConnectTcp(c, server, rx, first), 0);
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, second.fn, MODE::TCP);
    EXPECT_EQ(second.Count(), 1u);  // at once, before any pump
    EXPECT_EQ(server.Accept(50), -1);  // nothing new started
}

// ---- sending and receiving ----

TEST(SkynetClientManager, SendOfThreeBytesSendsThreeBytesOverTcp) {
    bxtest::LoopbackServer server;
    Client c;
    Receiver rx;
    Recorder onConnect;
    int s = ConnectTcp(c, server, rx, onConnect);
    ASSERT_GE(s, 0);
    const Bytes bytes = ToBytes("abcdefgh");
    // The second argument limits the count over TCP: of the eight bytes only the first three go
    // out.
    c.manager.Send(std::span<const uint8_t>(bytes), 3);
    // Read between the two sends because TCP keeps no boundaries; otherwise "abc" and the full
    // array would arrive as one run of eleven bytes.
    EXPECT_EQ(bxtest::ReadAvailable(s, 100), ToBytes("abc"));
    c.manager.Send(std::span<const uint8_t>(bytes), 0);  // below 1: the whole array
    EXPECT_EQ(bxtest::ReadAvailable(s, 100), bytes);

    // The server's messages reach the receive function at the next pumps.
    ASSERT_TRUE(bxtest::SendAllFd(s, Frame("one")));
    ASSERT_TRUE(bxtest::SendAllFd(s, Frame("two")));
    // Waits for both bodies, since one pump need not deliver both. The bodies arrive without their
    // framing and in the order sent.
    ASSERT_TRUE(c.PumpUntil([&] { return rx.bodies.size() == 2; }));
    EXPECT_EQ(rx.bodies, (std::vector<std::string>{"one", "two"}));
    bxtest::CloseFd(s);
}

// ---- connect failures ----

TEST(SkynetClientManager, TcpConnectFailuresReachTheFailFunctionWithMinusOneAndMinusTwo) {
    Client c;
    Recorder fail, lost, onConnect, tcpConnect;
    c.manager.SetFailCallback(fail.fn, lost.fn);
    // Nobody listens on this port, so a loopback connect is refused quickly and the test needs no
    // server.
    const uint16_t unused = bxtest::UnusedPort();

    // Refused and judged at once: failed (-2).
    c.manager.Connect("127.0.0.1", unused, nullptr, onConnect.fn, MODE::TCP, nullptr, tcpConnect.fn);
    ASSERT_TRUE(c.PumpUntil([&] { return fail.Count() == 1; }));
    EXPECT_EQ(*fail.Last()[0].AsInt(), -2);

    // Judged only after the 5000 ms time-out has passed: timed out (-1).
    c.manager.Connect("127.0.0.1", unused, nullptr, onConnect.fn, MODE::TCP, nullptr, tcpConnect.fn);
    // The clock jumps before the first pump, so 5001 ms have passed when the attempt is judged.
    // The time-out then wins over the refusal, and the same port that gave -2 above now gives -1.
    c.now.fetch_add(5001);
    ASSERT_TRUE(c.PumpUntil([&] { return fail.Count() == 2; }));
    EXPECT_EQ(*fail.Last()[0].AsInt(), -1);

    // A host that does not resolve: failed (-2).
    c.manager.Connect("no-such-host.invalid", 80, nullptr, onConnect.fn, MODE::TCP);
    ASSERT_TRUE(c.PumpUntil([&] { return fail.Count() == 3; }));
    EXPECT_EQ(*fail.Last()[0].AsInt(), -2);

    // The reaction itself, as scripts may call it: any flag but 0 reaches the function.
    c.manager.OnTcpConnect(-3, onConnect.fn, tcpConnect.fn);
    EXPECT_EQ(*fail.Last()[0].AsInt(), -3);
    // Covers the whole test: a connect that fails reaches neither connect function, and it does
    // not count as a lost link either.
    EXPECT_EQ(onConnect.Count() + tcpConnect.Count() + lost.Count(), 0u);
}

TEST(SkynetClientManager, TcpSuccessCallsTheConnectFunctionThenTheTcpConnectFunction) {
    bxtest::LoopbackServer server;
    Client c;
    Receiver rx;
    // Both functions write to one list because separate counters could show that each ran, but not
    // which came first.
    std::vector<std::string> order;
    auto note = [&order](const char* what) {
        return std::make_shared<BX::NativeScriptFunction>([&order, what](std::span<const ScriptValue>, ScriptValue*) {
            order.push_back(what);
            // Returning true reports success to the manager; false would count as a failed call.
            return true;
        });
    };
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, note("connect"), MODE::TCP, nullptr, note("tcpConnect"));
    ASSERT_TRUE(c.PumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"connect", "tcpConnect"}));
}

// ---- AUTO: KCP first, TCP after a failed handshake ----

TEST(SkynetClientManager, AutoWithDiffTenSendsSynToPortPlusTenAndFallsBackToTcpAtThreeSeconds) {
    // The 10 is the distance from the TCP port to the UDP port and has to match SetKcpPortDiff
    // below. With different values the SYN would go to a port this server does not watch.
    GameServer server(10);
    // The UDP port follows from whichever TCP port was obtained, so it may already be taken;
    // without this check a failed bind would look like a missing SYN.
    ASSERT_TRUE(server.kcp && server.kcp->Bound());
    server.kcp->answer = false;  // the SYN goes unanswered
    Client c;
    c.manager.SetKcpPortDiff(10);
    Receiver rx;
    Recorder onConnect, fail;
    c.manager.SetFailCallback(fail.fn, nullptr);
    // Read before Connect, so both edges below are absolute times from the start of the handshake
    // and do not depend on how many pumps ran in between.
    const uint32_t start = c.now.load();
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::AUTO);
    EXPECT_EQ(c.manager.use, USE::KCP);
    EXPECT_EQ(c.manager.getCurSocketStatus(), ConnectStutas::CONNECTING);

    // The SYN reaches UDP port P + 10.
    ASSERT_TRUE(c.PumpUntil([&] { return server.kcp->SynCount() >= 1; }, 0, server.kcp.get()));
    EXPECT_EQ(server.kcp->datagrams.front(), kSyn);

    // Up to 3000 ms: still the handshake.
    c.now.store(start + 3000);
    // The limit itself still belongs to the handshake: 3000 ms elapsed is not past 3000, so this
    // pump must change nothing, while 3001 in the next step is past it.
    c.manager.BXUpdate();
    EXPECT_EQ(c.manager.use, USE::KCP);
    EXPECT_EQ(server.tcp->Accept(50), -1);

    // Past 3000 ms: a TCP connect to port P follows; mode and use become TCP.
    c.now.store(start + 3001);
    c.manager.BXUpdate();
    // The switch happens inside that single BXUpdate, before the TCP connect has been judged.
    EXPECT_EQ(c.manager.use, USE::TCP);
    // The requested AUTO is overwritten, which makes the fall-back last: a later DEFAULT connect
    // follows mode and goes straight to TCP instead of waiting out another handshake.
    EXPECT_EQ(c.manager.mode, MODE::TCP);
    ASSERT_TRUE(c.PumpUntil([&] { return onConnect.Count() == 1; }));
    EXPECT_GE(server.tcp->Accept(), 0);
    // A failed handshake is not reported by itself; when TCP then succeeds, the caller sees an
    // ordinary successful connect.
    EXPECT_EQ(fail.Count(), 0u);
    EXPECT_EQ(c.manager.getCurSocketStatus(), ConnectStutas::UP);
    // The KCP transport is closed and its loop thread ends.
    EXPECT_EQ(c.manager.kcpSocket->State(), ModuleState::CLOSE);
    // Closing does not wait for the loop thread here, so the test keeps pumping until the thread
    // has ended by itself.
    ASSERT_TRUE(c.PumpUntil([&] { return !c.manager.kcpSocket->IsReceiveThreadRunning(); }));

    // Later DEFAULT connects use TCP.
    Recorder again;
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, again.fn, MODE::DEFAULT);
    EXPECT_EQ(again.Count(), 1u);  // already connected: at once
}

TEST(SkynetClientManager, KcpFailuresReachTheFailFunctionOnlyThroughTheTcpFallBack) {
    Client c;
    Recorder onConnect, fail;
    c.manager.SetFailCallback(fail.fn, nullptr);
    const uint16_t unused = bxtest::UnusedPort();
    c.manager.Connect("127.0.0.1", unused, nullptr, onConnect.fn, MODE::KCP);
    // One step past the 3000 ms handshake limit, so the next pump has to give up on KCP.
    c.now.fetch_add(3001);
    c.manager.BXUpdate();  // the handshake times out: fall-back to TCP, refused
    ASSERT_TRUE(c.PumpUntil([&] { return fail.Count() == 1; }));
    // The -2 is the refused TCP connect. The KCP time-out adds no call of its own, so the count
    // stays at one for both failures together.
    EXPECT_EQ(*fail.Last()[0].AsInt(), -2);
    EXPECT_EQ(c.manager.use, USE::TCP);
    EXPECT_EQ(onConnect.Count(), 0u);
}

TEST(SkynetClientManager, FallBackToTcpKeepsTheReconnectAndTcpConnectFunctions) {
    GameServer server(10);
    ASSERT_TRUE(server.kcp && server.kcp->Bound());
    server.kcp->answer = false;
    Client c;
    c.manager.SetKcpPortDiff(10);
    // Not needed for the fall-back, but the second half of the test depends on it: without it the
    // lost link would go to the disconnect function.
    c.manager.SetAutoReconnect(true);
    Receiver rx;
    Recorder onConnect, reconnect, tcpConnect, lost;
    c.manager.SetFailCallback(nullptr, lost.fn);
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::AUTO, reconnect.fn, tcpConnect.fn);
    c.now.fetch_add(3001);
    ASSERT_TRUE(c.PumpUntil([&] { return onConnect.Count() == 1; }, 0, server.kcp.get()));
    EXPECT_EQ(tcpConnect.Count(), 1u);  // kept by the fall-back
    int s = server.tcp->Accept();
    ASSERT_GE(s, 0);

    // The link is lost: the automatic reconnect reports to the kept reconnect function.
    c.manager.token = 31;
    // Both values are in place before the link drops, because the reconnect function receives them
    // as (token, fd), here 31 and 9.
    c.manager.fd = 9;
    bxtest::ResetFd(s);
    ASSERT_TRUE(c.PumpUntil([&] { return reconnect.Count() == 1; }));
    EXPECT_EQ(*reconnect.Last()[0].AsInt(), 31);
    EXPECT_EQ(*reconnect.Last()[1].AsInt(), 9);
    // A reconnect that succeeds hides the loss: the disconnect function is for links that stay
    // down.
    EXPECT_EQ(lost.Count(), 0u);
    // The reconnect made a second TCP connection, so the server has to accept again; the first
    // descriptor was given up by ResetFd.
    s = server.tcp->Accept();
    EXPECT_GE(s, 0);
    bxtest::CloseFd(s);
}

// ---- lost links ----

TEST(SkynetClientManager, AutoReconnectCallsTheReconnectFunctionWithTokenAndFd) {
    bxtest::LoopbackServer server;
    Client c;
    c.manager.SetAutoReconnect(true);
    Receiver rx;
    Recorder onConnect, reconnect, lost;
    c.manager.SetFailCallback(nullptr, lost.fn);
    int s = ConnectTcp(c, server, rx, onConnect, reconnect.fn);
    ASSERT_GE(s, 0);
    // Distinct values, so swapped arguments would show: token must come first and fd second.
    c.manager.token = 1234;
    c.manager.fd = 56;
    bxtest::ResetFd(s);  // the server drops the link
    ASSERT_TRUE(c.PumpUntil([&] { return reconnect.Count() == 1; }));
    EXPECT_EQ(reconnect.Last().size(), 2u);
    EXPECT_EQ(*reconnect.Last()[0].AsInt(), 1234);
    EXPECT_EQ(*reconnect.Last()[1].AsInt(), 56);
    EXPECT_EQ(onConnect.Count(), 1u);  // the reconnect reports to the reconnect function only
    EXPECT_EQ(lost.Count(), 0u);
    EXPECT_TRUE(c.manager.IsConnected());
    // The manager's new link is a fresh connection on the server side, and s now names that one
    // instead of the descriptor dropped above.
    s = server.Accept();
    ASSERT_GE(s, 0);

    // Data flows over the new link.
    const Bytes ping = ToBytes("ping");
    c.manager.Send(std::span<const uint8_t>(ping), 0);
    EXPECT_EQ(bxtest::ReadAvailable(s, 100), ping);
    bxtest::CloseFd(s);
}

TEST(SkynetClientManager, WithoutAutoReconnectALostLinkCallsTheDisconnectFunction) {
    bxtest::LoopbackServer server;
    Client c;
    Receiver rx;
    Recorder onConnect, lost, fail;
    c.manager.SetFailCallback(fail.fn, lost.fn);
    int s = ConnectTcp(c, server, rx, onConnect);
    ASSERT_GE(s, 0);
    bxtest::ResetFd(s);
    ASSERT_TRUE(c.PumpUntil([&] { return lost.Count() == 1; }));
    // Unlike the fail function, which gets a code, the disconnect function is called without
    // arguments.
    EXPECT_EQ(lost.Last().size(), 0u);
    // The two functions divide the cases: fail is for a connect that never came up, lost for a
    // link that had been up.
    EXPECT_EQ(fail.Count(), 0u);
    EXPECT_EQ(c.manager.getCurSocketStatus(), ConnectStutas::DOWN);
}

TEST(SkynetClientManager, AFailedAutomaticReconnectCallsTheDisconnectFunctionOnce) {
    // Held by pointer so the listener can be closed in the middle of the test while the accepted
    // descriptor s stays open.
    auto server = std::make_unique<bxtest::LoopbackServer>();
    Client c;
    c.manager.SetAutoReconnect(true);
    Receiver rx;
    Recorder onConnect, reconnect, lost;
    c.manager.SetFailCallback(nullptr, lost.fn);
    int s = ConnectTcp(c, *server, rx, onConnect, reconnect.fn);
    ASSERT_GE(s, 0);
    // The listener has to go before the link is reset. In the other order the automatic reconnect
    // could still find it and succeed.
    server.reset();  // nobody listens any more
    bxtest::ResetFd(s);
    ASSERT_TRUE(c.PumpUntil([&] { return lost.Count() == 1; }));
    // Extra pumps give a repeated attempt or a second call the chance to show up before the count
    // is checked again.
    for (int i = 0; i < 20; ++i) c.manager.BXUpdate();
    EXPECT_EQ(lost.Count(), 1u);  // no second automatic attempt
    EXPECT_EQ(reconnect.Count(), 0u);
}

TEST(SkynetClientManager, ForceReconnectClosesAndRunsTheDisconnectAction) {
    bxtest::LoopbackServer server;
    Client c;
    Receiver rx;
    Recorder onConnect, reconnect, lost;
    c.manager.SetFailCallback(nullptr, lost.fn);
    // A reconnect function is passed, yet automatic reconnect is still off. Passing the function
    // does not switch reconnecting on, so the first ForceReconnect ends in the disconnect
    // function.
    int s = ConnectTcp(c, server, rx, onConnect, reconnect.fn);
    ASSERT_GE(s, 0);
    // ReConnect on a connected link does nothing.
    c.manager.ReConnect();
    EXPECT_EQ(lost.Count(), 0u);
    // ForceReconnect without automatic reconnect: closed, disconnect function.
    c.manager.ForceReconnect();
    // Checked without a pump, as the close and the disconnect action both run inside
    // ForceReconnect.
    EXPECT_EQ(lost.Count(), 1u);
    EXPECT_FALSE(c.manager.IsConnected());
    // With it: closed and connected again.
    c.manager.SetAutoReconnect(true);
    // The same call did nothing earlier because the link was up. Now it is down and automatic
    // reconnect is on, so it starts a connect that the pumps complete.
    c.manager.ReConnect();
    ASSERT_TRUE(c.PumpUntil([&] { return reconnect.Count() == 1; }));
    EXPECT_TRUE(c.manager.IsConnected());
    bxtest::CloseFd(s);
}

// ---- mend: a send while a reconnect is pending starts no new connect ----

TEST(SkynetClientManager, SendsWhileAReconnectIsPendingStartNoNewConnect) {
    bxtest::LoopbackServer server;
    Client c;
    c.manager.SetAutoReconnect(true);
    Receiver rx;
    Recorder onConnect, reconnect, lost;
    c.manager.SetFailCallback(nullptr, lost.fn);
    int s = ConnectTcp(c, server, rx, onConnect, reconnect.fn);
    ASSERT_GE(s, 0);
    c.manager.CloseSocket();  // not connected, no action yet

    const Bytes bytes = ToBytes("x");
    c.manager.Send(std::span<const uint8_t>(bytes), 0);  // not connected: the reconnect starts
    // The socket's own state already says CONNECTING while the status table still says DOWN, so
    // the table alone cannot tell that a reconnect is pending. The sends in the loop below depend
    // on that difference.
    EXPECT_EQ(c.manager.tcpSocket->ConnectionState(), BX::Network::skynet::ConnState::CONNECTING);
    EXPECT_EQ(c.manager.getCurSocketStatus(), ConnectStutas::DOWN);  // still CLOSE until connected
    for (int i = 0; i < 5; ++i) c.manager.Send(std::span<const uint8_t>(bytes), 0);  // pending: nothing new

    ASSERT_TRUE(c.PumpUntil([&] { return reconnect.Count() >= 1; }));
    // Gives any further connect started by the extra sends time to report before the counts are
    // compared.
    for (int i = 0; i < 10; ++i) c.manager.BXUpdate();
    EXPECT_EQ(reconnect.Count(), 1u);
    EXPECT_EQ(lost.Count(), 0u);
    // Exactly one new connection reached the server.
    int accepted = 0;
    // The first connection was taken by ConnectTcp and is not counted here. The loop ends when
    // Accept finds no more and returns -1; its step closes each descriptor while fd still holds
    // it.
    for (int fd; (fd = server.Accept(100)) >= 0; bxtest::CloseFd(fd)) ++accepted;
    EXPECT_EQ(accepted, 1);
    bxtest::CloseFd(s);
}

// ---- mend: pooled buffers come back even when the receive function fails ----

namespace {
// Stands in for a script function that raises an error, so a test can see what the manager does
// with buffers it has already taken when a delivery breaks off.
class ThrowingFunction final : public BX::ScriptFunction {
public:
    int calls = 0;
    bool Call(std::span<const ScriptValue>, ScriptValue*) override {
        // Counted before the throw; otherwise the calls would leave no trace for the test to wait
        // on.
        ++calls;
        throw std::runtime_error("script error");
    }
};
}  // namespace

TEST(SkynetClientManager, PooledBuffersReturnWhenTheReceiveFunctionThrowsOrFails) {
    bxtest::LoopbackServer server;
    Client c;
    auto throwing = std::make_shared<ThrowingFunction>();
    Recorder onConnect;
    c.manager.Connect("127.0.0.1", server.Port(), throwing, onConnect.fn, MODE::TCP);
    ASSERT_TRUE(c.PumpUntil([&] { return onConnect.Count() == 1; }));
    int s = server.Accept();
    ASSERT_GE(s, 0);
    // Taken after the connect and before any message, so a higher count later can only come from
    // buffers taken since then and not yet returned.
    const int baseline = PoolActive();

    engine::LogCapture cap;
    for (const char* m : {"a", "b", "c"}) ASSERT_TRUE(bxtest::SendAllFd(s, Frame(m)));
    // Asks for at least one call rather than three, leaving open how the messages are spread over
    // calls after an error. What is fixed is that the pool returns to its starting level.
    ASSERT_TRUE(c.PumpUntil([&] { return throwing->calls >= 1 && PoolActive() == baseline; }));
    EXPECT_TRUE(cap.ContainsFragment("receive function failed: script error"));
    // Deliveries go on: the transport was not left inside a delivery.
    const int before = throwing->calls;
    ASSERT_TRUE(bxtest::SendAllFd(s, Frame("d")));
    ASSERT_TRUE(c.PumpUntil([&] { return throwing->calls > before; }));
    EXPECT_TRUE(c.PumpUntil([&] { return PoolActive() == baseline; }));

    // A function that reports failure (returns false) gives the buffers back too.
    auto refusing = std::make_shared<BX::NativeScriptFunction>([](std::span<const ScriptValue>, ScriptValue*) { return false; });
    c.manager.Connect("127.0.0.1", server.Port(), refusing, onConnect.fn, MODE::TCP);  // connected: new functions only
    ASSERT_TRUE(bxtest::SendAllFd(s, Frame("e")));
    // The refusing function keeps no count to wait for, so a fixed number of pumps lets "e" arrive
    // and be offered first.
    for (int i = 0; i < 50; ++i) c.manager.BXUpdate();
    // The unpacker must be empty as well: a matching pool count shows that buffers came back, an
    // empty queue that no message is still waiting for delivery.
    EXPECT_TRUE(c.PumpUntil([&] { return PoolActive() == baseline && c.manager.tcpSocket->Unpacker().PendingCount() == 0; }));
    bxtest::CloseFd(s);
}

// ---- mend: a second CreateObject or DestroyInstance closes and joins ----

TEST(SkynetClientManager, SecondCreateObjectClosesAndJoinsTheOldTransports) {
    bxtest::LoopbackServer server;
    // Counted before the Client exists, so the number contains none of the manager's transport
    // threads and can serve as the target after the join.
    const int threadsAtStart = ThreadCount();
    Client c;
    Receiver rx;
    Recorder onConnect;
    int s = ConnectTcp(c, server, rx, onConnect);
    ASSERT_GE(s, 0);
    // Choosing KCP does not close the TCP link, so both transports have a thread from here on.
    // That is where the two extra threads below come from.
    c.manager.Connect("127.0.0.1", server.Port() + 0, rx.fn, onConnect.fn, MODE::KCP);  // starts the KCP loop thread
    const int threadsRunning = ThreadCount();
    EXPECT_GE(threadsRunning, threadsAtStart + 2);

    c.manager.CreateObject();
    // Called from outside any callback, CreateObject can finish off the old transports at once and
    // has none to set aside.
    EXPECT_EQ(c.manager.RetiredCount(), 0u);
    EXPECT_EQ(ThreadCountSettledAt(threadsAtStart), threadsAtStart);  // both threads joined
    // The server sees the old link closed.
    EXPECT_TRUE(bxtest::WaitFd(s, POLLIN, 1000));
    uint8_t byte;
    // A result of 0 is the end of the stream, meaning the peer closed in order; a reset or a still
    // open link would give -1. MSG_DONTWAIT keeps a failing test from hanging here.
    EXPECT_EQ(::recv(s, &byte, 1, MSG_DONTWAIT), 0);
    EXPECT_EQ(c.manager.getCurSocketStatus(), ConnectStutas::INIT);
    bxtest::CloseFd(s);
}

TEST(SkynetClientManager, CreateObjectFromInsideTheReceiveFunctionRetiresTheTransportsSafely) {
    bxtest::LoopbackServer server;
    const int threadsAtStart = ThreadCount();
    Client c;
    Receiver rx;
    // The callback replaces the very transport that is delivering to it. That transport is still
    // on the call stack, so it has to be set aside and ended after the delivery returns.
    rx.inside = [&] { c.manager.CreateObject(); };
    Recorder onConnect;
    int s = ConnectTcp(c, server, rx, onConnect);
    ASSERT_GE(s, 0);
    ASSERT_TRUE(bxtest::SendAllFd(s, Frame("bye")));
    ASSERT_TRUE(c.PumpUntil([&] { return rx.bodies.size() == 1; }));
    EXPECT_EQ(c.manager.use, USE::NONE);
    // By the time the pump loop is done the retired transports are gone, so they are held no
    // longer than the delivery needs.
    EXPECT_EQ(c.manager.RetiredCount(), 0u);
    EXPECT_EQ(ThreadCountSettledAt(threadsAtStart), threadsAtStart);
    bxtest::CloseFd(s);
}

TEST(SkynetClientManager, DestroyInstanceClosesAndJoinsTheTransports) {
    bxtest::LoopbackServer server;
    const int threadsAtStart = ThreadCount();
    // The manager's clock reads this by reference, so it must outlive the instance using it. It
    // never moves from 5000, so no time-out can pass in the manager; the Deadline below bounds the
    // loop instead.
    std::atomic<uint32_t> now{5000};
    SkynetClientManager* m = SkynetClientManager::Instance();
    EXPECT_EQ(m, SkynetClientManager::Instance());
    m->SetTransportClock([&] { return now.load(); });
    m->CreateObject();
    Receiver rx;
    Recorder onConnect;
    m->Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::TCP);
    bxtest::Deadline deadline(5000);
    while (onConnect.Count() == 0 && !deadline.Passed()) {
        m->BXUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The loop may also have ended by its deadline, so success has to be checked separately.
    ASSERT_EQ(onConnect.Count(), 1u);
    int s = server.Accept();
    ASSERT_GE(s, 0);

    SkynetClientManager::DestroyInstance();
    EXPECT_FALSE(SkynetClientManager::HasInstance());
    EXPECT_EQ(ThreadCountSettledAt(threadsAtStart), threadsAtStart);
    EXPECT_TRUE(bxtest::WaitFd(s, POLLIN, 1000));
    uint8_t byte;
    EXPECT_EQ(::recv(s, &byte, 1, MSG_DONTWAIT), 0);
    // A new instance starts without transports.
    EXPECT_EQ(SkynetClientManager::Instance()->getCurSocketStatus(), ConnectStutas::INIT);
    // The check above created a fresh singleton through Instance(), so it is destroyed again to
    // keep it from reaching later tests.
    SkynetClientManager::DestroyInstance();
    bxtest::CloseFd(s);
}

TEST(SkynetClientManager, DestroyInstanceFromInsideACallbackDeletesTheManagerAfterTheCall) {
    bxtest::LoopbackServer server;
    const int threadsAtStart = ThreadCount();
    SkynetClientManager* m = SkynetClientManager::Instance();
    m->CreateObject();
    bool destroyed = false;
    // Runs as the connect function, inside a BXUpdate of the manager it destroys. Deleting at once
    // would pull the object from under the running method, so the deletion has to wait until that
    // call returns.
    auto destroy = std::make_shared<BX::NativeScriptFunction>([&](std::span<const ScriptValue>, ScriptValue*) {
        SkynetClientManager::DestroyInstance();
        destroyed = true;
        return true;
    });
    m->Connect("127.0.0.1", server.Port(), nullptr, destroy, MODE::TCP);
    bxtest::Deadline deadline(5000);
    // The flag is tested before each pump because m dangles once the pump that set it has
    // returned; one more BXUpdate would use a deleted object.
    while (!destroyed && !deadline.Passed()) {
        m->BXUpdate();  // the last pump deletes the manager once it returns
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(destroyed);
    EXPECT_FALSE(SkynetClientManager::HasInstance());
    EXPECT_EQ(ThreadCountSettledAt(threadsAtStart), threadsAtStart);
}

// ---- pause ----

TEST(SkynetClientManager, PauseAndResumeReachTheTransportInUse) {
    bxtest::LoopbackServer server;
    Client c;
    Receiver rx;
    Recorder onConnect;
    int s = ConnectTcp(c, server, rx, onConnect);
    ASSERT_GE(s, 0);
    c.manager.OnApplicationPause(true);
    // Read from the TCP socket itself, to show that the manager passed the pause on to the
    // transport named by use.
    EXPECT_EQ(c.manager.tcpSocket->State(), ModuleState::PAUSE);
    c.manager.OnApplicationPause(false);
    EXPECT_EQ(c.manager.tcpSocket->State(), ModuleState::NORMAL);
    bxtest::CloseFd(s);
}

// ---- quit ----

TEST(SkynetClientManager, QuitLeavesNeitherTransportConnectedAndEndsBothThreads) {
    GameServer server(10);
    ASSERT_TRUE(server.kcp && server.kcp->Bound());
    Client c;
    c.manager.SetKcpPortDiff(10);
    Receiver rx;
    Recorder onConnect;
    // TCP is brought up first and KCP second, so both are connected while use names only KCP. Quit
    // therefore has to close a transport that is no longer the one in use.
    int s = ConnectTcp(c, *server.tcp, rx, onConnect);
    ASSERT_GE(s, 0);
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::KCP);
    // The Recorder is shared: the first call came from the TCP connect, the second from the KCP
    // handshake.
    ASSERT_TRUE(c.PumpUntil([&] { return onConnect.Count() == 2; }, 5, server.kcp.get()));
    EXPECT_TRUE(c.manager.kcpSocket->IsConnected());
    EXPECT_TRUE(c.manager.tcpSocket->IsConnected());

    c.manager.OnApplicationQuit();
    EXPECT_FALSE(c.manager.kcpSocket->IsConnected());
    EXPECT_FALSE(c.manager.tcpSocket->IsConnected());
    // Checked right after the call, with no waiting, so quit must have ended both threads before
    // it returns. The fall-back to TCP, by contrast, lets the KCP thread run out later.
    EXPECT_FALSE(c.manager.kcpSocket->IsReceiveThreadRunning());
    EXPECT_FALSE(c.manager.tcpSocket->IsReceiveThreadRunning());
    EXPECT_FALSE(c.manager.IsConnected());
    bxtest::CloseFd(s);
}

// ---- KCP ----

TEST(SkynetClientManager, KcpConnectSendsWholeArraysAndAServerResetReconnectsByItself) {
    GameServer server(10);
    ASSERT_TRUE(server.kcp && server.kcp->Bound());
    // The server sends each message back, so one Send tests both directions.
    server.kcp->echo = true;
    Client c;
    c.manager.SetKcpPortDiff(10);
    Receiver rx;
    Recorder onConnect, lost;
    c.manager.SetFailCallback(nullptr, lost.fn);  // set before Connect: a server reset runs the action
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::KCP);
    ASSERT_TRUE(c.PumpUntil([&] { return onConnect.Count() == 1; }, 5, server.kcp.get()));
    EXPECT_EQ(c.manager.use, USE::KCP);
    EXPECT_EQ(c.manager.getCurSocketStatus(), ConnectStutas::UP);

    const Bytes bytes = ToBytes("abcdefgh");
    c.manager.Send(std::span<const uint8_t>(bytes), 3);  // the whole array over KCP
    ASSERT_TRUE(c.PumpUntil([&] { return rx.bodies.size() == 1; }, 5, server.kcp.get()));
    // All eight bytes arrive although 3 was passed; the same arguments over TCP send only "abc".
    EXPECT_EQ(server.kcp->messages.back(), bytes);
    EXPECT_EQ(rx.bodies.back(), "abcdefgh");

    // A KCP Connect while up reports "already connected": the connect function again.
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::KCP);
    // No pump lies between, so the call was made inside Connect, and no new handshake was needed.
    EXPECT_EQ(onConnect.Count(), 2u);

    // Without automatic reconnect a server reset reaches the disconnect function.
    server.kcp->SendReset();
    ASSERT_TRUE(c.PumpUntil([&] { return lost.Count() == 1; }, 5, server.kcp.get()));
    EXPECT_EQ(c.manager.getCurSocketStatus(), ConnectStutas::DOWN);

    // With it, the handshake runs again and reports to the connect function.
    c.manager.SetAutoReconnect(true);
    // The reset above took the link down, so this Connect runs a real handshake and its report,
    // the third, comes through the pumps.
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::KCP);
    ASSERT_TRUE(c.PumpUntil([&] { return onConnect.Count() == 3; }, 5, server.kcp.get()));
    server.kcp->SendReset();
    // No reconnect function was given, and the repeated handshake reports to the connect function,
    // raising the count from 3 to 4.
    ASSERT_TRUE(c.PumpUntil([&] { return onConnect.Count() == 4; }, 5, server.kcp.get()));
    // Still the one loss from before automatic reconnect was switched on; the second reset added
    // none.
    EXPECT_EQ(lost.Count(), 1u);
    EXPECT_EQ(c.manager.use, USE::KCP);
    EXPECT_TRUE(c.manager.IsConnected());
}

TEST(SkynetClientManager, KcpDisconnectAndSocketResetAlwaysClose) {
    GameServer server(10);
    ASSERT_TRUE(server.kcp && server.kcp->Bound());
    Client c;
    c.manager.SetKcpPortDiff(10);
    Receiver rx;
    Recorder onConnect;
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::KCP);
    ASSERT_TRUE(c.PumpUntil([&] { return onConnect.Count() == 1; }, 5, server.kcp.get()));
    // Over TCP the same call leaves a connected link up; over KCP it closes it.
    c.manager.Disconnect();
    EXPECT_EQ(c.manager.getCurSocketStatus(), ConnectStutas::DOWN);
    // A closed KCP transport can be connected again on the same manager without another
    // CreateObject.
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::KCP);
    ASSERT_TRUE(c.PumpUntil([&] { return onConnect.Count() == 2; }, 5, server.kcp.get()));
    c.manager.SocketReset(false);
    EXPECT_EQ(c.manager.getCurSocketStatus(), ConnectStutas::DOWN);
    c.manager.SocketReset(false);  // already closed: nothing
    EXPECT_EQ(c.manager.kcpSocket->State(), ModuleState::CLOSE);
}
