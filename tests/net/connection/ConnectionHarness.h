#pragma once
// Shared by the connection manager's tests and benchmark (no test framework inside): a
// game server on 127.0.0.1 for both transports, started by the test itself with raw
// POSIX sockets (a TCP listener on port P and a UDP socket on P + diff that answers the
// KCP handshake and runs our engine with the client's fd prefix stripped), recording
// script functions, and pumps bounded in wall time that drive the transports' clock.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "foundation/pools/ByteBufferPool.h"
#include "net/connection/SkynetClientManager.h"
#include "net/stream/MessageList.h"
#include "platform/kcp/Kcp.h"
#include "platform/script/ScriptFunction.h"
#include "tests/net/LoopbackServer.h"

namespace connharness {

using Bytes = std::vector<uint8_t>;
using BX::ScriptFunctionRef;
using BX::ScriptValue;
using BX::Network::SkynetClientManager;
using bxtest::PoolActive;
using bxtest::RawUdp;
using bxtest::Word;
using bxtest::Words;

// One game-server message: a 2-byte little-endian length, then the body.
inline Bytes Frame(std::string_view body) {
    Bytes out{uint8_t(body.size()), uint8_t(body.size() >> 8)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
inline const Bytes kSyn = {0, 0, 0, 0, 'h', 'e', 'l', 'l', 'o', 'w', 'o', 'r', 'l', 'd'};


// Threads of this process, from /proc.
inline int ThreadCount() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
    }
    return n;
}

// The thread count once it has settled at `expected`, or whatever it is after the bound:
// a joined thread's task can stay listed in /proc for a moment after the join returns.
inline int ThreadCountSettledAt(int expected, int boundMs = 1000) {
    bxtest::Deadline deadline(boundMs);
    int n = ThreadCount();
    while (n != expected && !deadline.Passed()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        n = ThreadCount();
    }
    return n;
}

// A non-blocking UDP socket on 127.0.0.1 at the given port (0: any).

// The game server's KCP side: answers SYN and ACK (unless told not to), then exchanges
// framed messages over our engine. Pumped by the test thread.
class KcpServer {
public:
    int32_t fd = 7;
    int32_t token = 4242;
    bool answer = true;      // answer the handshake
    bool echo = false;       // send every received message back, framed
    std::vector<Bytes> datagrams;  // every datagram received
    std::vector<Bytes> messages;   // every KCP message received (the client's bytes as sent)
    uint16_t clientPort = 0;

    explicit KcpServer(uint16_t port = 0) : sock_(port) {}
    bool Bound() const { return sock_.Bound(); }
    uint16_t Port() const { return sock_.Port(); }

    void Pump(uint32_t now) {
        now_ = now;
        Bytes d;
        uint16_t from;
        while (sock_.Receive(d, from)) {
            datagrams.push_back(d);
            clientPort = from;
            Handle(d);
        }
        if (engine_) {
            engine_->Update(now);
            Bytes buf(1 << 17);
            for (int n; (n = engine_->Recv(buf.data(), int(buf.size()))) >= 0;) {
                messages.emplace_back(buf.begin(), buf.begin() + n);
                if (echo) SendMessage(std::string(messages.back().begin(), messages.back().end()));
            }
        }
    }
    void SendMessage(std::string_view body) {
        const Bytes f = Frame(body);
        engine_->Send(f.data(), int(f.size()));
        engine_->Flush();
    }
    // A server reset of this connection.
    void SendReset() {
        sock_.SendTo(Words({0, uint32_t(fd), uint32_t(token)}), clientPort);
        engine_.reset();
    }
    size_t SynCount() const {
        size_t n = 0;
        for (const auto& g : datagrams) n += g == kSyn;
        return n;
    }
    bool Up() const { return engine_ != nullptr; }

private:
    void Handle(const Bytes& d) {
        if (d == kSyn) {
            if (answer) sock_.SendTo(Words({3, uint32_t(fd), uint32_t(token)}), clientPort);
            return;
        }
        if (d.size() == 12 && Word(d, 0) == uint32_t(fd) && Word(d, 4) == 2) {
            if (!answer) return;
            if (!engine_) StartEngine();
            sock_.SendTo(Words({4, 0, 0}), clientPort);
            return;
        }
        if (d.size() == 12) return;  // PING
        if (d.size() >= 28 && Word(d, 0) == uint32_t(fd) && engine_) engine_->Input(d.data() + 4, long(d.size() - 4));
    }
    void StartEngine() {
        engine_ = std::make_unique<kcp::Kcp>(uint32_t(token));
        engine_->NoDelay(1, 10, 2, 1);
        engine_->WndSize(128, 128);
        engine_->SetOutput([this](const uint8_t* p, int n) { sock_.SendTo(Bytes(p, p + n), clientPort); });
        engine_->Update(now_);
    }

    RawUdp sock_;
    std::unique_ptr<kcp::Kcp> engine_;
    uint32_t now_ = 0;
};

// A TCP listener on port P and a KCP server on P + diff (retried until both ports bind).
struct GameServer {
    std::unique_ptr<bxtest::LoopbackServer> tcp;
    std::unique_ptr<KcpServer> kcp;
    int diff;

    explicit GameServer(int kcpPortDiff = 10) : diff(kcpPortDiff) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            tcp = std::make_unique<bxtest::LoopbackServer>();
            if (tcp->Port() + diff > 65535) continue;
            kcp = std::make_unique<KcpServer>(uint16_t(tcp->Port() + diff));
            if (kcp->Bound()) return;
        }
    }
    uint16_t Port() const { return tcp->Port(); }
};

// Script functions that record their calls.
struct Recorder {
    std::shared_ptr<std::vector<std::vector<ScriptValue>>> calls = std::make_shared<std::vector<std::vector<ScriptValue>>>();
    ScriptFunctionRef fn = BX::MakeRecordingFunction(calls);
    size_t Count() const { return calls->size(); }
    const std::vector<ScriptValue>& Last() const { return calls->back(); }
};

// The scripts' receive function: records every message body, in order.
struct Receiver {
    std::vector<std::string> bodies;
    std::vector<int> counts;
    std::function<void()> inside;  // extra work inside the call
    ScriptFunctionRef fn = std::make_shared<BX::NativeScriptFunction>([this](std::span<const ScriptValue> args, ScriptValue*) {
        auto* native = args.size() == 2 ? args[0].AsNative() : nullptr;
        if (!native || *native->type != typeid(BX::Network::skynet::MessageList) || !args[1].AsInt()) return false;
        auto& list = *static_cast<BX::Network::skynet::MessageList*>(native->ptr);
        counts.push_back(int(*args[1].AsInt()));
        for (int i = 0; i < list.Count(); ++i) bodies.emplace_back(list.At(i)->DataAsString());
        if (inside) inside();
        return true;
    });
};

// A manager whose transports run on a clock the test drives.
struct Client {
    std::atomic<uint32_t> now{100000};
    SkynetClientManager manager;

    Client() {
        manager.SetTransportClock([this] { return now.load(); });
        manager.CreateObject();
    }
    // Pumps (stepMs of driven time per round, about 1 ms of wall time apart) until pred
    // holds; the KCP server, when given, is pumped too. False after boundMs of wall time.
    bool PumpUntil(const std::function<bool()>& pred, uint32_t stepMs = 0, KcpServer* kcp = nullptr, int boundMs = 5000) {
        bxtest::Deadline deadline(boundMs);
        for (;;) {
            now.fetch_add(stepMs);
            manager.BXUpdate();
            if (kcp) kcp->Pump(now.load());
            if (pred()) return true;
            if (deadline.Passed()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

}  // namespace connharness
