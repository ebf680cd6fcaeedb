/*
 * Exercises the shared byte buffer pool through its static calls: take a buffer with Get, size and
 * fill it, then hand it back by move with Release. The pool belongs to the process, so what one
 * test leaves idle is there for the next. The first test expects exact counts and needs a pool
 * that nobody has used yet, while the two after it compare with an idle count they read first.
 * Calls into the pool are made with poolLock held by the caller.
 */
#include "foundation/pools/ByteBufferPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using BX::Buffer::ByteBuffer;
using BX::Pool::ByteBufferPool;

TEST(ByteBufferPool, ReusedBufferKeepsItsLengthAndBytes) {
    std::lock_guard<std::recursive_mutex> lock(ByteBufferPool::poolLock);
    auto buffer = ByteBufferPool::Get();
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(buffer->EnsureDataLength(40));
    buffer->Data()[39] = 0x5A;
    // Keep the address before the move empties the pointer; it is the only way to tell that the
    // next Get returns the same object.
    const ByteBuffer* raw = buffer.get();
    ByteBufferPool::Release(std::move(buffer));

    auto again = ByteBufferPool::Get();
    EXPECT_EQ(again.get(), raw);
    EXPECT_EQ(again->Length(), 40);
    EXPECT_EQ(again->DataAtIndex(39), 0x5A);
    EXPECT_EQ(ByteBufferPool::Capacity(), 1);
    EXPECT_EQ(ByteBufferPool::ActiveCount(), 1);
    ByteBufferPool::Release(std::move(again));
    EXPECT_EQ(ByteBufferPool::InactiveCount(), 1);
}

TEST(ByteBufferPool, ReleaseOfNullIsIgnored) {
    std::lock_guard<std::recursive_mutex> lock(ByteBufferPool::poolLock);
    const int idle = ByteBufferPool::InactiveCount();
    ByteBufferPool::Release(nullptr);
    EXPECT_EQ(ByteBufferPool::InactiveCount(), idle);
}

TEST(ByteBufferPool, PoolLockIsReentrant) {
    std::lock_guard<std::recursive_mutex> outer(ByteBufferPool::poolLock);
    std::lock_guard<std::recursive_mutex> inner(ByteBufferPool::poolLock);
    const int idle = ByteBufferPool::InactiveCount();
    ByteBufferPool::Release(ByteBufferPool::Get());
    // With 0 idle, Get makes a buffer and Release leaves 1; with 3 idle, the count drops to 2 and
    // returns to 3.
    EXPECT_EQ(ByteBufferPool::InactiveCount(), std::max(idle, 1));
}

// Four threads take, fill, check and return buffers under poolLock, as the receive
// threads and the main thread do. A buffer handed to two threads at once would show
// as a foreign stamp; every buffer made must be idle at the end.
TEST(ByteBufferPoolTsanTest, ContendedGetAndReleaseUnderPoolLock) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::atomic<int> corrupted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &corrupted] {
            for (int round = 0; round < kRounds; ++round) {
                std::unique_ptr<ByteBuffer> held[3];
                {
                    std::lock_guard<std::recursive_mutex> lock(ByteBufferPool::poolLock);
                    for (auto& b : held) b = ByteBufferPool::Get();
                }
                for (int i = 0; i < 3; ++i) {
                    // Lengths run from 1 to 700, so buffers outgrow 256 and 512 bytes while in
                    // use. Round 10, i 2, t 1 gives 1 + 573 = 574.
                    const int length = 1 + (round * 37 + i * 101 + t) % 700;
                    held[i]->EnsureDataLength(length);
                    // Stamps run from 1 to 12, one per thread and slot, and differ from the zeros
                    // of a newly grown array.
                    std::fill_n(held[i]->Data().begin(), length, static_cast<uint8_t>(t * 3 + i + 1));
                }
                // Lets other threads run between fill and check, when a shared buffer would be
                // overwritten.
                std::this_thread::yield();
                for (int i = 0; i < 3; ++i) {
                    const auto stamp = static_cast<uint8_t>(t * 3 + i + 1);
                    for (int k = 0; k < held[i]->Length(); ++k) {
                        if (held[i]->DataAtIndex(k) != stamp) {
                            corrupted.fetch_add(1);
                            break;
                        }
                    }
                }
                std::lock_guard<std::recursive_mutex> lock(ByteBufferPool::poolLock);  // one hold, a batch
                for (auto& b : held) ByteBufferPool::Release(std::move(b));
            }
        });
    }
    for (auto& th : threads) th.join();

    EXPECT_EQ(corrupted.load(), 0);
    std::lock_guard<std::recursive_mutex> lock(ByteBufferPool::poolLock);
    EXPECT_EQ(ByteBufferPool::ActiveCount(), 0);
    // At most 4 * 3 = 12 buffers are out at once, and an idle one is reused before another is
    // made.
    EXPECT_LE(ByteBufferPool::Capacity(), kThreads * 3);
    std::set<ByteBuffer*> distinct;
    std::vector<std::unique_ptr<ByteBuffer>> all;
    // The drained buffers stay in the vector, since releasing them here would keep the idle count
    // above 0 forever. A buffer stored twice would make the set smaller than Capacity.
    while (ByteBufferPool::InactiveCount() > 0) {
        all.push_back(ByteBufferPool::Get());
        distinct.insert(all.back().get());
    }
    EXPECT_EQ(static_cast<int>(distinct.size()), ByteBufferPool::Capacity());
    for (auto& b : all) ByteBufferPool::Release(std::move(b));
}
