/*
 * Checks the generic object pool and the list and string builder pools offered next to it. Objects
 * move out through Get and back through Release, and the counters must satisfy ActiveCount =
 * Capacity - InactiveCount at every step. The ObjectPool tests build their own pool, whereas the
 * list and builder tests go through static calls, so their pooled objects outlive the test.
 */
#include "foundation/pools/ObjectPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/pools/ListPool.h"
#include "foundation/pools/StringBuilderPool.h"

using BX::Pool::ListPool;
using BX::Pool::ObjectPool;
using BX::Pool::StringBuilderPool;

namespace {
struct Item {
    int gets = 0;
    int releases = 0;
};
}  // namespace

TEST(ObjectPool, CountersFollowGetReleaseAndClear) {
    ObjectPool<Item> pool;
    auto a = pool.Get();
    auto b = pool.Get();
    auto c = pool.Get();
    EXPECT_EQ(pool.Capacity(), 3);
    EXPECT_EQ(pool.InactiveCount(), 0);
    EXPECT_EQ(pool.ActiveCount(), 3);

    pool.Release(std::move(a));
    pool.Release(std::move(b));
    EXPECT_EQ(pool.InactiveCount(), 2);
    EXPECT_EQ(pool.ActiveCount(), 1);

    // Clear drops the 2 idle items and lowers Capacity by as many, 3 - 2 = 1; the item still held
    // in c stays counted.
    pool.Clear();
    EXPECT_EQ(pool.Capacity(), 1);
    EXPECT_EQ(pool.InactiveCount(), 0);
    EXPECT_EQ(pool.ActiveCount(), 1);
}

TEST(ObjectPool, HandsOutTheLastReleasedFirstAndRunsActions) {
    int made = 0;
    // The arguments are the factory, the action run on Get and the action run on Release.
    ObjectPool<Item> pool([&made] { ++made; return std::make_unique<Item>(); },
                          [](Item& i) { ++i.gets; }, [](Item& i) { ++i.releases; });
    auto a = pool.Get();
    auto b = pool.Get();
    Item* rawA = a.get();
    Item* rawB = b.get();
    pool.Release(std::move(a));
    pool.Release(std::move(b));
    auto first = pool.Get();
    auto second = pool.Get();
    EXPECT_EQ(first.get(), rawB);
    EXPECT_EQ(second.get(), rawA);
    EXPECT_EQ(made, 2);
    // The get action runs for a newly made item too: once at creation and once at reuse makes 2.
    EXPECT_EQ(first->gets, 2);
    EXPECT_EQ(first->releases, 1);
}

TEST(ObjectPool, NullReleaseIgnoredForeignReleaseCountsNegative) {
    ObjectPool<Item> pool;
    pool.Release(nullptr);
    EXPECT_EQ(pool.InactiveCount(), 0);
    // The pool did not make this item, so Capacity stays 0 while one is idle: 0 - 1 = -1.
    pool.Release(std::make_unique<Item>());
    EXPECT_EQ(pool.Capacity(), 0);
    EXPECT_EQ(pool.InactiveCount(), 1);
    EXPECT_EQ(pool.ActiveCount(), -1);
}

TEST(ListPool, HandsOutEmptyListsKeepingStorage) {
    auto list = ListPool<int>::Get();
    ASSERT_TRUE(list->empty());
    list->assign({1, 2, 3, 4, 5});
    const int* storage = list->data();
    ListPool<int>::Release(std::move(list));
    auto again = ListPool<int>::Get();
    EXPECT_TRUE(again->empty());
    // The same address shows that the list was emptied without giving up its storage.
    EXPECT_EQ(again->data(), storage);
    EXPECT_GE(again->capacity(), 5u);
    ListPool<int>::Release(std::move(again));
}

TEST(StringBuilderPool, HandsOutEmptyBuilders) {
    auto sb = StringBuilderPool::Get();
    ASSERT_TRUE(sb->empty());
    sb->append("some text that is long enough to leave the small buffer");
    StringBuilderPool::Release(std::move(sb));
    auto again = StringBuilderPool::Get();
    EXPECT_TRUE(again->empty());
    // The appended text has 55 characters, so a capacity of 50 or more shows its storage was kept.
    EXPECT_GE(again->capacity(), 50u);
    EXPECT_EQ(StringBuilderPool::Pool().Capacity(), 1);
    StringBuilderPool::Release(std::move(again));
}
