#pragma once
// A TcpSocket driven by hand: a millisecond clock the test sets, recorded connect
// results, disconnect actions and deliveries, and pumps bounded by wall time (they
// wait on the kernel, never on the driven clock).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/pools/ByteBufferPool.h"
#include "net/tcp/TcpSocket.h"
#include "platform/script/ScriptFunction.h"
#include "tests/net/LoopbackServer.h"

namespace bxtest {

inline std::vector<uint8_t> Frame(std::string_view body) {
    // Sized once and copied into: GCC 12 warns (-Warray-bounds) about a false overflow
    // when a two-byte vector is grown by insert in optimised builds.
    std::vector<uint8_t> out(2 + body.size());
    out[0] = static_cast<uint8_t>(body.size());
    out[1] = static_cast<uint8_t>(body.size() >> 8);
    std::copy(body.begin(), body.end(), out.begin() + 2);
    return out;
}

struct TcpHarness {
    using TcpSocket = BX::Network::skynet::TcpSocket;
    using MessageList = BX::Network::skynet::MessageList;

    std::atomic<uint32_t> now{4000000000u};  // near the wrap, so elapsed times must be unsigned
    TcpSocket tcp{[this] { return now.load(); }};
    std::vector<int> results;
    int disconnects = 0;
    std::vector<std::vector<std::string>> deliveries;  // one entry per receive call
    std::vector<int> counts;                            // the count argument of each call
    std::function<void()> onDisconnect;                 // extra work of the disconnect action
    std::function<void(MessageList&)> onReceive;        // extra work inside the receive call

    BX::ScriptFunctionRef recv = std::make_shared<BX::NativeScriptFunction>(
        [this](std::span<const BX::ScriptValue> args, BX::ScriptValue*) {
            auto* native = args.size() == 2 ? args[0].AsNative() : nullptr;
            if (!native || *native->type != typeid(MessageList) || !args[1].AsInt()) return false;
            auto& list = *static_cast<MessageList*>(native->ptr);
            std::vector<std::string> bodies;
            for (int i = 0; i < list.Count(); ++i) bodies.emplace_back(list.At(i)->DataAsString());
            deliveries.push_back(bodies);
            counts.push_back(static_cast<int>(*args[1].AsInt()));
            if (onReceive) onReceive(list);
            return true;
        });

    void Init(int port, std::string host = "127.0.0.1") {
        tcp.Init(std::move(host), port, recv, [this] {
            ++disconnects;
            if (onDisconnect) onDisconnect();
        });
    }
    void Connect(int timeoutMs = 5000) {
        tcp.Connect(timeoutMs, [this](int r) { results.push_back(r); });
    }
    // Pumps (1 ms apart in wall time) until pred holds; false after the bound.
    bool PumpUntil(const std::function<bool()>& pred, int boundMs = 5000) {
        Deadline deadline(boundMs);
        for (;;) {
            tcp.BXUpdate();
            if (pred()) return true;
            if (deadline.Passed()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Connects to the server and accepts there: the server side's descriptor.
    int ConnectTo(LoopbackServer& server) {
        Init(server.Port());
        Connect();
        const size_t before = results.size();
        if (!PumpUntil([&] { return results.size() > before; })) return -1;
        return results.back() == 0 ? server.Accept() : -1;
    }
    std::vector<std::string> AllDelivered() const {
        std::vector<std::string> out;
        for (const auto& d : deliveries) out.insert(out.end(), d.begin(), d.end());
        return out;
    }
};

}  // namespace bxtest
