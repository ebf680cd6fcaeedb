// Stream unpacker throughput on small framed messages against a step-by-step baseline,
// and round trips through a local echo server over the TCP transport.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "foundation/pools/ByteBufferPool.h"
#include "net/stream/MessageQueue.h"
#include "net/stream/UnpackTool.h"
#include "net/tcp/TcpSocket.h"
#include "platform/script/ScriptFunction.h"
#include "tests/net/LoopbackServer.h"

using BX::Network::skynet::MessageList;
using BX::Network::skynet::MessageQueue;
using BX::Network::skynet::TcpSocket;
using BX::Network::skynet::UnpackTool;
using BX::Pool::ByteBufferPool;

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

// The baseline: the framing read literally, one step at a time (head bytes one by one,
// a pool lock per buffer, messages handed over one by one), on the same pool and queue.
class StepUnpacker {
public:
    void UnpackMessage(const uint8_t* buffer, int len) {
        int from = 0;
        while (from < len) from = headNeed_ > 0 ? UnpackHead(buffer, from, len - from) : UnpackBody(buffer, from, len - from);
    }
    void PopMessages(MessageList& list) {
        list.Items().clear();
        while (!pending_.Empty()) list.Add(pending_.PopFront());
    }

private:
    int UnpackHead(const uint8_t* buffer, int from, int remain) {
        const int n = std::min(headNeed_, remain);
        for (int i = 0; i < n; ++i) head_[2 - headNeed_ + i] = buffer[from + i];
        headNeed_ -= n;
        if (headNeed_ == 0) GainHead();
        return from + n;
    }
    void GainHead() {
        bodyNeed_ = head_[0] | head_[1] << 8;
        {
            std::lock_guard<std::recursive_mutex> pool(ByteBufferPool::poolLock);
            body_ = ByteBufferPool::Get();
        }
        body_->EnsureDataLength(bodyNeed_);
        bodyFrom_ = 0;
        if (bodyNeed_ == 0) GainBody();
    }
    int UnpackBody(const uint8_t* buffer, int from, int remain) {
        const int n = std::min(bodyNeed_, remain);
        std::memcpy(body_->Data().data() + bodyFrom_, buffer + from, static_cast<size_t>(n));
        bodyFrom_ += n;
        bodyNeed_ -= n;
        if (bodyNeed_ == 0) GainBody();
        return from + n;
    }
    void GainBody() {
        pending_.PushBack(std::move(body_));
        headNeed_ = 2;
    }

    MessageQueue pending_;
    uint8_t head_[2] = {0, 0};
    std::unique_ptr<BX::Buffer::ByteBuffer> body_;
    int bodyFrom_ = 0;
    int headNeed_ = 2;
    int bodyNeed_ = 0;
};

// One frame's worth of stream (range 1, in KiB) fed in 4096-byte reads, as the receive
// thread reads, then that frame's pump (pop and return to the pool). Each frame's
// messages fit the transports' pending list of 36000, so no pass takes the drop path.
// Every iteration runs one pass of UnpackTool and one of the step-by-step baseline,
// interleaved so both see the same machine load; the time reported is UnpackTool's.
void BM_UnpackSmallMessages(benchmark::State& state) {
    const int bodySize = static_cast<int>(state.range(0));
    int messages = 0;
    const auto stream = FramedStream(bodySize, static_cast<size_t>(state.range(1)) * 1024, &messages);
    if (messages > TcpSocket::MAX_MSG_COUNT) {
        state.SkipWithError("a frame's messages overflow the pending list");
        return;
    }
    UnpackTool tool(TcpSocket::MAX_MSG_COUNT);
    StepUnpacker baseline;
    MessageList list;
    auto pass = [&](auto&& unpack, auto&& pop) {
        for (size_t at = 0; at < stream.size(); at += TcpSocket::CACHE_SIZE) {
            const size_t n = std::min<size_t>(TcpSocket::CACHE_SIZE, stream.size() - at);
            unpack(stream.data() + at, static_cast<int>(n));
        }
        pop(list);
        UnpackTool::CleanupMessages(list);
    };
    auto ours = [&] {
        pass([&](const uint8_t* d, int n) { tool.UnpackMessage(std::span(d, static_cast<size_t>(n)), n); },
             [&](MessageList& l) { tool.PopMessages(l); });
    };
    auto theirs = [&] {
        pass([&](const uint8_t* d, int n) { baseline.UnpackMessage(d, n); },
             [&](MessageList& l) { baseline.PopMessages(l); });
    };
    // Warm-up: the pool, the pending queue and the delivery list trade storage at each
    // pop, so two passes bring both vectors to their steady size.
    for (int i = 0; i < 2; ++i) {
        ours();
        theirs();
    }
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0, baselineSeconds = 0;
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = bench::Allocations();
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        allocations += bench::Allocations() - before;
        theirs();
        const auto t2 = Clock::now();
        const double o = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += o;
        baselineSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(o);
    }
    if (tool.DroppedCount() != 0) state.SkipWithError("messages were dropped");
    const double passes = static_cast<double>(state.iterations());
    const double perPass = static_cast<double>(messages) * passes;
    state.counters["allocs_per_pass"] = static_cast<double>(allocations) / passes;
    state.counters["ns_per_msg"] = oursSeconds * 1e9 / perPass;
    state.counters["baseline_ns_per_msg"] = baselineSeconds * 1e9 / perPass;
    state.counters["x_baseline"] = oursSeconds / baselineSeconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * messages);
}
BENCHMARK(BM_UnpackSmallMessages)->ArgsProduct({{16, 32, 64, 256}, {64, 512}})->UseManualTime();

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
