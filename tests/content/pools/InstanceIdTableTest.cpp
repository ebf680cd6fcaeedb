/*
 * Checks two pool containers against simple models: the id table must agree with a std::set after
 * each random step, and the ring queue must give back a running count in order.
 */
#include "content/pools/detail/InstanceIdTable.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "content/pools/detail/RingQueue.h"

using BX::Pool::detail::InstanceIdTable;
using BX::Pool::detail::RingQueue;

// Random inserts and removals against std::set, including ids that collide in small tables.
TEST(InstanceIdTableTest, BehavesLikeASet) {
    InstanceIdTable table;
    std::set<int> model;
    // A fixed seed repeats the same sequence on every run.
    std::mt19937 rng(7);
    for (int step = 0; step < 20000; ++step) {
        // Ids run from -150 to 149, so negative ones and zero are covered, and repeated inserts
        // are common.
        const int id = static_cast<int>(rng() % 300) - 150;
        if (rng() % 3 == 0) {
            EXPECT_EQ(table.erase(id), model.erase(id) == 1);
        } else {
            table.insert(id, nullptr);
            model.insert(id);
        }
        ASSERT_EQ(table.size(), model.size());
        if (step % 97 == 0) {
            for (int probe = -150; probe < 150; ++probe) ASSERT_EQ(table.contains(probe), model.count(probe) == 1);
        }
    }
    size_t seen = 0;
    table.ForEach([&](int id, const auto&) {
        EXPECT_EQ(model.count(id), 1u);
        ++seen;
    });
    EXPECT_EQ(seen, model.size());
    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_FALSE(table.contains(3));
}

TEST(RingQueueTest, FirstInFirstOutAcrossGrowth) {
    RingQueue<int> q;
    int next = 0, expected = 0;
    for (int round = 0; round < 50; ++round) {
        // Rounds push more than they pop on average, so the queue grows while its front has
        // already moved.
        for (int i = 0; i < round % 13 + 1; ++i) q.push_back(next++);
        for (int i = 0; i < round % 7 && !q.empty(); ++i) {
            EXPECT_EQ(q.front(), expected++);
            q.pop_front();
        }
    }
    // Index 0 is the front, whatever was popped before.
    for (size_t i = 0; i < q.size(); ++i) EXPECT_EQ(q[i], expected + static_cast<int>(i));
    q.clear();
    EXPECT_TRUE(q.empty());
}
