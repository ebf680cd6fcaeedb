/*
 * Checks handler equality and a dispatcher that keeps an ordered list of handlers for each key.
 * Handlers are small values compared by target and function, so one built anew can remove the one
 * registered earlier. Listeners write each call into a shared log, and the tests compare that log
 * with the expected order of calls. Much of the work is on handlers that add, remove, clear,
 * resend or throw while their own key is being dispatched, and a random run compares the
 * dispatcher with a plain list.
 */
#include "foundation/events/EventDispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/events/Action.h"
#include "platform/engine/Log.h"

using BX::Action;
using BX::EventDispatcher;

namespace {

// Writes its name and the value to a log it does not own; the log has to outlive every call.
struct Listener {
    std::string name;
    std::vector<std::string>* log;
    void OnEvent(int v) { log->push_back(name + ":" + std::to_string(v)); }
    void Other(int v) { log->push_back(name + "-other:" + std::to_string(v)); }
};

using Dispatcher = EventDispatcher<int, int>;
using Handler = Action<int>;

TEST(ActionTest, EqualityIsTargetPlusFunction) {
    std::vector<std::string> log;
    Listener a{"a", &log}, b{"b", &log};
    EXPECT_TRUE(Handler::Bind<&Listener::OnEvent>(&a) == Handler::Bind<&Listener::OnEvent>(&a));
    EXPECT_FALSE(Handler::Bind<&Listener::OnEvent>(&a) == Handler::Bind<&Listener::OnEvent>(&b));
    EXPECT_FALSE(Handler::Bind<&Listener::OnEvent>(&a) == Handler::Bind<&Listener::Other>(&a));

    // The target is passed beside the lambda because a captured pointer takes no part in the
    // comparison. The lambda is written once, so every handler made here has the same closure
    // type.
    auto make = [&](Listener* who) { return Handler(who, [who](int v) { who->OnEvent(v); }); };
    EXPECT_TRUE(make(&a) == make(&a));  // same lambda expression, same target
    EXPECT_FALSE(make(&a) == make(&b));

    Handler anon([&](int v) { a.OnEvent(v); });
    Handler copy = anon;
    EXPECT_TRUE(anon == copy);
    // Each lambda expression has its own type, so the same text written twice gives two different
    // handlers. Without a target, only a copy equals the original.
    EXPECT_FALSE(anon == Handler([&](int v) { a.OnEvent(v); }));

    // A lambda without captures converts to a plain function pointer, and handlers holding the
    // same pointer compare equal.
    void (*fn)(int) = [](int) {};
    EXPECT_TRUE(Handler(fn) == Handler(fn));
    EXPECT_TRUE(Handler() == nullptr);
    // Binding to a null object gives a null handler instead of one that would fail when called.
    EXPECT_TRUE(Handler::Bind<&Listener::OnEvent>(static_cast<Listener*>(nullptr)) == nullptr);
}

// A new fixture is built for each test, so the log and the dispatcher start empty. Handlers point
// at the listeners and these at the log; members are destroyed in reverse order, so the dispatcher
// goes first.
class EventDispatcherTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    Listener a{"a", &log}, b{"b", &log}, c{"c", &log};
    Dispatcher d;
    // Builds a new handler at each call, so the removals in these tests work by equality and not
    // by identity.
    static Handler H(Listener& l) { return Handler::Bind<&Listener::OnEvent>(&l); }
};

TEST_F(EventDispatcherTest, DispatchesInAddOrder) {
    d.AddListener(12, H(a));
    d.AddListener(12, H(b));
    d.AddListener(12, H(c));
    d.AddListener(13, H(a));
    d.Dispatch(12, 7);
    EXPECT_EQ(log, (std::vector<std::string>{"a:7", "b:7", "c:7"}));
    d.Dispatch(99, 1);  // no list: nothing
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(EventDispatcherTest, RepeatAddIsRefusedWithTheKeyInTheMessage) {
    engine::LogCapture cap;
    d.AddListener(13, H(a));
    d.AddListener(13, H(a));
    d.AddListener(13, H(b));  // same function, other object: another handler
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{"[EventDispatcher] Repeat add listener:13"});
    EXPECT_EQ(d.ListenerCount(13), 2u);

    EventDispatcher<std::string, int> named;
    named.AddListener("load", H(a));
    named.AddListener("load", H(a));
    EXPECT_TRUE(cap.Contains("[EventDispatcher] Repeat add listener:load"));
}

TEST_F(EventDispatcherTest, NullHandlerIsRefusedWithALog) {
    engine::LogCapture cap;
    d.AddListener(5, Handler());
    EXPECT_EQ(d.ListenerCount(5), 0u);
    EXPECT_EQ(cap.Errors().size(), 1u);
    d.Dispatch(5, 1);
}

TEST_F(EventDispatcherTest, RemovalByARebuiltHandlerAndWholeKeys) {
    d.AddListener(14, H(a));
    d.AddListener(14, H(b));
    d.RemoveListener(14, H(a));  // built anew, equal to the registered one
    d.RemoveListener(14, H(c));  // not registered: nothing
    d.Dispatch(14, 1);
    EXPECT_EQ(log, std::vector<std::string>{"b:1"});
    d.RemoveListener(14, H(b));
    // HasList tells whether the key has a list, not whether that list holds handlers; only
    // dropping the whole key or clearing removes it.
    EXPECT_TRUE(d.HasList(14));  // removed one by one: the empty list stays
    d.AddListener(15, H(a));
    d.RemoveListener(15);
    EXPECT_FALSE(d.HasList(15));
    d.AddListener(16, H(a));
    d.Clear();
    EXPECT_FALSE(d.HasList(14));
    EXPECT_FALSE(d.HasList(16));
    log.clear();
    d.Dispatch(16, 1);
    EXPECT_TRUE(log.empty());
}

// A handler that changes the dispatcher while the key is being dispatched.
struct Mutator {
    enum Kind { RemoveSelf, RemoveNext, RemovePrevious, AddNew, DropKey, ClearAll, Resend };
    Kind kind;
    Dispatcher* d;
    std::vector<std::string>* log;
    // The listener that is removed or added; the other kinds leave it alone.
    Listener* other = nullptr;
    // Lets only the first call send again; without it Resend would call itself without end.
    int depth = 0;
    void OnEvent(int v) {
        log->push_back("m:" + std::to_string(v));
        switch (kind) {
            case RemoveSelf: d->RemoveListener(1, Handler::Bind<&Mutator::OnEvent>(this)); break;
            // Both kinds do the same removal. Whether it hits the entry after or before this one
            // depends on the listener the test puts in other.
            case RemoveNext:
            case RemovePrevious: d->RemoveListener(1, Handler::Bind<&Listener::OnEvent>(other)); break;
            case AddNew: d->AddListener(1, Handler::Bind<&Listener::OnEvent>(other)); break;
            case DropKey: d->RemoveListener(1); break;
            case ClearAll: d->Clear(); break;
            case Resend:
                // The nested dispatch runs through all three handlers before the outer one goes
                // on, which gives a:1, m:1, a:101, m:101, b:101 and then b:1.
                if (depth++ == 0) d->Dispatch(1, v + 100);
                break;
        }
    }
};

TEST_F(EventDispatcherTest, ChangesDuringDispatchAreSafe) {
    struct Case {
        Mutator::Kind kind;
        std::vector<std::string> first;   // calls of the first dispatch
        std::vector<std::string> second;  // calls of the next dispatch
    };
    // A removal counts at once, even for a handler the running dispatch has not reached, so b is
    // missing after RemoveNext, DropKey and ClearAll. An added handler waits: c is first called by
    // the next dispatch.
    const Case cases[] = {
        {Mutator::RemoveSelf, {"a:1", "m:1", "b:1"}, {"a:2", "b:2"}},
        {Mutator::RemoveNext, {"a:1", "m:1"}, {"a:2", "m:2"}},
        {Mutator::RemovePrevious, {"a:1", "m:1", "b:1"}, {"m:2", "b:2"}},
        {Mutator::AddNew, {"a:1", "m:1", "b:1"}, {"a:2", "m:2", "b:2", "c:2"}},
        {Mutator::DropKey, {"a:1", "m:1"}, {}},
        {Mutator::ClearAll, {"a:1", "m:1"}, {}},
        {Mutator::Resend, {"a:1", "m:1", "a:101", "m:101", "b:101", "b:1"}, {"a:2", "m:2", "b:2"}},
    };
    for (const Case& cs : cases) {
        Dispatcher disp;
        log.clear();
        // The list is always a, m, b, so b is the next entry and a the previous one; c is not
        // registered yet and serves for AddNew.
        Listener* other = cs.kind == Mutator::RemoveNext ? &b : cs.kind == Mutator::AddNew ? &c : &a;
        Mutator m{cs.kind, &disp, &log, other};
        disp.AddListener(1, H(a));
        disp.AddListener(1, Handler::Bind<&Mutator::OnEvent>(&m));
        disp.AddListener(1, H(b));
        disp.Dispatch(1, 1);
        EXPECT_EQ(log, cs.first) << "case " << cs.kind;
        log.clear();
        // With depth already at 1, Resend does nothing but log, so the second dispatch shows c
        // without a repeated add.
        if (cs.kind == Mutator::AddNew) m.kind = Mutator::Resend, m.depth = 1;  // add only once
        disp.Dispatch(1, 2);
        EXPECT_EQ(log, cs.second) << "case " << cs.kind;
    }
}

TEST_F(EventDispatcherTest, AHandlerMayAddAHandlerToAnotherKeyDuringDispatch) {
    struct Adder {
        Dispatcher* d;
        Listener* l;
        void OnEvent(int) {
            // A hundred new keys are added while the list of key 1 is being walked. The walk must
            // still reach b, and the new keys must work afterwards.
            for (int k = 100; k < 200; ++k) d->AddListener(k, Handler::Bind<&Listener::OnEvent>(l));
        }
    } adder{&d, &a};
    d.AddListener(1, Handler::Bind<&Adder::OnEvent>(&adder));
    d.AddListener(1, H(b));
    d.Dispatch(1, 3);
    d.Dispatch(150, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"b:3", "a:4"}));
}

TEST_F(EventDispatcherTest, AThrowingHandlerEndsTheDispatchAndLeavesTheListUsable) {
    struct Thrower {
        void OnEvent(int) { throw std::runtime_error("boom"); }
    } thrower;
    d.AddListener(1, H(a));
    d.AddListener(1, Handler::Bind<&Thrower::OnEvent>(&thrower));
    d.AddListener(1, H(b));
    // The exception passes through Dispatch to the caller, so b is not reached in this round.
    EXPECT_THROW(d.Dispatch(1, 1), std::runtime_error);
    EXPECT_EQ(log, std::vector<std::string>{"a:1"});
    d.RemoveListener(1, Handler::Bind<&Thrower::OnEvent>(&thrower));
    log.clear();
    // After a dispatch cut short, removal and a new dispatch must work as usual, with the
    // remaining handlers in their old order.
    d.Dispatch(1, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:2", "b:2"}));
}

TEST_F(EventDispatcherTest, ManyAddsAndRemovesKeepTheOrderOfAPlainList) {
    // Random adds (repeats refused), removals and whole-key drops on one key, against
    // a plain list in add order; every dispatch must call the same handlers in order.
    std::vector<std::unique_ptr<Listener>> listeners;
    // Each listener has its own allocation, so the address by which handlers are compared stays
    // the same while the vector grows.
    for (int i = 0; i < 60; ++i) listeners.push_back(std::make_unique<Listener>(Listener{std::to_string(i), &log}));
    std::vector<Listener*> plain;
    // The fixed seed gives the same sequence in every run, so a failing step can be reached again.
    std::mt19937 rng(8);
    engine::LogCapture quiet;  // the refused repeats
    for (int step = 0; step < 5000; ++step) {
        // Out of 20 values, 10 add, 9 remove one handler and 1 drops the whole key, so the list
        // fills and thins out many times.
        const uint32_t op = rng() % 20;
        Listener* l = listeners[rng() % listeners.size()].get();
        if (op < 10) {
            d.AddListener(1, H(*l));
            // A repeat keeps its old place, as in the dispatcher; a listener that was removed and
            // added again goes to the end.
            if (std::find(plain.begin(), plain.end(), l) == plain.end()) plain.push_back(l);
        } else if (op < 19) {
            d.RemoveListener(1, H(*l));
            std::erase(plain, l);
        } else {
            d.RemoveListener(1);
            plain.clear();
        }
        // Checking only now and then lets changes pile up between dispatches. A dropped key is
        // checked at once and must call nobody.
        if (step % 40 == 0 || op == 19) {
            log.clear();
            d.Dispatch(1, 7);
            std::vector<std::string> expected;
            for (Listener* p : plain) expected.push_back(p->name + ":7");
            ASSERT_EQ(log, expected) << "step " << step;
            ASSERT_EQ(d.ListenerCount(1), plain.size());
        }
    }
}

TEST_F(EventDispatcherTest, ARemovedHandlerLetsGoOfWhatItHolds) {
    // The captured pointer differs between handlers but takes no part in equality, so one made
    // with a null pointer can remove one that holds an object.
    const auto make = [](Listener* who, std::shared_ptr<int> p) { return Handler(who, [p](int) {}); };
    auto held = std::make_shared<int>(1);
    d.AddListener(1, make(&a, held));
    d.AddListener(1, H(b));
    d.RemoveListener(1, make(&a, nullptr));
    EXPECT_EQ(d.ListenerCount(1), 1u);
    // The removed entry let go at once, although it may still stand, switched off.
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
