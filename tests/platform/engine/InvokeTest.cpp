/*
 * Schedules calls on a component and steps the engine to see when they run. Calls come due in
 * scaled time and run inside a frame, and they end by the id that scheduling returned or when the
 * object is deactivated. The steps of 0.25 and 0.5 are exact in binary, so times can be compared
 * for equality.
 */
#include "platform/engine/Invoke.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"

using namespace engine;

namespace {
struct Host : Component {};
}  // namespace

TEST(InvokeTest, RepeatsOnScaledTimeWithoutDrift) {
    Engine e;
    auto* host = SceneObject::Create("h")->AddComponent<Host>();
    std::vector<double> at;
    const RoutineId id = InvokeRepeating(*host, [&] { at.push_back(e.time().time); }, 0, 1.0f);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(at.empty()) << "never inside the scheduling call";
    for (int i = 0; i < 14; ++i) e.Step(0.25f);
    // Frames end at 0.25, 0.5, ...: calls at the first frame, then at 1.0, 2.0, 3.0.
    EXPECT_EQ(at, (std::vector<double>{0.25, 1.0, 2.0, 3.0}));
    CancelInvoke(*host, id);
    e.RunFrames(20, 0.25f);
    EXPECT_EQ(at.size(), 4u);
}

TEST(InvokeTest, FollowsTheTimeScaleAndStopsWithTheObject) {
    Engine e;
    auto* host = SceneObject::Create("h")->AddComponent<Host>();
    int calls = 0;
    Time::SetTimeScale(0.5f);
    InvokeRepeating(*host, [&] { ++calls; }, 2.0f, 2.0f);
    // At scale 0.5 each step of 0.5 adds 0.25.
    e.RunFrames(7, 0.5f);  // 1.75 s of scaled time
    EXPECT_EQ(calls, 0);
    e.RunFrames(1, 0.5f);  // 2.0
    EXPECT_EQ(calls, 1);
    host->sceneObject()->SetActive(false);
    host->sceneObject()->SetActive(true);
    // These frames add 5 s of scaled time, to 7.0, so a surviving repeat would have run at 4.0 and
    // 6.0.
    e.RunFrames(20, 0.5f);
    EXPECT_EQ(calls, 1) << "deactivation ends the timed calls";
}

TEST(InvokeTest, SingleCallAndBadArguments) {
    Engine e;
    auto* host = SceneObject::Create("h")->AddComponent<Host>();
    int calls = 0;
    Invoke(*host, [&] { ++calls; }, 0.5f);
    e.RunFrames(10, 0.25f);
    EXPECT_EQ(calls, 1);
    // An id of 0 means nothing was scheduled, and cancelling it is allowed.
    EXPECT_EQ(InvokeRepeating(*host, nullptr, 0, 1), 0u);
    CancelInvoke(*host, 0);
}
