/*
 * Checks a dictionary that keeps integer keys and their values in slots, in the order they were
 * added until Sort is called. Lookup by key and access by slot position are separate: TryGetValue
 * and Contains take a key, Get takes a position. Adding after a sort drops the sorted mark, and
 * lookups must still find every pair.
 */
#include "foundation/containers/SimpleDict.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Log.h"

using BX::DataStructure::SimpleDict;

TEST(SimpleDict, StartsEmptyWithTheAskedCapacity) {
    SimpleDict<std::string> d;
    EXPECT_EQ(d.Count(), 0);
    EXPECT_EQ(d.Capticy(), 5);
    EXPECT_FALSE(d.Sorted());
    EXPECT_EQ(d.Get(4), "");
}

TEST(SimpleDict, GrowsFrom5To10AtTheSixthAddKeepingSlots) {
    SimpleDict<int> d(5);
    for (int i = 0; i < 5; ++i) d.Add(100 + i, i * 10);
    EXPECT_EQ(d.Capticy(), 5);
    d.Add(200, 50);
    EXPECT_EQ(d.Capticy(), 10);
    EXPECT_EQ(d.Count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d.Get(i), i * 10);
    // Slot 9 is unused but lies within the capacity of 10, so Get returns the default value
    // instead of throwing.
    EXPECT_EQ(d.Get(9), 0);
}

TEST(SimpleDict, RepeatedKeysUnsortedFindTheFirst) {
    SimpleDict<std::string> d;
    d.Add(7, "a");
    d.Add(3, "b");
    d.Add(7, "c");
    std::string v;
    ASSERT_TRUE(d.TryGetValue(7, v));
    EXPECT_EQ(v, "a");
    // The argument is a position, so this reads the third pair added, which the lookup by key 7
    // passes over.
    EXPECT_EQ(d.Get(2), "c");
    EXPECT_EQ(d.Count(), 3);
    EXPECT_FALSE(d.TryGetValue(8, v));
    // A failed lookup resets the output, so the earlier "a" does not linger.
    EXPECT_EQ(v, "");
}

TEST(SimpleDict, SortOrdersPairsThenAddFallsBackToTheScan) {
    SimpleDict<int> d(4);
    const int keys[] = {50, -7, 12, 99, 0, 12, -300};
    for (int k : keys) d.Add(k, k * 2);
    d.Sort();
    EXPECT_TRUE(d.Sorted());
    // Pairs moved together, keys ascending.
    std::vector<int> values;
    for (int i = 0; i < d.Count(); ++i) values.push_back(d.Get(i));
    // The keys now run -300, -7, 0, 12, 12, 50, 99 and each value is twice its key, so a value
    // parted from its key would show here.
    EXPECT_EQ(values, (std::vector<int>{-600, -14, 0, 24, 24, 100, 198}));
    for (int k : keys) {
        int v = 0;
        EXPECT_TRUE(d.TryGetValue(k, v)) << k;
        EXPECT_EQ(v, k * 2);
    }
    EXPECT_FALSE(d.Contains(13));

    // Added after Sort, below every sorted key at the end: only the scan finds it.
    d.Add(-1000, 1);
    EXPECT_FALSE(d.Sorted());
    EXPECT_TRUE(d.Contains(-1000));
    EXPECT_TRUE(d.Contains(99));
}

TEST(SimpleDict, ClearKeepsTheSortedMarkAndEmptiesSlots) {
    SimpleDict<int> d;
    d.Add(2, 20);
    d.Add(1, 10);
    d.Sort();
    d.Clear();
    EXPECT_TRUE(d.Sorted());
    EXPECT_EQ(d.Count(), 0);
    EXPECT_FALSE(d.Contains(1));
    EXPECT_FALSE(d.Contains(0)) << "cleared slots hold key 0 but are not in use";
    EXPECT_EQ(d.Get(0), 0);
    d.Add(5, 50);
    EXPECT_TRUE(d.Contains(5));
}

TEST(SimpleDict, AddAtCapacityZeroGrows) {
    SimpleDict<int> d(0);
    EXPECT_EQ(d.Capticy(), 0);
    d.Add(1, 11);
    // Doubling a capacity of 0 would never make room, so growth from 0 has its own starting size.
    EXPECT_EQ(d.Capticy(), 4);
    EXPECT_EQ(d.Count(), 1);
    int v = 0;
    EXPECT_TRUE(d.TryGetValue(1, v));
    EXPECT_EQ(v, 11);
}

TEST(SimpleDict, NegativeCapacityIsLoggedAndGetOutsideThrows) {
    engine::LogCapture cap;
    SimpleDict<int> d(-2);
    EXPECT_EQ(cap.Errors().size(), 1u);
    EXPECT_EQ(d.Capticy(), 0);
    EXPECT_THROW(d.Get(0), std::out_of_range);
    EXPECT_THROW(d.Get(-1), std::out_of_range);
}
