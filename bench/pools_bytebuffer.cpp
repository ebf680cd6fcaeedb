// ByteBufferPool under contention: each thread takes a buffer under poolLock, sizes
// and touches it, and gives it back under poolLock, as the receive threads do.
#include <benchmark/benchmark.h>

#include <mutex>

#include "foundation/pools/ByteBufferPool.h"
#include "foundation/pools/ObjectPool.h"

using BX::Pool::ByteBufferPool;

static void BM_ByteBufferPool_GetRelease(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<BX::Buffer::ByteBuffer> buffer;
        {
            std::lock_guard<std::recursive_mutex> lock(ByteBufferPool::poolLock);
            buffer = ByteBufferPool::Get();
        }
        buffer->EnsureDataLength(length);
        buffer->Data()[0] = 1;
        benchmark::DoNotOptimize(buffer->NativePtr());
        std::lock_guard<std::recursive_mutex> lock(ByteBufferPool::poolLock);
        ByteBufferPool::Release(std::move(buffer));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ByteBufferPool_GetRelease)->Arg(64)->Arg(4096)->Threads(1)->Threads(4)->UseRealTime();

// The same work with a fresh buffer each time, for comparison.
static void BM_ByteBuffer_NewEachTime(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto buffer = std::make_unique<BX::Buffer::ByteBuffer>();
        buffer->EnsureDataLength(length);
        buffer->Data()[0] = 1;
        benchmark::DoNotOptimize(buffer->NativePtr());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ByteBuffer_NewEachTime)->Arg(64)->Arg(4096)->Threads(1)->Threads(4)->UseRealTime();

static void BM_ObjectPool_GetRelease(benchmark::State& state) {
    BX::Pool::ObjectPool<std::string> pool;
    for (auto _ : state) {
        auto s = pool.Get();
        benchmark::DoNotOptimize(s.get());
        pool.Release(std::move(s));
    }
}
BENCHMARK(BM_ObjectPool_GetRelease);
