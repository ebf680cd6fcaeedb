/*
 * Checks two caches of fixed capacity that drop the entry unused for longest when a new key needs
 * room. Both an add and a successful read make an entry the newest, so the tests read chosen keys
 * to decide which one goes next. The second cache also hands the dropped value back to the caller.
 */
#include "foundation/containers/LRUCache.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Log.h"

using BX::DataStructure::LRUCache;
using BX::DataStructure::LRUCacheReusable;

TEST(LRUCache, DropsTheLeastRecentlyUsed) {
    LRUCache<std::string, int> cache(2);
    cache.Add("a", 1);
    cache.Add("b", 2);
    EXPECT_EQ(cache.Get("a"), 1);
    // The read of a left b as the oldest entry, so b makes room for c.
    cache.Add("c", 3);
    EXPECT_EQ(cache.Count(), 2);
    int v = -1;
    EXPECT_FALSE(cache.TryGet("b", v));
    // A miss overwrites the caller's -1 with the default value.
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(cache.TryGet("a", v));
    EXPECT_EQ(v, 1);
    EXPECT_EQ(cache.Get("c"), 3);
    cache.RemoveFirst();  // a was read before c
    EXPECT_EQ(cache.Get("a"), 0);
    EXPECT_EQ(cache.Get("c"), 3);
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
    cache.RemoveFirst();  // empty: nothing
}

TEST(LRUCache, RepeatedKeyIsRefusedAndChangesNothing) {
    LRUCache<int, int> cache(2);
    cache.Add(1, 10);
    cache.Add(2, 20);
    engine::LogCapture cap;
    cache.Add(1, 99);
    EXPECT_EQ(cap.Errors().size(), 1u);
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.Get(1), 10);
    EXPECT_EQ(cache.Get(2), 20);
}

TEST(LRUCache, CapacityZeroKeepsNothing) {
    LRUCache<int, int> cache(0);
    cache.Add(1, 10);
    EXPECT_EQ(cache.Count(), 0);
    LRUCacheReusable<int, int> reusable(0);
    EXPECT_EQ(reusable.AddWithReuse(1, 10), 0);
    EXPECT_EQ(reusable.Count(), 0);
}

TEST(LRUCacheReusable, ReturnsTheDroppedValueAndReusesRecords) {
    LRUCacheReusable<int, std::string> cache(2);
    EXPECT_EQ(cache.AddWithReuse(1, "one"), "");
    EXPECT_EQ(cache.AddWithReuse(2, "two"), "");
    EXPECT_EQ(cache.Get(1), "one");
    // Key 1 was just read, so 2 is the oldest and goes first; 1 follows when 4 is added.
    EXPECT_EQ(cache.AddWithReuse(3, "three"), "two");
    EXPECT_EQ(cache.AddWithReuse(4, "four"), "one");
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.Get(3), "three");
    EXPECT_EQ(cache.Get(4), "four");
    EXPECT_EQ(cache.Get(1), "");
    // Key 3 was read before key 4 and is therefore the oldest. Its removal frees a place, so
    // adding 5 drops nothing.
    EXPECT_EQ(cache.RemoveFirst(), "three");
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.AddWithReuse(5, "five"), "");
    EXPECT_EQ(cache.Get(5), "five");
    EXPECT_EQ(cache.Get(4), "four");
}
