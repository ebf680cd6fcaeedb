// The connection manager with both transports' threads running: traffic while the
// transports are replaced, and quit. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <thread>

#include "net/connection/SkynetClientManager.h"
#include "net/kcp/KcpSocket.h"
#include "net/tcp/TcpSocket.h"
#include "platform/engine/Log.h"
#include "tests/net/connection/ConnectionHarness.h"

using namespace connharness;
using BX::Network::MODE;

// Runs the client manager against real loopback servers while its transports' own threads are
// working. The first test has a second thread stream framed messages and calls CreateObject in the
// middle of the stream, then checks that the buffer pool is back at its starting count. The second
// sends fifty messages to an echoing KCP server, checks the length rule of Send, and quits.
TEST(SkynetClientManagerTsanTest, TrafficWhileCreateObjectReplacesTheTransports) {
    engine::Log::SetConsoleLevel(3);
    bxtest::LoopbackServer server;
    const int baseline = PoolActive();
    Client c;
    for (int round = 0; round < 3; ++round) {
        Receiver rx;
        Recorder onConnect;
        c.manager.Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::TCP);
        ASSERT_TRUE(c.PumpUntil([&] { return onConnect.Count() == 1; }));
        int s = server.Accept();
        ASSERT_GE(s, 0);
        std::thread sender([&] {
            for (int i = 0; i < 300; ++i) bxtest::SendAllFd(s, Frame("message " + std::to_string(i)), 500);
        });
        // At least 100 of the 300 messages are waited for, so up to 200 can still be on their way
        // when the transports are replaced.
        c.PumpUntil([&] { return rx.bodies.size() >= 100; });
        c.manager.CreateObject();  // mid-stream
        // The sender writes to s, so it has to end before the descriptor is closed.
        sender.join();
        bxtest::CloseFd(s);
    }
    // The client is still alive here, so the buffers must have come back through CreateObject and
    // not through the manager's destructor.
    EXPECT_EQ(PoolActive(), baseline);
}

TEST(SkynetClientManagerTsanTest, KcpEchoThenQuit) {
    engine::Log::SetConsoleLevel(3);
    GameServer server(10);
    ASSERT_TRUE(server.kcp && server.kcp->Bound());
    server.kcp->echo = true;
    Client c;
    // Must match the 10 given to GameServer, because Connect is only told server.Port().
    c.manager.SetKcpPortDiff(10);
    Receiver rx;
    Recorder onConnect;
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::KCP);
    ASSERT_TRUE(c.PumpUntil([&] { return onConnect.Count() == 1; }, 5, server.kcp.get()));
    for (int i = 0; i < 50; ++i) {
        const std::string body = "k" + std::to_string(i);
        c.manager.Send(body, 0);
    }
    ASSERT_TRUE(c.PumpUntil([&] { return rx.bodies.size() == 50; }, 5, server.kcp.get()));
    // Over KCP the whole array goes out, whatever the length says.
    c.manager.Send(std::string_view("whole"), 2);
    ASSERT_TRUE(c.PumpUntil([&] { return rx.bodies.size() == 51; }, 5, server.kcp.get()));
    EXPECT_EQ(rx.bodies.back(), "whole");
    EXPECT_EQ(server.kcp->messages.back(), Bytes({'w', 'h', 'o', 'l', 'e'}));
    c.manager.OnApplicationQuit();
    EXPECT_FALSE(c.manager.kcpSocket->IsReceiveThreadRunning());
    EXPECT_FALSE(c.manager.IsConnected());
}
