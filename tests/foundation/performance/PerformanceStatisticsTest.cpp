// Frame statistics of the performance manager: rates, jank, sample pacing and the
// interval snapshot, on the engine's driven clock.
#include <gtest/gtest.h>

#include <optional>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/performance/MemoryReport.h"
#include "foundation/performance/PerformanceManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"

using BX::PerformanceManager;
using BX::StatisticResult;

namespace {

class NoTouch : public BX::Performance::IPowerSavePlatform {
public:
    bool IsPointerHeld() override { return false; }
    std::optional<float> GetSystemBrightness() override { return 1.0f; }
    void SetScreenBrightness(float) override {}
};

// Reserved memory from a list, one figure per sample (the last repeats).
class FixedMemory : public BX::Performance::IMemoryReport {
public:
    std::vector<int64_t> reserved{0};
    size_t next = 0;
    int64_t ReservedBytes() override {
        int64_t v = reserved[std::min(next, reserved.size() - 1)];
        ++next;
        return v;
    }
    int64_t AllocatedBytes() override { return 0; }
    int64_t ManagedHeapBytes() override { return 0; }
};

class PerformanceStatisticsTest : public ::testing::Test {
protected:
    engine::Engine eng;
    std::shared_ptr<FixedMemory> memory = std::make_shared<FixedMemory>();
    PerformanceManager* pm = nullptr;

    void SetUp() override {
        engine::Resources::Clear();
        BX::Performance::SetMemoryReport(memory);
        pm = PerformanceManager::Instance();
        pm->SetPlatform(std::make_shared<NoTouch>());
    }
    void TearDown() override {
        PerformanceManager::DestroyInstance();
        BX::Performance::SetMemoryReport(nullptr);
        engine::Resources::Clear();
    }
    // One frame of dt seconds of real time, then the manager's frame update.
    void Frame(float dt) {
        eng.Step(dt);
        pm->BXUpdate();
    }
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
};

}  // namespace

TEST_F(PerformanceStatisticsTest, TheJankTable) {
    struct Case {
        float steady, last;
        int64_t junk, bigJunk;
        float shutterTime;
    };
    const Case cases[] = {
        {0.033f, 0.2f, 1, 1, 0.2f},   // big jank
        {0.033f, 0.1f, 1, 0, 0.1f},   // jank only
        {0.05f, 0.09f, 0, 0, 0.0f},   // 0.09 is not above 2 x 0.05
        {0.01f, 0.08f, 0, 0, 0.0f},   // long enough relative, too short absolutely
        {0.1f, 0.19f, 0, 0, 0.0f},    // long absolutely, not relative to the mean
    };
    for (const Case& c : cases) {
        Frames(3, c.steady);       // the ring holds three steady frames
        pm->getStatisticResult();  // a new interval
        Frame(c.last);
        StatisticResult r = pm->getStatisticResult();
        EXPECT_EQ(r.junk, c.junk) << c.steady << " then " << c.last;
        EXPECT_EQ(r.bigJunk, c.bigJunk) << c.steady << " then " << c.last;
        EXPECT_NEAR(r.shutterTime, c.shutterTime, 1e-5) << c.steady << " then " << c.last;
    }
}

TEST_F(PerformanceStatisticsTest, TheFirstThreeFrameUpdatesNeverCountAJank) {
    Frame(0.001f);
    Frame(0.001f);
    Frame(0.5f);  // far above twice anything before, but the ring is not full
    StatisticResult r = pm->getStatisticResult();
    EXPECT_EQ(r.fpsSampleCount, 3);
    EXPECT_EQ(r.junk, 0);
    EXPECT_EQ(r.bigJunk, 0);
    Frame(2.0f);  // the fourth is tested
    r = pm->getStatisticResult();
    EXPECT_EQ(r.junk, 1);
    EXPECT_EQ(r.bigJunk, 1);
    EXPECT_NEAR(r.shutterTime, 2.0f, 1e-5);
}

TEST_F(PerformanceStatisticsTest, ExactlyEighteenAndTwentyFiveCount) {
    // The very first frame is measured from the start: its duration is the clock itself.
    const float d18 = 1.0f / 18.0f;
    ASSERT_EQ(1.0f / d18, 18.0f);
    eng.manualClock()->Set(d18);
    pm->BXUpdate();
    EXPECT_EQ(pm->Fps(), 18.0f);
    StatisticResult r = pm->getStatisticResult();
    EXPECT_EQ(r.fpsSampleCount, 1);
    EXPECT_EQ(r.fps18p, 1.0f);
    EXPECT_EQ(r.fps25p, 0.0f);
}

TEST_F(PerformanceStatisticsTest, ExactlyTwentyFiveCountsTowardBoth) {
    const float d25 = 1.0f / 25.0f;
    ASSERT_EQ(1.0f / d25, 25.0f);
    eng.manualClock()->Set(d25);
    pm->BXUpdate();
    EXPECT_EQ(pm->Fps(), 25.0f);
    StatisticResult r = pm->getStatisticResult();
    EXPECT_EQ(r.fps18p, 1.0f);
    EXPECT_EQ(r.fps25p, 1.0f);
}

TEST_F(PerformanceStatisticsTest, RateSharesOverMixedFrames) {
    Frame(0.5f);  // first update (2 fps)
    pm->getStatisticResult();
    Frames(2, 1.0f / 30.0f);  // 30 fps: both
    Frames(1, 1.0f / 20.0f);  // 20 fps: 18 only
    Frames(1, 0.1f);          // 10 fps: neither
    StatisticResult r = pm->getStatisticResult();
    EXPECT_EQ(r.fpsSampleCount, 4);
    EXPECT_FLOAT_EQ(r.fps18p, 0.75f);
    EXPECT_FLOAT_EQ(r.fps25p, 0.5f);
    const float t = 2.0f / 30.0f + 1.0f / 20.0f + 0.1f;
    EXPECT_NEAR(r.intervalTime, t, 1e-5);
    EXPECT_NEAR(r.avgFPS, 4.0f / t, 1e-3);
}

TEST_F(PerformanceStatisticsTest, NoSampleBeforeElevenFramesHoweverLong) {
    Frame(1.0f);  // the first update starts the pacing, takes no sample
    Frames(10, 1.0f);
    EXPECT_EQ(pm->getStatisticResult().slowSampleCount, 0);
    Frame(1.0f);  // the eleventh frame since
    EXPECT_EQ(pm->getStatisticResult().slowSampleCount, 1);
    Frames(10, 1.0f);
    EXPECT_EQ(pm->getStatisticResult().slowSampleCount, 0);
    Frame(1.0f);
    EXPECT_EQ(pm->getStatisticResult().slowSampleCount, 1);
}

TEST_F(PerformanceStatisticsTest, NoSampleBeforeMoreThanAQuarterSecondHoweverMany) {
    Frame(0.0625f);                // first update at 0.0625
    Frames(100, 0.001953125f);     // exact binary steps: 0.1953125 s in all
    EXPECT_EQ(pm->getStatisticResult().slowSampleCount, 0);
    Frames(28, 0.001953125f);      // 0.25 s exactly: not more
    EXPECT_EQ(pm->getStatisticResult().slowSampleCount, 0);
    Frame(0.001953125f);           // just past
    EXPECT_EQ(pm->getStatisticResult().slowSampleCount, 1);
}

TEST_F(PerformanceStatisticsTest, MemorySamplesInMebibytes) {
    memory->reserved = {3 << 20, 5 << 20, 1 << 20};
    Frame(0.1f);
    pm->getStatisticResult();
    Frames(3 * 11, 0.1f);  // three samples
    StatisticResult r = pm->getStatisticResult();
    EXPECT_EQ(r.slowSampleCount, 3);
    EXPECT_FLOAT_EQ(r.avgMem, 3.0f);
    EXPECT_FLOAT_EQ(r.peakMem, 5.0f);
}

TEST_F(PerformanceStatisticsTest, UnsetCpuUsageCountsTowardBothSharesAndAveragesZero) {
    Frame(0.1f);
    Frames(22, 0.1f);
    StatisticResult r = pm->getStatisticResult();
    EXPECT_EQ(r.slowSampleCount, 2);
    EXPECT_EQ(r.avgCPU, 0.0f);
    EXPECT_EQ(r.cpu60p, 1.0f);
    EXPECT_EQ(r.cpu80p, 1.0f);
}

TEST_F(PerformanceStatisticsTest, CpuUsageThresholdsAreInclusive) {
    Frame(0.1f);
    pm->getStatisticResult();
    const float loads[] = {60.0f, 70.0f, 80.0f, 90.0f};
    for (float load : loads) {
        pm->CpuUsage = load;
        Frames(11, 0.1f);
    }
    StatisticResult r = pm->getStatisticResult();
    EXPECT_EQ(r.slowSampleCount, 4);
    EXPECT_FLOAT_EQ(r.avgCPU, 75.0f);
    EXPECT_FLOAT_EQ(r.cpu60p, 0.25f);
    EXPECT_FLOAT_EQ(r.cpu80p, 0.75f);
}

TEST_F(PerformanceStatisticsTest, SameFrameSnapshotHasNaNSharesAndZeroRates) {
    memory->reserved = {7 << 20};
    Frame(0.1f);
    Frames(11, 0.1f);
    Frames(3, 0.033f);
    Frame(0.2f);  // a big jank in the first interval
    StatisticResult first = pm->getStatisticResult();
    EXPECT_EQ(first.slowSampleCount, 1);
    EXPECT_EQ(first.junk, 1);
    EXPECT_FLOAT_EQ(first.peakMem, 7.0f);

    eng.manualClock()->Advance(0.001);  // real time passes inside the frame
    StatisticResult r = pm->getStatisticResult();
    EXPECT_EQ(r.fpsSampleCount, 0);
    EXPECT_EQ(r.slowSampleCount, 0);
    EXPECT_TRUE(std::isnan(r.fps18p));
    EXPECT_TRUE(std::isnan(r.fps25p));
    EXPECT_TRUE(std::isnan(r.avgCPU));
    EXPECT_TRUE(std::isnan(r.cpu60p));
    EXPECT_TRUE(std::isnan(r.cpu80p));
    EXPECT_TRUE(std::isnan(r.avgMem));
    EXPECT_EQ(r.avgFPS, 0.0f);
    EXPECT_EQ(r.shutter, 0.0f);
    EXPECT_EQ(r.peakMem, 0.0f);
    EXPECT_EQ(r.junk, 0);
    EXPECT_EQ(r.shutterTime, 0.0f);
    EXPECT_NEAR(r.intervalTime, 0.001f, 1e-6);
}

TEST_F(PerformanceStatisticsTest, ShutterIsTheShareOfTheIntervalInJank) {
    Frame(0.05f);
    pm->getStatisticResult();
    Frames(3, 0.05f);
    Frame(0.25f);
    StatisticResult r = pm->getStatisticResult();
    EXPECT_EQ(r.bigJunk, 1);
    EXPECT_NEAR(r.shutter, 0.25f / 0.4f, 1e-5);
}

TEST(StatisticResult, ClearValueZeroesEveryField) {
    StatisticResult r;
    r.slowSampleCount = 3;
    r.avgFPS = 30;
    r.peakMem = 12;
    r.junk = 2;
    r.clearValue();
    EXPECT_EQ(r.slowSampleCount, 0);
    EXPECT_EQ(r.avgFPS, 0.0f);
    EXPECT_EQ(r.peakMem, 0.0f);
    EXPECT_EQ(r.junk, 0);
}
