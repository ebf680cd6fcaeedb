// Messages per second through UDP on 127.0.0.1 on the wall clock: the engine alone
// (two engines, one thread) and the transport (KcpSocket pumped as fast as it goes,
// against a loopback server running the engine). 64-byte messages; the windows and the
// 20 ms ack interval of the transport's settings bound the rate.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/engine/Log.h"
#include "platform/kcp/Kcp.h"
#include "tests/net/kcp/KcpHarness.h"

namespace {

using namespace kcpharness;

uint32_t WallMs() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

struct EngineCase {
    int interval;
    int wnd;
};

void BM_KcpEngineLoopback(benchmark::State& state) {
    const EngineCase cfg{int(state.range(0)), int(state.range(1))};
    RawUdp aSock, bSock;
    kcp::Kcp a(0x4321), b(0x4321);
    for (kcp::Kcp* k : {&a, &b}) {
        k->NoDelay(1, cfg.interval, 2, 1);
        k->WndSize(cfg.wnd, cfg.wnd);
    }
    a.SetOutput([&](const uint8_t* d, int n) { aSock.SendTo(Bytes(d, d + n), bSock.Port()); });
    b.SetOutput([&](const uint8_t* d, int n) { bSock.SendTo(Bytes(d, d + n), aSock.Port()); });
    const Bytes msg(64, 0x42);
    uint8_t buf[256];
    Bytes d;
    uint16_t from;
    int64_t delivered = 0;
    for (auto _ : state) {
        int got = 0;
        while (got < 5000) {
            const uint32_t now = WallMs();
            while (aSock.Receive(d, from)) a.Input(d.data(), long(d.size()));
            while (bSock.Receive(d, from)) b.Input(d.data(), long(d.size()));
            a.Update(now);
            b.Update(now);
            while (a.WaitSnd() < 2 * cfg.wnd) a.Send(msg.data(), int(msg.size()));
            a.Flush();
            while (b.Recv(buf, sizeof buf) > 0) ++got;
        }
        delivered += got;
    }
    state.SetItemsProcessed(delivered);
    state.SetLabel("interval " + std::to_string(cfg.interval) + " ms, windows " + std::to_string(cfg.wnd));
}

BENCHMARK(BM_KcpEngineLoopback)->Args({20, 32})->Args({10, 128})->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Server to client: the server keeps its engine's queue topped up; the client's pump
// delivers to the receive function.
void BM_KcpSocketLoopbackDown(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    TestServer server;
    Client c;
    c.now.store(WallMs());
    if (!Handshake(c, server)) {
        state.SkipWithError("handshake failed");
        return;
    }
    const Bytes body(62, 0x24);  // 64 bytes with the length head
    int64_t delivered = 0;
    for (auto _ : state) {
        const size_t target = c.received.size() + 5000;
        while (c.received.size() < target) {
            c.now.store(WallMs());
            while (server.Engine()->WaitSnd() < 256) server.SendMessage(body);
            c.kcp.BXUpdate();
            server.Pump(c.now.load());
        }
        delivered += 5000;
        c.received.clear();
    }
    state.SetItemsProcessed(delivered);
}

BENCHMARK(BM_KcpSocketLoopbackDown)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Client to server: KcpSend as fast as the window drains. At most 64 messages are
// outstanding: a backlog that keeps rising would trip the dead-link rule.
void BM_KcpSocketLoopbackUp(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    TestServer server;
    Client c;
    c.now.store(WallMs());
    if (!Handshake(c, server)) {
        state.SkipWithError("handshake failed");
        return;
    }
    const Bytes msg(64, 0x24);
    int64_t delivered = 0;
    size_t sent = 0;
    for (auto _ : state) {
        const size_t target = server.messages.size() + 5000;
        while (server.messages.size() < target && c.kcp.IsConnected()) {
            c.now.store(WallMs());
            for (; sent < server.messages.size() + 64; ++sent) c.kcp.KcpSend(msg);
            c.kcp.BXUpdate();
            server.Pump(c.now.load());
        }
        delivered += 5000;
    }
    state.SetItemsProcessed(delivered);
}

BENCHMARK(BM_KcpSocketLoopbackUp)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
