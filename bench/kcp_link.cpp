// The KCP engine over a simulated link: 10 % loss each way, one-way delay uniform in
// 30..62 ms, an 8-byte message every 20 ms, 1000 messages echoed by the peer, update
// every 10 ms. Reports the average and maximum round-trip time per setting; the wall
// time measured is the engine's CPU cost for the whole run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/kcp/Kcp.h"
#include "tests/net/kcp/KcpHarness.h"

namespace {

class Lane {
public:
    explicit Lane(uint32_t seed) : rng_(seed) {}
    void Put(const uint8_t* d, int n, uint32_t now) {
        if (std::uniform_int_distribution<int>(0, 99)(rng_) < 10) return;
        const uint32_t at = now + std::uniform_int_distribution<uint32_t>(30, 62)(rng_);
        inFlight_.emplace(at, std::vector<uint8_t>(d, d + n));
    }
    void Deliver(uint32_t now, kcp::Kcp& to) {
        while (!inFlight_.empty() && inFlight_.begin()->first <= now) {
            to.Input(inFlight_.begin()->second.data(), long(inFlight_.begin()->second.size()));
            inFlight_.erase(inFlight_.begin());
        }
    }

private:
    std::mt19937 rng_;
    std::multimap<uint32_t, std::vector<uint8_t>> inFlight_;
};

// kNormalNoCwnd is not one of the asked settings: it shows how much of the normal
// settings' delay is the congestion window collapsing under 10 % loss.
enum Mode { kDefault, kNormal, kFast, kTransport, kNormalNoCwnd };

void Configure(kcp::Kcp& k, Mode m) {
    switch (m) {
        case kDefault: break;
        case kNormal: k.NoDelay(0, 10, 0, 0); break;
        case kFast: k.NoDelay(1, 10, 2, 1); break;
        case kTransport:
            k.NoDelay(1, 20, 2, 1);
            k.SetMinRto(30);
            k.WndSize(32, 32);
            break;
        case kNormalNoCwnd: k.NoDelay(0, 10, 0, 1); break;
    }
}

struct Rtt {
    double avg = 0;
    uint32_t max = 0;
    int count = 0;
};

Rtt RunLink(Mode mode, uint32_t seed) {
    kcp::Kcp client(0x1234), server(0x1234);
    Configure(client, mode);
    Configure(server, mode);
    Lane up(seed), down(seed * 7 + 1);
    uint32_t now = 0;
    client.SetOutput([&](const uint8_t* d, int n) { up.Put(d, n, now); });
    server.SetOutput([&](const uint8_t* d, int n) { down.Put(d, n, now); });
    constexpr int kMessages = 1000;
    int sent = 0;
    uint64_t sum = 0;
    Rtt r;
    uint8_t buf[64];
    for (now = 0; r.count < kMessages && now < 600000; ++now) {
        up.Deliver(now, server);
        down.Deliver(now, client);
        if (sent < kMessages && now % 20 == 0) {
            uint8_t msg[8];
            const uint32_t index = uint32_t(sent++);
            std::memcpy(msg, &index, 4);
            std::memcpy(msg + 4, &now, 4);
            client.Send(msg, 8);
        }
        if (now % 10 == 0) {
            client.Update(now);
            server.Update(now);
        }
        for (int n; (n = server.Recv(buf, sizeof buf)) > 0;) server.Send(buf, n);
        for (int n; (n = client.Recv(buf, sizeof buf)) == 8;) {
            uint32_t ts;
            std::memcpy(&ts, buf + 4, 4);
            const uint32_t rtt = now - ts;
            sum += rtt;
            r.max = std::max(r.max, rtt);
            ++r.count;
        }
    }
    r.avg = r.count ? double(sum) / r.count : 0;
    return r;
}

void BM_KcpLink(benchmark::State& state) {
    const Mode mode = Mode(state.range(0));
    Rtt total;
    double avgSum = 0;
    int runs = 0;
    for (auto _ : state) {
        const Rtt r = RunLink(mode, 1000 + uint32_t(runs));
        avgSum += r.avg;
        total.max = std::max(total.max, r.max);
        total.count += r.count;
        ++runs;
    }
    static const char* names[] = {"default", "normal nodelay(0,10,0,0)", "fast nodelay(1,10,2,1)",
                                  "transport nodelay(1,20,2,1) wnd 32", "normal, no cwnd nodelay(0,10,0,1)"};
    state.SetLabel(names[mode]);
    state.counters["avg_rtt_ms"] = avgSum / runs;
    state.counters["max_rtt_ms"] = double(total.max);
    state.counters["delivered"] = double(total.count) / runs;
}

BENCHMARK(BM_KcpLink)->DenseRange(kDefault, kNormalNoCwnd)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

// The transport itself on the same link: KcpSocket (its own settings, nodelay(1, 20, 2,
// 1)) against a loopback server running the engine, through a relay that applies the
// loss and delay on the driven clock; the server echoes each message.
namespace {

Rtt RunTransportLink(uint32_t seed) {
    using namespace kcpharness;
    engine::Log::SetConsoleLevel(3);
    TestServer server;
    server.echo = true;
    server.configure = [](kcp::Kcp& k) { k.NoDelay(1, 20, 2, 1); };
    Relay relay(server.Port(), 0.10, seed, 0.0, 30, 62);
    Client c;
    Rtt r;
    if (!Handshake(c, server, &relay, 20000)) return r;
    uint64_t sum = 0;
    c.onMessage = [&](const Bytes& m) {
        if (m.size() != 8) return;
        uint32_t ts;
        std::memcpy(&ts, m.data() + 4, 4);
        const uint32_t rtt = c.now.load() - ts;
        sum += rtt;
        r.max = std::max(r.max, rtt);
        ++r.count;
    };
    int sent = 0;
    for (uint32_t tick = 0; r.count < 1000 && tick < 600000; ++tick) {
        const uint32_t now = c.now.fetch_add(1) + 1;
        if (sent < 1000 && tick % 20 == 0) {
            uint8_t msg[8];
            const uint32_t index = uint32_t(sent++);
            std::memcpy(msg, &index, 4);
            std::memcpy(msg + 4, &now, 4);
            c.kcp.KcpSend(std::span<const uint8_t>(msg, 8));
        }
        if (tick % 10 == 0) c.kcp.BXUpdate();
        relay.Pump(now);
        server.Pump(now);
    }
    r.avg = r.count ? double(sum) / r.count : 0;
    return r;
}

void BM_KcpSocketLink(benchmark::State& state) {
    double avgSum = 0;
    uint32_t max = 0;
    int runs = 0, delivered = 0;
    for (auto _ : state) {
        const Rtt r = RunTransportLink(2000 + uint32_t(runs));
        avgSum += r.avg;
        max = std::max(max, r.max);
        delivered += r.count;
        ++runs;
    }
    state.SetLabel("KcpSocket, its own settings");
    state.counters["avg_rtt_ms"] = avgSum / runs;
    state.counters["max_rtt_ms"] = double(max);
    state.counters["delivered"] = double(delivered) / runs;
}

BENCHMARK(BM_KcpSocketLink)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
