/*
 * Covers plain singletons, component singletons that live on an engine object, and the debug
 * logger. A plain singleton is made on first use and again after DestroyInstance. Component
 * singletons share one host object and also depend on the engine's life, so each of their tests
 * creates an engine first. Logger tests read what a capture object collected, which for other
 * threads requires a flush on the main thread.
 */
#include <gtest/gtest.h>

#include <thread>

#include "foundation/debug/Debug.h"
#include "foundation/singleton/Singleton.h"
#include "foundation/singleton/SingletonManager.h"
#include "platform/engine/Log.h"

namespace BX::Testing {

// The counters are static so that they outlast the instances they count.
struct Plain : Singleton<Plain> {
    static inline int made = 0;
    static inline int uninits = 0;
    Plain* seenInInit = nullptr;
    Plain() { ++made; }
    // Instance is called while the object is still being set up; it must return this object and
    // not start making another.
    void Init() override { seenInInit = Instance(); }
    void UnInit() override { ++uninits; }
};

struct ManagerA : SingletonManager<ManagerA> {};
struct ManagerB : SingletonManager<ManagerB> {};

}  // namespace BX::Testing

using namespace BX::Testing;

TEST(Singleton, InitSeesTheObjectUnderConstructionAndDestroyGivesAFreshOne) {
    EXPECT_FALSE(Plain::HasInstance());
    Plain::DestroyInstance();  // never made: nothing happens
    EXPECT_EQ(Plain::made, 0);
    Plain* first = Plain::Instance();
    EXPECT_EQ(first->seenInInit, first);
    EXPECT_EQ(Plain::made, 1);
    EXPECT_EQ(Plain::Instance(), first);
    Plain::DestroyInstance();
    EXPECT_EQ(Plain::uninits, 1);
    Plain* second = Plain::Instance();
    // The count proves that a new object was made; comparing addresses would not, since memory can
    // be reused.
    EXPECT_EQ(Plain::made, 2);
    EXPECT_EQ(second->seenInInit, second);
}

TEST(SingletonManager, ComponentSingletonsShareOneSurvivingHostObject) {
    engine::Engine eng;
    ManagerA* a = ManagerA::Instance();
    ManagerB* b = ManagerB::Instance();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->sceneObject(), b->sceneObject());
    engine::SceneObject* host = a->sceneObject();
    EXPECT_EQ(host->name(), "SingletonManagers");
    EXPECT_EQ(host->transform().position(), (engine::Vector3{9999, 9999, 9999}));
    EXPECT_EQ(ManagerA::Instance(), a);
    eng.RegisterScene("Other", [](engine::Engine&) {});
    // The new scene is empty, so the host found afterwards can only be the one that survived the
    // change.
    eng.LoadScene("Other");
    EXPECT_EQ(ManagerA::Instance(), a);
    EXPECT_EQ(eng.Find("SingletonManagers"), host);
}

TEST(SingletonManager, DestructionOutsideQuitLogsTheFullTypeName) {
    engine::Engine eng;
    engine::LogCapture cap;
    ManagerA* a = ManagerA::Instance();
    ManagerA::DestroyInstance();
    // The type name is logged with dots in place of the C++ scope separators.
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{"BX.Testing.ManagerA is Destroyed"});
    ManagerA* again = ManagerA::Instance();
    EXPECT_NE(again, nullptr);
    (void)a;
    engine::DestroyImmediate(again);  // destroyed by the engine: absent, remade on use
    EXPECT_EQ(cap.Errors().size(), 2u);
    EXPECT_NE(ManagerA::Instance(), nullptr);
}

TEST(SingletonManager, AfterQuitInstanceIsNullAndNothingIsCreated) {
    engine::Engine eng;
    engine::LogCapture cap;
    ManagerA::Instance();
    eng.Quit();
    // An engine quit destroys the component without the error that DestroyInstance logs in normal
    // running.
    EXPECT_TRUE(cap.Errors().empty()) << "no destruction message during quit";
    EXPECT_EQ(ManagerA::Instance(), nullptr);
    EXPECT_TRUE(eng.RootObjects().empty());
    // A type whose component never existed still creates during quit.
    EXPECT_NE(ManagerB::Instance(), nullptr);
}

TEST(Debug, FormatWithTooFewArgumentsDoesNotThrow) {
    engine::LogCapture cap;
    EXPECT_NO_THROW(BX::Debug::LogErrorFormat("{0} and {1}", 7));
    // A placeholder without an argument is left in the text as written.
    EXPECT_EQ(cap.Errors(), std::vector<std::string>{"7 and {1}"});
    // {0,4} pads ab on the left to 4 characters, and doubled braces become single ones. 2.25 lies
    // exactly between 2.2 and 2.3, so it shows the rounding rule.
    BX::Debug::LogErrorFormat("{0,4}|{1:F1}|{{x}}", "ab", 2.25);
    EXPECT_EQ(cap.Errors()[1], "  ab|2.3|{x}");  // half away from zero, as the engine formats
}

TEST(Debug, LinesFromOtherThreadsAreWrittenByTheMainThread) {
    engine::LogCapture cap;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) BX::Debug::LogError("t" + std::to_string(t));
        });
    // All 4 * 50 = 200 lines are queued once the threads have ended, so the zero count is no
    // matter of timing.
    for (auto& t : threads) t.join();
    EXPECT_EQ(cap.Count(), 0u) << "queued, not yet written";
    BX::Debug::CheckThreadLog();
    EXPECT_EQ(cap.Errors().size(), 200u);
    // A line from the main thread needs no CheckThreadLog call.
    BX::Debug::LogError("main");
    EXPECT_EQ(cap.Errors().back(), "main");
}
