/*
 * Checks the shared event manager, which sends argument records to handlers registered under event
 * ids. A small screen type registers its own methods and notes what it receives, so the tests can
 * compare what each screen saw. The manager is reached through Instance and lives on between
 * calls, so the fixture destroys it after each test to keep handlers from carrying over.
 */
#include "foundation/events/EventManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/events/EventConstants.h"
#include "foundation/events/GameEventArgs.h"
#include "platform/engine/Log.h"

using varnelo::EventManager;
using varnelo::Constants::EventConstants;

namespace {

struct Screen {
    std::vector<std::string> seen;
    void OnState(BX::EventArgs* e) {
        // The cast gives null both for null arguments and for a record of another type, so either
        // is noted as "state:null".
        auto* s = dynamic_cast<varnelo::Event::GameLoadStateArgs*>(e);
        seen.push_back(s ? "state:" + s->StateText : "state:null");
    }
    void OnHide(BX::EventArgs* e) { seen.push_back(e ? "hide:args" : "hide:null"); }
    void Add() {
        EventManager::Instance()->AddListener(EventConstants::SetUpGameStateChanged,
                                              EventManager::Handler::Bind<&Screen::OnState>(this));
    }
    // The handler is built again from the same object and method and equals the one Add
    // registered, so no handle has to be stored.
    void Remove() {
        EventManager::Instance()->RemoveListener(EventConstants::SetUpGameStateChanged,
                                                 EventManager::Handler::Bind<&Screen::OnState>(this));
    }
};

class EventManagerTest : public ::testing::Test {
protected:
    // Runs after the test body, when the local screens are already gone; dropping the manager
    // keeps the next test from sending to their old addresses.
    void TearDown() override { EventManager::DestroyInstance(); }
};

TEST_F(EventManagerTest, SendsToHandlersAddedAndRemovedByRebuiltHandlers) {
    Screen first, second;
    first.Add();
    second.Add();
    varnelo::Event::GameLoadStateArgs args;
    args.StateText = "Loading";
    EventManager::Instance()->SendEvent(EventConstants::SetUpGameStateChanged, &args);
    first.Remove();
    // The same record is changed and sent again. Each screen copied the text when it was called,
    // so the first one keeps "Loading".
    args.StateText = "Ready";
    EventManager::Instance()->SendEvent(EventConstants::SetUpGameStateChanged, &args);
    EXPECT_EQ(first.seen, std::vector<std::string>{"state:Loading"});
    EXPECT_EQ(second.seen, (std::vector<std::string>{"state:Loading", "state:Ready"}));
}

TEST_F(EventManagerTest, RepeatAddIsLoggedOnceAndLeavesOneEntry) {
    engine::LogCapture cap;
    Screen screen;
    screen.Add();
    screen.Add();
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{"[EventDispatcher] Repeat add listener:13"});
    // 13 is the id behind SetUpGameStateChanged, as the logged message shows.
    EXPECT_EQ(EventManager::Instance()->ListenerCount(13), 1u);
}

TEST_F(EventManagerTest, NullArgsReachEveryHandlerAndRemovalByIdAndClearDropAll) {
    Screen a, b;
    auto* bus = EventManager::Instance();
    bus->AddListener(EventConstants::SetUpGameCompleted, EventManager::Handler::Bind<&Screen::OnHide>(&a));
    bus->AddListener(EventConstants::SetUpGameCompleted, EventManager::Handler::Bind<&Screen::OnHide>(&b));
    // Null arguments are passed on as they are, so a handler has to allow for them.
    bus->SendEvent(EventConstants::SetUpGameCompleted, nullptr);
    EXPECT_EQ(a.seen, std::vector<std::string>{"hide:null"});
    EXPECT_EQ(b.seen, std::vector<std::string>{"hide:null"});

    bus->AddListener(EventConstants::SetUpGameProgressChanged, EventManager::Handler::Bind<&Screen::OnHide>(&a));
    bus->RemoveListener(EventConstants::SetUpGameProgressChanged);
    bus->SendEvent(EventConstants::SetUpGameProgressChanged, nullptr);
    // The one entry is from the first send; removal by id alone dropped the handler before this
    // event went out.
    EXPECT_EQ(a.seen.size(), 1u);

    a.Add();
    bus->Clear();
    // Before the clear, a was registered under both ids sent here and b under the first, so
    // unchanged counts show that no id was left over.
    bus->SendEvent(EventConstants::SetUpGameCompleted, nullptr);
    bus->SendEvent(EventConstants::SetUpGameStateChanged, nullptr);
    EXPECT_EQ(a.seen.size(), 1u);
    EXPECT_EQ(b.seen.size(), 1u);
}

TEST_F(EventManagerTest, AListenerRemovingItselfDuringTheSendIsSafe) {
    struct OneShot {
        int calls = 0;
        void On(BX::EventArgs*) {
            ++calls;
            // Removes the entry that is being called at this moment, using a handler rebuilt from
            // this. The send must still go on to the screen registered after it, and the second
            // send must skip this one.
            EventManager::Instance()->RemoveListener(EventConstants::FinishUpdateGame,
                                                     EventManager::Handler::Bind<&OneShot::On>(this));
        }
    } once;
    Screen after;
    auto* bus = EventManager::Instance();
    bus->AddListener(EventConstants::FinishUpdateGame, EventManager::Handler::Bind<&OneShot::On>(&once));
    bus->AddListener(EventConstants::FinishUpdateGame, EventManager::Handler::Bind<&Screen::OnHide>(&after));
    bus->SendEvent(EventConstants::FinishUpdateGame, nullptr);
    bus->SendEvent(EventConstants::FinishUpdateGame, nullptr);
    EXPECT_EQ(once.calls, 1);
    EXPECT_EQ(after.seen, (std::vector<std::string>{"hide:null", "hide:null"}));
}

TEST_F(EventManagerTest, DestroyInstanceForgetsEveryHandler) {
    Screen s;
    s.Add();
    EventManager::DestroyInstance();
    // Instance builds a new manager after the old one was destroyed, so the screen's handler is
    // unknown to it.
    EventManager::Instance()->SendEvent(13, nullptr);
    EXPECT_TRUE(s.seen.empty());
    EXPECT_EQ(EventManager::Instance()->ListenerCount(13), 0u);
}

}  // namespace
