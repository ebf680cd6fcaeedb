#pragma once
// Shared by the transport's tests and its benchmarks (no test framework inside).
// A KcpSocket driven by hand, a game server on 127.0.0.1 that speaks the handshake and
// runs our engine (the client's fd prefix stripped), and a relay that drops, reorders,
// duplicates and delays datagrams on the driven clock. The server and the relay use raw
// POSIX sockets, so they share nothing with the transport under test. Every wait is
// bounded in wall time and waits on the kernel or the loop thread, never on the clock.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "foundation/debug/Debug.h"
#include "foundation/pools/ByteBufferPool.h"
#include "net/kcp/KcpSocket.h"
#include "platform/kcp/Kcp.h"
#include "platform/script/ScriptFunction.h"
#include "tests/net/LoopbackServer.h"

namespace kcpharness {

using Bytes = std::vector<uint8_t>;
using BX::Network::skynet::KCP_STATE;
using BX::Network::skynet::KcpSocket;
using BX::Network::skynet::MessageList;
using BX::Network::skynet::ModuleState;
using bxtest::PoolActive;
using bxtest::RawUdp;
using bxtest::Word;
using bxtest::Words;

inline Bytes Frame(const Bytes& body) {
    // Sized once and copied into: GCC 12 warns (-Warray-bounds) about a false overflow
    // when a two-byte vector is grown by insert in optimised builds.
    Bytes out(2 + body.size());
    out[0] = uint8_t(body.size());
    out[1] = uint8_t(body.size() >> 8);
    std::copy(body.begin(), body.end(), out.begin() + 2);
    return out;
}
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A UDP socket on 127.0.0.1 (any free port), non-blocking.

// The game server's side of the handshake and the KCP link.
class TestServer {
public:
    int32_t fd = 5;
    int32_t token = 1000;
    bool answerSyn = true;
    bool answerAck = true;
    bool echo = false;  // send every received message back, framed
    // Settings of the server's engine (default: nodelay(1, 10, 2, 1), windows 128).
    std::function<void(kcp::Kcp&)> configure;

    struct Got {
        uint32_t at;
        Bytes bytes;
    };
    std::vector<Got> datagrams;  // every datagram received, with the server's time
    std::vector<Bytes> messages;  // every KCP message received
    uint16_t clientPort = 0;

    uint16_t Port() const { return sock_.Port(); }
    const RawUdp& Socket() const { return sock_; }

    void Pump(uint32_t now) {
        now_ = now;
        Bytes d;
        uint16_t from;
        while (sock_.Receive(d, from)) {
            datagrams.push_back({now, d});
            clientPort = from;
            Handle(d);
        }
        if (engine_) {
            engine_->Update(now);
            Bytes buf(1 << 17);
            for (int n; (n = engine_->Recv(buf.data(), int(buf.size()))) >= 0;) {
                messages.emplace_back(buf.begin(), buf.begin() + n);
                if (echo) SendMessage(messages.back());
            }
        }
    }
    // One message of the game stream (length head added), as one KCP message.
    void SendMessage(const Bytes& body) {
        const Bytes f = Frame(body);
        engine_->Send(f.data(), int(f.size()));
        engine_->Flush();
    }
    void SendRaw(const Bytes& b) const { sock_.SendTo(b, clientPort); }
    kcp::Kcp* Engine() { return engine_.get(); }
    size_t Count(const Bytes& exact) const {
        size_t n = 0;
        for (const auto& g : datagrams) n += g.bytes == exact;
        return n;
    }

private:
    void Handle(const Bytes& d) {
        const Bytes syn = Bytes{0, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 'w', 'o', 'r', 'l', 'd'};
        if (d == syn) {
            if (answerSyn) SendRaw(Words({3, uint32_t(fd), uint32_t(token)}));
            return;
        }
        if (d.size() == 12 && Word(d, 0) == uint32_t(fd) && Word(d, 4) == 2) {
            if (!engine_) StartEngine();
            if (answerAck) SendRaw(Words({4, 0, 0}));
            return;
        }
        if (d.size() == 12) return;  // PING
        if (d.size() >= 28 && Word(d, 0) == uint32_t(fd) && engine_) engine_->Input(d.data() + 4, long(d.size() - 4));
    }
    void StartEngine() {
        engine_ = std::make_unique<kcp::Kcp>(uint32_t(token));
        engine_->NoDelay(1, 10, 2, 1);
        engine_->WndSize(128, 128);
        if (configure) configure(*engine_);
        engine_->SetOutput([this](const uint8_t* p, int n) { sock_.SendTo(Bytes(p, p + n), clientPort); });
        engine_->Update(now_);
    }

    RawUdp sock_;
    std::unique_ptr<kcp::Kcp> engine_;
    uint32_t now_ = 0;
};

// Sits between the client and the server; the client is told the relay's port.
class Relay {
public:
    // Each datagram is lost with probability loss, doubled with probability dup, and
    // delayed uniformly by minDelay..maxDelay ms of the driven clock (which reorders).
    Relay(uint16_t serverPort, double loss, uint32_t seed, double dup = 0.05, uint32_t minDelay = 1,
          uint32_t maxDelay = 40)
        : server_(serverPort), loss_(loss), dup_(dup), minDelay_(minDelay), maxDelay_(maxDelay), rng_(seed) {}
    uint16_t Port() const { return sock_.Port(); }
    bool blockUp = false;  // drop everything from the client

    void Pump(uint32_t now) {
        Bytes d;
        uint16_t from;
        while (sock_.Receive(d, from)) {
            const bool up = from != server_;
            if (up) client_ = from;
            if (up && blockUp) continue;
            if (Chance(loss_)) continue;
            const int copies = Chance(dup_) ? 2 : 1;
            for (int i = 0; i < copies; ++i) {
                const uint32_t at = now + std::uniform_int_distribution<uint32_t>(minDelay_, maxDelay_)(rng_);
                queue_.emplace(at, std::make_pair(up ? server_ : client_, d));
            }
        }
        while (!queue_.empty() && int32_t(now - queue_.begin()->first) >= 0) {
            sock_.SendTo(queue_.begin()->second.second, queue_.begin()->second.first);
            queue_.erase(queue_.begin());
        }
    }

private:
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    RawUdp sock_;
    uint16_t server_;
    uint16_t client_ = 0;
    double loss_, dup_;
    uint32_t minDelay_, maxDelay_;
    std::mt19937 rng_;
    std::multimap<uint32_t, std::pair<uint16_t, Bytes>> queue_;
};

struct Client {
    std::atomic<uint32_t> now{10000};
    KcpSocket kcp{[this] { return now.load(); }};
    std::vector<int> results;
    int disconnects = 0;
    std::vector<Bytes> received;                   // every delivered message, in order
    std::vector<int> counts;                       // the count argument of each delivery
    std::function<void(const Bytes&)> onMessage;   // extra work inside the receive call

    BX::ScriptFunctionRef recv = std::make_shared<BX::NativeScriptFunction>(
        [this](std::span<const BX::ScriptValue> args, BX::ScriptValue*) {
            auto* native = args.size() == 2 ? args[0].AsNative() : nullptr;
            if (!native || *native->type != typeid(MessageList) || !args[1].AsInt()) return false;
            auto& list = *static_cast<MessageList*>(native->ptr);
            counts.push_back(int(*args[1].AsInt()));
            for (int i = 0; i < list.Count(); ++i) {
                const auto s = list.At(i)->DataAsString();
                received.emplace_back(s.begin(), s.end());
                if (onMessage) onMessage(received.back());
            }
            return true;
        });

    void Init(uint16_t port, bool autoDisconnect = true, std::string host = "127.0.0.1") {
        kcp.Init(std::move(host), port, recv, [this] { ++disconnects; }, autoDisconnect);
    }
    void Connect(int timeoutMs = 3000) {
        kcp.Connect(timeoutMs, [this](int r) { results.push_back(r); });
    }
};

// Pumps client, relay (when given) and server until pred holds: the driven clock moves
// stepMs per round, and rounds yield to the loop thread. False after boundMs of wall time.
inline bool PumpUntil(Client& c, TestServer& s, const std::function<bool()>& pred, uint32_t stepMs = 0,
                      Relay* relay = nullptr, int boundMs = 5000) {
    bxtest::Deadline deadline(boundMs);
    for (;;) {
        c.now.fetch_add(stepMs);
        c.kcp.BXUpdate();
        if (relay) relay->Pump(c.now.load());
        s.Pump(c.now.load());
        if (pred()) return true;
        if (deadline.Passed()) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Client and server through the handshake, directly or through the relay.
inline bool Handshake(Client& c, TestServer& s, Relay* relay = nullptr, int timeoutMs = 3000) {
    c.Init(relay ? relay->Port() : s.Port());
    c.Connect(timeoutMs);
    return PumpUntil(c, s, [&] { return !c.results.empty(); }, relay ? 5 : 0, relay, 10000) && c.results.back() == 0;
}


}  // namespace kcpharness
