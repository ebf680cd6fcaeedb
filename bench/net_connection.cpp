// The game-server connection manager's per-frame pump when nothing arrives: before any
// connect (the boot component pumps from its first frame), on an idle TCP link and on
// an idle KCP link (whose pump also drains the socket and drives the engine), against a
// game server on 127.0.0.1 started here. Then the pump delivering one small message.
#include <benchmark/benchmark.h>

#include "net/connection/SkynetClientManager.h"
#include "net/kcp/KcpSocket.h"
#include "net/tcp/TcpSocket.h"
#include "platform/engine/Log.h"
#include "tests/net/connection/ConnectionHarness.h"

namespace {

using namespace connharness;
using BX::Network::MODE;

void BM_PumpBeforeAnyConnect(benchmark::State& state) {
    SkynetClientManager manager;
    manager.CreateObject();
    for (auto _ : state) manager.BXUpdate();
}
BENCHMARK(BM_PumpBeforeAnyConnect);

void BM_PumpIdleTcp(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    bxtest::LoopbackServer server;
    Client c;
    Receiver rx;
    Recorder onConnect;
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::TCP);
    if (!c.PumpUntil([&] { return onConnect.Count() == 1; })) {
        state.SkipWithError("no TCP connection");
        return;
    }
    int s = server.Accept();
    for (auto _ : state) c.manager.BXUpdate();
    bxtest::CloseFd(s);
}
BENCHMARK(BM_PumpIdleTcp);

void BM_PumpIdleKcp(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    GameServer server(10);
    Client c;
    c.manager.SetKcpPortDiff(10);
    Receiver rx;
    Recorder onConnect;
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::KCP);
    if (!server.kcp || !c.PumpUntil([&] { return onConnect.Count() == 1; }, 5, server.kcp.get())) {
        state.SkipWithError("no KCP connection");
        return;
    }
    for (auto _ : state) c.manager.BXUpdate();
}
BENCHMARK(BM_PumpIdleKcp);

void BM_PumpOneTcpMessage(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    bxtest::LoopbackServer server;
    Client c;
    Receiver rx;
    Recorder onConnect;
    c.manager.Connect("127.0.0.1", server.Port(), rx.fn, onConnect.fn, MODE::TCP);
    if (!c.PumpUntil([&] { return onConnect.Count() == 1; })) {
        state.SkipWithError("no TCP connection");
        return;
    }
    int s = server.Accept();
    const Bytes frame = Frame("0123456789abcdef");
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = rx.bodies.size();
        bxtest::SendAllFd(s, frame);
        while (c.manager.tcpSocket->Unpacker().PendingCount() == 0) std::this_thread::yield();
        state.ResumeTiming();
        c.manager.BXUpdate();
        if (rx.bodies.size() != before + 1) state.SkipWithError("message not delivered");
        rx.bodies.clear();
    }
    bxtest::CloseFd(s);
}
BENCHMARK(BM_PumpOneTcpMessage);

}  // namespace
