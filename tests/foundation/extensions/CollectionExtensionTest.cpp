/*
 * Covers the helpers for numbers, lists, dictionaries and sorted queries, each in a test of its
 * own with plain standard containers. Most checks concern the edges: values that are not finite,
 * an empty list, a repeated or missing key, and elements that compare equal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/extensions/BXDictionaryExtension.h"
#include "foundation/extensions/BXListExtension.h"
#include "foundation/extensions/BXNumberExtension.h"
#include "foundation/extensions/BXQueryExtension.h"
#include "platform/engine/Random.h"

TEST(BXNumberExtension, HasValue) {
    EXPECT_TRUE(BXNumberExtension::HasValue(0.0));
    // Finite as a double but far beyond the range of float, so narrowing the value before the
    // check would turn it into an infinity.
    EXPECT_TRUE(BXNumberExtension::HasValue(-1e300));
    EXPECT_TRUE(BXNumberExtension::HasValue(std::numeric_limits<float>::max()));
    EXPECT_FALSE(BXNumberExtension::HasValue(std::nan("")));
    EXPECT_FALSE(BXNumberExtension::HasValue(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(BXNumberExtension::HasValue(-std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(BXNumberExtension::HasValue(std::numeric_limits<float>::quiet_NaN()));
}

TEST(BXListExtension, AddUniquePopAndRandom) {
    std::vector<int> list{1, 2};
    BXListExtension::AddUnique(list, 2);
    BXListExtension::AddUnique(list, 3);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(BXListExtension::Pop(list), 3);
    EXPECT_EQ(list, (std::vector<int>{1, 2}));

    std::vector<int> empty;
    EXPECT_THROW(BXListExtension::Pop(empty), std::out_of_range);
    // An empty list does not throw here, unlike Pop; the result is 0 and not the 5 passed in.
    EXPECT_EQ(BXListExtension::GetRandom(empty, 5), 0);

    // The fixed seed makes the run repeatable, and with 200 draws from three values a missing one
    // points to a range error and not to bad luck.
    engine::Random::InitState(42);
    std::set<int> seen;
    const std::vector<int> pool{10, 20, 30};
    for (int i = 0; i < 200; ++i) seen.insert(BXListExtension::GetRandom(pool));
    EXPECT_EQ(seen, (std::set<int>{10, 20, 30}));
}

TEST(BXDictionaryExtension, AddOrUpdateAndSafeGetValue) {
    std::map<std::string, int> dict;
    BXDictionaryExtension::AddOrUpdate(dict, "a", 1);
    BXDictionaryExtension::AddOrUpdate(dict, "a", 2);
    EXPECT_EQ(dict.at("a"), 2);

    std::unordered_map<int, std::vector<int>> lists;
    // A missing key is inserted with an empty vector and returned by reference, so both pushes
    // land in the same stored element.
    BXDictionaryExtension::SafeGetValue(lists, 7).push_back(1);
    BXDictionaryExtension::SafeGetValue(lists, 7).push_back(2);
    EXPECT_EQ(lists.at(7), (std::vector<int>{1, 2}));
    EXPECT_EQ(lists.size(), 1u);
}

TEST(BXQueryExtension, OrderIsStableBothWays) {
    const std::vector<std::pair<int, char>> source{{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {3, 'e'}};
    auto key = [](const std::pair<int, char>& p) { return p.first; };
    std::string up, down;
    for (const auto& p : BXQueryExtension::Order(source, key, true)) up.push_back(p.second);
    for (const auto& p : BXQueryExtension::Order(source, key, false)) down.push_back(p.second);
    EXPECT_EQ(up, "bdace");
    // Equal keys keep their source order in both directions: a before c, b before d. Simply
    // reversing the ascending result would give "ecadb".
    EXPECT_EQ(down, "eacbd");
}
