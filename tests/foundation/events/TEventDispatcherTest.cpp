/*
 * Checks a dispatcher that calls handler objects through an interface, in the order they were
 * added. Unlike a set, it keeps duplicates, and null entries are passed over. The recorder can run
 * a callback after logging, which lets a test empty the dispatcher from inside a running fire.
 */
#include "foundation/events/TEventDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Recorder : BX::IEventHandler<int> {
    std::string name;
    std::vector<std::string>* log;
    std::function<void()> onEvent;
    Recorder(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    void OnEvent(int id, void* sender, BX::EventArgs* e) override {
        // Appends ":s" and ":e" only for a sender and arguments that are not null, so the log
        // shows whether both were passed on.
        log->push_back(name + ":" + std::to_string(id) + (sender ? ":s" : "") + (e ? ":e" : ""));
        if (onEvent) onEvent();
    }
};

TEST(TEventDispatcherTest, FiresInOrderWithDuplicatesAndSkipsNull) {
    std::vector<std::string> log;
    Recorder a("a", &log), b("b", &log);
    BX::TEventDispatcher<int> d;
    d.AddListener(3, &a);
    d.AddListener(3, nullptr);
    d.AddListener(3, &b);
    d.AddListener(3, &a);
    int sender = 0;
    BX::EventArgs args;
    d.FireEvent(3, &sender, &args);
    EXPECT_EQ(log, (std::vector<std::string>{"a:3:s:e", "b:3:s:e", "a:3:s:e"}));
    d.RemoveListener(3, &a);  // the first equal entry only
    log.clear();
    d.FireEvent(3, nullptr, nullptr);
    // The list was a, b, a; taking out the first a leaves b in front of the second.
    EXPECT_EQ(log, (std::vector<std::string>{"b:3", "a:3"}));
}

TEST(TEventDispatcherTest, ClearKeepsIdsDisposeDropsThemAndBothAreSafeDuringAFire) {
    std::vector<std::string> log;
    Recorder a("a", &log), b("b", &log);
    BX::TEventDispatcher<int> d;
    d.PreCacheListener(9);
    EXPECT_TRUE(d.HasList(9));
    d.AddListener(1, &a);
    d.AddListener(1, &b);
    // Runs while a is being called, so b, which is next in the list, must not be called any more.
    a.onEvent = [&] { d.Dispose(); };
    d.FireEvent(1, nullptr, nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"a:1"});
    EXPECT_FALSE(d.HasList(1));
    EXPECT_FALSE(d.HasList(9));

    a.onEvent = [&] { d.Clear(); };
    d.AddListener(1, &a);
    d.AddListener(1, &b);
    log.clear();
    d.FireEvent(1, nullptr, nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"a:1"});
    EXPECT_TRUE(d.HasList(1));
    // The id keeps its list after Clear, but the list is empty, whereas Dispose above removed the
    // ids too.
    EXPECT_EQ(d.ListenerCount(1), 0u);
}

}  // namespace
