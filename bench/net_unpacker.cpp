// Stream unpacker throughput on small framed messages, and round trips through a local
// echo server over the TCP transport.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "net/stream/UnpackTool.h"
#include "net/tcp/TcpSocket.h"
#include "platform/script/ScriptFunction.h"
#include "tests/net/LoopbackServer.h"

// Counts every allocation of the process, to show the unpacking loop makes none. The
// replacement pairs malloc with free on purpose; GCC cannot see that across inlining.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
static std::atomic<size_t> g_allocations{0};
void* operator new(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

using BX::Network::skynet::MessageList;
using BX::Network::skynet::TcpSocket;
using BX::Network::skynet::UnpackTool;

namespace {

std::vector<uint8_t> FramedStream(int bodySize, size_t totalBytes, int* messages) {
    std::vector<uint8_t> out;
    *messages = 0;
    while (out.size() + 2 + static_cast<size_t>(bodySize) <= totalBytes) {
        out.push_back(static_cast<uint8_t>(bodySize));
        out.push_back(static_cast<uint8_t>(bodySize >> 8));
        for (int i = 0; i < bodySize; ++i) out.push_back(static_cast<uint8_t>(i));
        ++*messages;
    }
    return out;
}

// One pass: one frame's worth of stream (range 1, in KiB) fed in 4096-byte reads, as the
// receive thread reads, then that frame's pump (pop and return to the pool).
void BM_UnpackSmallMessages(benchmark::State& state) {
    const int bodySize = static_cast<int>(state.range(0));
    int messages = 0;
    const auto stream = FramedStream(bodySize, static_cast<size_t>(state.range(1)) * 1024, &messages);
    UnpackTool tool(TcpSocket::MAX_MSG_COUNT);
    MessageList list;
    auto pass = [&] {
        for (size_t at = 0; at < stream.size(); at += TcpSocket::CACHE_SIZE) {
            const size_t n = std::min<size_t>(TcpSocket::CACHE_SIZE, stream.size() - at);
            tool.UnpackMessage(std::span(stream).subspan(at, n), static_cast<int>(n));
        }
        tool.PopMessages(list);
        UnpackTool::CleanupMessages(list);
    };
    pass();  // warm-up: the pool, the ring and the list reach their steady size
    const size_t allocationsBefore = g_allocations.load();
    for (auto _ : state) {
        pass();
        benchmark::DoNotOptimize(list);
    }
    state.counters["allocs_per_pass"] =
        static_cast<double>(g_allocations.load() - allocationsBefore) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * messages);
}
BENCHMARK(BM_UnpackSmallMessages)->ArgsProduct({{16, 32, 64, 256}, {64, 1024}});

// Send one framed message, pump until the echo is delivered.
void BM_EchoRoundTrip(benchmark::State& state) {
    bxtest::EchoServer echo;
    TcpSocket tcp;
    int delivered = 0;
    auto recv = std::make_shared<BX::NativeScriptFunction>([&](std::span<const BX::ScriptValue> args, BX::ScriptValue*) {
        delivered += static_cast<int>(*args[1].AsInt());
        return true;
    });
    int result = 1;
    tcp.Init("127.0.0.1", echo.Port(), recv, [] {});
    tcp.Connect(5000, [&](int r) { result = r; });
    bxtest::Deadline connectBound(5000);
    while (result == 1 && !connectBound.Passed()) tcp.BXUpdate();
    if (result != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    const std::vector<uint8_t> frame = {8, 0, 'r', 'o', 'u', 'n', 'd', 't', 'r', 'p'};
    for (auto _ : state) {
        const int want = delivered + 1;
        tcp.Send(frame, 0);
        bxtest::Deadline bound(5000);
        while (delivered < want && !bound.Passed()) tcp.BXUpdate();
        if (delivered < want) {
            state.SkipWithError("echo lost");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    tcp.SocketClose(true);
}
BENCHMARK(BM_EchoRoundTrip)->UseRealTime();

}  // namespace
