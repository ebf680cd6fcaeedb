// The chat client under a flood: the chat server (a loopback server started here) sends
// 10,000 group messages at once. "backlog" is the wall time until the receive thread has
// read every one (the message stack keeps the newest 256 and drops the others); "drain"
// the wall time of the ticks that hand the kept ones to the scripts' function, one per
// tick, newest first. Also the cost of one idle tick while connected.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "net/chat/ChatManager.h"
#include "platform/engine/Log.h"
#include "tests/net/chat/ChatHarness.h"

namespace {

using namespace chatharness;
using Clock = std::chrono::steady_clock;

constexpr int kFlood = 10000;

std::vector<uint8_t> Flood() {
    std::vector<uint8_t> all;
    for (int i = 0; i < kFlood; ++i) {
        const std::string text = R"({"type":204,"data":{"send_user_info":{"server_id":"s1","user_id":"u)" + std::to_string(i) +
                                 R"(","user_name":"Player","user_level":12,"vip_level":3,"avatar":"a7","extra_info":"","client_id":"c",)"
                                 R"("country_id":"cn"},"group_id":"world","time":1700000000,"message":{"text":"hello number )" +
                                 std::to_string(i) + R"(","extra_data":"{}"}}})";
        // The frame written in place: 4-byte big-endian length, then the text.
        const size_t at = all.size();
        const uint32_t n = static_cast<uint32_t>(text.size());
        all.resize(at + 4 + text.size());
        all[at] = uint8_t(n >> 24);
        all[at + 1] = uint8_t(n >> 16);
        all[at + 2] = uint8_t(n >> 8);
        all[at + 3] = uint8_t(n);
        std::copy(text.begin(), text.end(), all.begin() + static_cast<std::ptrdiff_t>(at + 4));
    }
    return all;
}

struct Session {
    ChatDriver d;
    bxtest::LoopbackServer server;
    int s = -1;
    size_t received = 0;
    Session() {
        s = d.Connect(server);
        d.chat->SetReceiveCallLuaCallback(std::make_shared<BX::NativeScriptFunction>(
            [this](std::span<const BX::ScriptValue> args, BX::ScriptValue*) {
                auto* n = args.size() == 1 ? args[0].AsNative() : nullptr;
                if (!n) return false;
                const auto* info = static_cast<const BX::Chat::MessageInfo*>(n->ptr);
                received += info->TextMessage ? info->TextMessage->size() > 0 : 0;
                return true;
            }));
    }
    ~Session() {
        d.chat->Logout();
        bxtest::CloseFd(s);
    }
};

void BM_ChatFlood(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    Session session;
    if (session.s < 0) {
        state.SkipWithError("no chat connection");
        return;
    }
    const std::vector<uint8_t> flood = Flood();
    double backlogMs = 0, drainMs = 0;
    const size_t kept = ChatManager::s_MessageStackCapacity;
    for (auto _ : state) {
        session.received = 0;
        const uint64_t droppedBefore = session.d.chat->DroppedMessageCount();
        auto readAll = [&] {
            return session.d.chat->PendingMessageCount() + (session.d.chat->DroppedMessageCount() - droppedBefore) >=
                   size_t(kFlood);
        };
        const auto start = Clock::now();
        std::thread sender([&] { bxtest::SendAllFd(session.s, flood, 10000); });
        bxtest::Deadline deadline(30000);
        while (!readAll() && !deadline.Passed()) std::this_thread::yield();
        const auto backlogEnd = Clock::now();
        sender.join();
        while (session.d.chat->PendingMessageCount() > 0) session.d.chat->OnUpdate();
        const auto drainEnd = Clock::now();
        const double backlog = std::chrono::duration<double, std::milli>(backlogEnd - start).count();
        const double drain = std::chrono::duration<double, std::milli>(drainEnd - backlogEnd).count();
        backlogMs += backlog;
        drainMs += drain;
        state.SetIterationTime((backlog + drain) / 1000.0);
        if (session.received != kept) state.SkipWithError("not every kept message was handed out");
    }
    const double n = double(state.iterations());
    state.counters["backlog_ms"] = backlogMs / n;
    state.counters["drain_ms"] = drainMs / n;
    state.counters["drain_us_per_msg"] = drainMs * 1000.0 / n / double(kept);
    state.counters["bytes"] = double(flood.size());
    state.counters["frames_to_drain"] = double(kept);
}
BENCHMARK(BM_ChatFlood)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ChatIdleTick(benchmark::State& state) {
    engine::Log::SetConsoleLevel(3);
    Session session;
    if (session.s < 0) {
        state.SkipWithError("no chat connection");
        return;
    }
    session.d.chat->OnUpdate();  // schedules the heartbeat
    for (auto _ : state) session.d.chat->OnUpdate();
}
BENCHMARK(BM_ChatIdleTick);

}  // namespace
