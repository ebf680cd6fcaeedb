// The KCP engine on the standard lossy link, the scenario whose published figures the
// engine is held to: 10 % loss and an RTT of 60..125 ms over the round trip, an 8-byte
// message (index, send time) every 20 ms from the sender, 1000 messages, each echoed by
// the peer as soon as it arrives, both engines updated every millisecond from 1 ms on
// (so a message waits 1 ms for the sender's next 10 ms flush), windows 128/128.
// The link, as the published figures were measured on: each direction loses exactly 5
// of every 100 datagrams (a shuffled draw, so losses do not bunch beyond chance) and
// delays each by 30 + 0..31 ms, and keeps their order (a datagram never overtakes an
// earlier one).
// Settings per mode, on both ends:
//   default   nodelay(0, 10, 0, 0)
//   normal    nodelay(0, 10, 0, 1)
//   fast      nodelay(2, 10, 2, 1), and on the sender a minimum RTO of 10 ms and fast
//             resend after 1 later ack
//   transport the settings KcpSocket gives its engine: nodelay(1, 20, 2, 1), minimum
//             RTO 30 ms, windows 32/32 (no published figure)
// One run is one seed; a published figure is one run too, so each row runs 41 seeds and
// reports the median of their average RTTs and the median of their largest RTTs, next
// to the published engine's figures and as a ratio to them (1 or below is level or
// better), and the largest RTT of any seed. The rows marked "10 % loss each way" run a
// harsher link (10 of every 100 datagrams lost in each direction) for comparison with
// earlier measurements. The time measured is the engines' CPU cost.
//
// BM_KcpSocketLink: the transport itself (KcpSocket with its own settings, over real
// UDP sockets on 127.0.0.1) on the same link through a relay, against a server that
// echoes each message; the relay drops 5 % of the datagrams each way at random and
// delays each by 30..61 ms on the driven clock (so it may reorder). Nine runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <numeric>
#include <random>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/kcp/Kcp.h"
#include "tests/net/kcp/KcpHarness.h"

namespace {

constexpr int kMessages = 1000;
constexpr uint32_t kSendEveryMs = 20;
constexpr uint32_t kFirstUpdateMs = 1;
constexpr uint32_t kMinDelayMs = 30;  // one way: half the round trip
constexpr uint32_t kDelaySpreadMs = 32;
constexpr uint32_t kSeeds = 41;
constexpr uint32_t kGiveUpMs = 600000;

// One direction of the link.
class Lane {
public:
    Lane(uint32_t seed, int lossPercent) : rng_(seed), lossPercent_(lossPercent) {
        std::iota(draws_.begin(), draws_.end(), 0);
    }
    void Put(const uint8_t* d, int n, uint32_t now) {
        if (Draw() < lossPercent_) return;
        uint32_t at = now + kMinDelayMs + std::uniform_int_distribution<uint32_t>(0, kDelaySpreadMs - 1)(rng_);
        if (!inFlight_.empty()) at = std::max(at, inFlight_.back().at);  // in order
        inFlight_.push_back({at, std::vector<uint8_t>(d, d + n)});
    }
    void Deliver(uint32_t now, kcp::Kcp& to) {
        while (!inFlight_.empty() && inFlight_.front().at <= now) {
            to.Input(inFlight_.front().bytes.data(), long(inFlight_.front().bytes.size()));
            inFlight_.pop_front();
        }
    }

private:
    // 0..99, each once per block of 100 datagrams, in shuffled order.
    int Draw() {
        if (next_ == draws_.size()) {
            std::shuffle(draws_.begin(), draws_.end(), rng_);
            next_ = 0;
        }
        return draws_[next_++];
    }
    struct Datagram {
        uint32_t at;
        std::vector<uint8_t> bytes;
    };
    std::mt19937 rng_;
    int lossPercent_;
    std::vector<int> draws_ = std::vector<int>(100);
    size_t next_ = 100;
    std::deque<Datagram> inFlight_;
};

enum Mode { kDefault, kNormal, kFast, kTransport };

struct Setting {
    const char* name;
    double publishedAvg;  // the published engine's reported figures (ms), 0 when none
    double publishedMax;
};

const Setting kSettings[] = {
    {"default nodelay(0,10,0,0)", 4450, 8350},
    {"normal nodelay(0,10,0,1)", 156, 538},
    {"fast nodelay(2,10,2,1), sender minrto 10, resend 1", 138, 380},
    {"transport nodelay(1,20,2,1), minrto 30, wnd 32", 0, 0},
};

void Configure(kcp::Kcp& k, Mode m, bool sender) {
    switch (m) {
        case kDefault: k.NoDelay(0, 10, 0, 0); break;
        case kNormal: k.NoDelay(0, 10, 0, 1); break;
        case kFast:
            k.NoDelay(2, 10, 2, 1);
            if (sender) {
                k.SetMinRto(10);
                k.NoDelay(-1, -1, 1, -1);
            }
            break;
        case kTransport:
            k.NoDelay(1, 20, 2, 1);
            k.SetMinRto(30);
            break;
    }
    if (m == kTransport) k.WndSize(32, 32);
    else k.WndSize(128, 128);
}

struct Rtt {
    double avg = 0;
    uint32_t max = 0;
    int count = 0;
};

Rtt RunLink(Mode mode, int lossPercent, uint32_t seed) {
    kcp::Kcp sender(0x1234), echo(0x1234);
    Configure(sender, mode, true);
    Configure(echo, mode, false);
    Lane up(seed, lossPercent), down(seed * 7 + 1, lossPercent);
    uint32_t now = 0;
    sender.SetOutput([&](const uint8_t* d, int n) { up.Put(d, n, now); });
    echo.SetOutput([&](const uint8_t* d, int n) { down.Put(d, n, now); });
    int sent = 0;
    uint64_t sum = 0;
    Rtt r;
    uint8_t buf[64];
    for (now = kFirstUpdateMs; r.count < kMessages && now < kGiveUpMs; ++now) {
        sender.Update(now);
        echo.Update(now);
        if (sent < kMessages && now % kSendEveryMs == 0) {
            uint8_t msg[8];
            const uint32_t index = uint32_t(sent++);
            std::memcpy(msg, &index, 4);
            std::memcpy(msg + 4, &now, 4);
            sender.Send(msg, 8);
        }
        up.Deliver(now, echo);
        down.Deliver(now, sender);
        for (int n; (n = echo.Recv(buf, sizeof buf)) > 0;) echo.Send(buf, n);
        for (int n; (n = sender.Recv(buf, sizeof buf)) == 8;) {
            uint32_t index, ts;
            std::memcpy(&index, buf, 4);
            std::memcpy(&ts, buf + 4, 4);
            if (index != uint32_t(r.count)) return Rtt{};  // out of order: report nothing
            const uint32_t rtt = now - ts;
            sum += rtt;
            r.max = std::max(r.max, rtt);
            ++r.count;
        }
    }
    r.avg = r.count ? double(sum) / r.count : 0;
    return r;
}

// Per row: the medians over the runs of each run's average and largest RTT.
struct Summary {
    double avg = 0;
    double max = 0;
    uint32_t worst = 0;
    double delivered = 0;
};

Summary Summarise(const std::vector<Rtt>& runs) {
    Summary s;
    if (runs.empty()) return s;
    const size_t mid = runs.size() / 2;
    std::vector<double> avgs, maxs;
    for (const Rtt& r : runs) {
        avgs.push_back(r.avg);
        maxs.push_back(r.max);
        s.worst = std::max(s.worst, r.max);
        s.delivered += double(r.count) / double(runs.size());
    }
    std::nth_element(avgs.begin(), avgs.begin() + long(mid), avgs.end());
    std::nth_element(maxs.begin(), maxs.begin() + long(mid), maxs.end());
    s.avg = avgs[mid];
    s.max = maxs[mid];
    return s;
}

void Report(benchmark::State& state, const Setting& setting, const Summary& s, bool compare) {
    state.counters["avg_rtt_ms"] = s.avg;
    state.counters["max_rtt_ms"] = s.max;
    state.counters["worst_rtt_ms"] = double(s.worst);
    state.counters["delivered"] = s.delivered;
    if (compare && setting.publishedAvg > 0) {
        state.counters["published_avg_ms"] = setting.publishedAvg;
        state.counters["published_max_ms"] = setting.publishedMax;
        state.counters["avg_x_published"] = s.avg / setting.publishedAvg;
        state.counters["max_x_published"] = s.max / setting.publishedMax;
    }
}

// range(0): the mode; range(1): datagrams lost per 100 in each direction (5 is the
// standard link).
void BM_KcpLink(benchmark::State& state) {
    const Mode mode = Mode(state.range(0));
    const int loss = int(state.range(1));
    std::vector<Rtt> runs;
    for (auto _ : state) {
        for (uint32_t seed = 1; seed <= kSeeds; ++seed) runs.push_back(RunLink(mode, loss, 1000 + seed));
    }
    const Setting& setting = kSettings[mode];
    const bool standard = loss == 5;
    state.SetLabel(std::string(setting.name) + (standard ? "" : ", 10 % loss each way"));
    Report(state, setting, Summarise(runs), standard);
}

BENCHMARK(BM_KcpLink)
    ->ArgsProduct({{kDefault, kNormal, kFast, kTransport}, {5, 10}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

Rtt RunTransportLink(uint32_t seed) {
    using namespace kcpharness;
    engine::Log::SetConsoleLevel(3);
    TestServer server;
    server.echo = true;
    server.configure = [](kcp::Kcp& k) {
        k.NoDelay(1, 20, 2, 1);
        k.SetMinRto(30);
        k.WndSize(32, 32);
    };
    Relay relay(server.Port(), 0.05, seed, 0.0, kMinDelayMs, kMinDelayMs + kDelaySpreadMs - 1);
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
    for (uint32_t tick = 0; r.count < kMessages && tick < kGiveUpMs; ++tick) {
        const uint32_t now = c.now.fetch_add(1) + 1;
        if (sent < kMessages && tick % kSendEveryMs == 0) {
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
    std::vector<Rtt> runs;
    for (auto _ : state) runs.push_back(RunTransportLink(2000 + uint32_t(runs.size())));
    state.SetLabel("KcpSocket, its own settings");
    Report(state, kSettings[kTransport], Summarise(runs), false);
}

BENCHMARK(BM_KcpSocketLink)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace
