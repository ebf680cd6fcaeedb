/*
 * Checks that engine events reach the connection manager through the wrapper: quit, pause, resume,
 * the frame pump, and the wrapper's own destruction. The fixture owns the engine and a hand-driven
 * clock, and takes the manager singleton afresh for each test. The wrapper exists only once a test
 * has called its Instance(), directly or through Pump, so that call has to come before the engine
 * event under test. Servers are real sockets on loopback.
 */
#include <gtest/gtest.h>

#include "net/connection/SkynetClientManager.h"
#include "net/connection/SkynetManagerWrapper.h"
#include "net/kcp/KcpSocket.h"
#include "net/tcp/TcpSocket.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tests/net/connection/ConnectionHarness.h"

using namespace connharness;
using BX::Network::MODE;
using BX::Network::SkynetManagerWrapper;
using BX::Network::skynet::ModuleState;

namespace {

struct WrapperTest : ::testing::Test {
    engine::Engine engine;
    // Atomic so that it can be read from a transport's thread as well as from the test.
    std::atomic<uint32_t> now{100000};
    SkynetClientManager* manager = nullptr;

    void SetUp() override {
        manager = SkynetClientManager::Instance();
        // The lambda captures the fixture, so the manager must not outlive it. The clock is set
        // before CreateObject so that it is in place when the transports are made.
        manager->SetTransportClock([this] { return now.load(); });
        manager->CreateObject();
    }
    // Runs before the fixture's members are destroyed, so the engine and the clock still exist
    // while the manager goes away.
    void TearDown() override { SkynetClientManager::DestroyInstance(); }

    // Each round moves the clock, updates the client, then pumps the KCP server at the same time
    // value. Instance() creates the wrapper on first use and returns null after quit, so this
    // can't be called once the engine has quit.
    bool Pump(const std::function<bool()>& pred, uint32_t stepMs = 0, KcpServer* kcp = nullptr) {
        bxtest::Deadline deadline(5000);
        for (;;) {
            now.fetch_add(stepMs);
            SkynetManagerWrapper::Instance()->BXUpdate();
            if (kcp) kcp->Pump(now.load());
            // Tested before the deadline, so a condition met in the last round still counts.
            if (pred()) return true;
            if (deadline.Passed()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

}  // namespace

TEST_F(WrapperTest, QuitThroughTheWrapperClosesBothTransportsAndEndsTheirThreads) {
    GameServer server(10);
    ASSERT_TRUE(server.kcp && server.kcp->Bound());
    // Also creates the wrapper, which the engine needs in order to pass the quit on.
    ASSERT_NE(SkynetManagerWrapper::Instance(), nullptr);
    manager->SetKcpPortDiff(10);
    Receiver rx;
    Recorder onConnect;
    manager->Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::TCP);
    ASSERT_TRUE(Pump([&] { return onConnect.Count() == 1; }));
    int s = server.tcp->Accept();
    ASSERT_GE(s, 0);
    // The same recorder serves both connects, hence the wait for a count of 2. The TCP link stays
    // up beside the KCP one, as the two thread checks below confirm.
    manager->Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::KCP);
    ASSERT_TRUE(Pump([&] { return onConnect.Count() == 2; }, 5, server.kcp.get()));
    ASSERT_TRUE(manager->tcpSocket->IsReceiveThreadRunning());
    ASSERT_TRUE(manager->kcpSocket->IsReceiveThreadRunning());

    engine::LogCapture cap;
    engine.Quit();
    EXPECT_FALSE(manager->tcpSocket->IsConnected());
    EXPECT_FALSE(manager->kcpSocket->IsConnected());
    EXPECT_FALSE(manager->tcpSocket->IsReceiveThreadRunning());
    EXPECT_FALSE(manager->kcpSocket->IsReceiveThreadRunning());
    EXPECT_EQ(SkynetManagerWrapper::Instance(), nullptr);  // quitting
    // This line belongs to a wrapper destroyed during play, so an ordinary quit must not log it.
    EXPECT_FALSE(cap.ContainsFragment("is Destroyed"));
    // The server sees the TCP link end.
    EXPECT_TRUE(bxtest::WaitFd(s, POLLIN, 1000));
    uint8_t byte;
    // A result of 0 is an orderly end of stream. Unread data would give 1 and a reset would give
    // -1.
    EXPECT_EQ(::recv(s, &byte, 1, MSG_DONTWAIT), 0);
    bxtest::CloseFd(s);
}

TEST_F(WrapperTest, WithoutTheWrapperQuitClosesNothing) {
    bxtest::LoopbackServer server;
    Receiver rx;
    Recorder onConnect;
    manager->Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::TCP);
    bxtest::Deadline deadline(5000);
    // Pumps the manager directly, because the fixture's Pump would create the wrapper and spoil
    // the test.
    while (onConnect.Count() == 0 && !deadline.Passed()) {
        manager->BXUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(onConnect.Count(), 1u);
    engine.Quit();
    EXPECT_TRUE(manager->tcpSocket->IsConnected());
}

TEST_F(WrapperTest, PauseAndResumeReachTheTransportThroughTheWrapper) {
    bxtest::LoopbackServer server;
    ASSERT_NE(SkynetManagerWrapper::Instance(), nullptr);
    Receiver rx;
    Recorder onConnect;
    manager->Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::TCP);
    ASSERT_TRUE(Pump([&] { return onConnect.Count() == 1; }));
    engine.Pause(true);
    EXPECT_EQ(manager->tcpSocket->State(), ModuleState::PAUSE);
    engine.Pause(false);
    EXPECT_EQ(manager->tcpSocket->State(), ModuleState::NORMAL);
}

TEST_F(WrapperTest, DestroyingTheWrapperDuringPlayLogsAndClosesTheConnection) {
    bxtest::LoopbackServer server;
    ASSERT_NE(SkynetManagerWrapper::Instance(), nullptr);
    Receiver rx;
    Recorder onConnect;
    manager->Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::TCP);
    ASSERT_TRUE(Pump([&] { return onConnect.Count() == 1; }));
    engine::LogCapture cap;
    // The engine has not quit, so this counts as destruction during play: it is logged, and it
    // still closes the link and ends the thread.
    SkynetManagerWrapper::DestroyInstance();
    EXPECT_TRUE(cap.Contains("BX.Network.SkynetManagerWrapper is Destroyed"));
    EXPECT_FALSE(manager->tcpSocket->IsConnected());
    EXPECT_FALSE(manager->tcpSocket->IsReceiveThreadRunning());
}

TEST_F(WrapperTest, TheWrapperPumpDeliversOnlyWhatIsPending) {
    bxtest::LoopbackServer server;
    Receiver rx;
    Recorder onConnect;
    manager->Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::TCP);
    // The first round of Pump creates the wrapper here.
    ASSERT_TRUE(Pump([&] { return onConnect.Count() == 1; }));
    int s = server.Accept();
    ASSERT_GE(s, 0);
    ASSERT_TRUE(bxtest::SendAllFd(s, Frame("m1")));
    ASSERT_TRUE(Pump([&] { return rx.bodies.size() == 1; }));
    manager->BXUpdate();  // the boot component's pump in the same frame: nothing new
    SkynetManagerWrapper::Instance()->BXUpdate();
    EXPECT_EQ(rx.bodies, std::vector<std::string>{"m1"});
    // One entry means one call of the receive function. The two extra pumps must not call it
    // again, not even with an empty list.
    EXPECT_EQ(rx.counts, std::vector<int>{1});
    bxtest::CloseFd(s);
}
