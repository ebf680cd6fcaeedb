/*
 * Checks a millisecond clock that is cut to 32 bits and so starts again from 0 every 2^32 ms. Most
 * tests install a ManualUtcClock to place the time exactly around the wrap; one compares the
 * default clock with the system time. Times are compared through their wrapped difference, since a
 * later time can be the smaller number.
 */
#include "foundation/time/TimeUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using BX::Util::ManualUtcClock;
using BX::Util::TimeUtil;

namespace {
// Installs a clock for one scope and restores the default after it. Declare it after the clock it
// points to: it is then destroyed first, and TimeUtil never keeps a pointer to a dead clock.
struct ClockGuard {
    explicit ClockGuard(const BX::Util::UtcClock* c) { TimeUtil::SetClock(c); }
    ~ClockGuard() { TimeUtil::SetClock(nullptr); }
};
constexpr int64_t kTicks = ManualUtcClock::kTicksPerMillisecond;
constexpr int64_t k2Pow32 = int64_t{1} << 32;
}  // namespace

TEST(TimeUtil, WrapsAt2Pow32Milliseconds) {
    ManualUtcClock clock;
    ClockGuard guard(&clock);
    const struct {
        int64_t ms;
        uint32_t expected;
    } cases[] = {
        {0, 0u},
        {1, 1u},
        {k2Pow32 - 1, 0xFFFFFFFFu},
        {k2Pow32, 0u},
        {k2Pow32 + 5, 5u},
        {3 * k2Pow32 + 123456, 123456u},
        {1766741234567, static_cast<uint32_t>(1766741234567 % k2Pow32)},  // a date in 2025
    };
    for (const auto& c : cases) {
        clock.SetMilliseconds(c.ms);
        EXPECT_EQ(TimeUtil::GetMilliseconds(), c.expected) << c.ms;
    }
}

TEST(TimeUtil, RoundsToNearestWithHalvesToEven) {
    const struct {
        int64_t ticks;
        uint32_t expected;
    } cases[] = {
        {0, 0u},
        {4999, 0u},
        {5000, 0u},               // 0.5 -> 0
        {5001, 1u},
        {kTicks + 5000, 2u},      // 1.5 -> 2
        {2 * kTicks + 5000, 2u},  // 2.5 -> 2
        {3 * kTicks + 4999, 3u},
        {-5000, 0u},              // -0.5 -> 0
        {-kTicks - 5000, 0xFFFFFFFEu},  // -1.5 -> -2
        {-1, 0u},
        {-6000, 0xFFFFFFFFu},     // -0.6 -> -1
        {(k2Pow32 - 1) * kTicks + 5000, 0u},  // rounds up across the wrap
    };
    // Negative ticks round first and wrap afterwards: -1.5 ms becomes -2, which is 0xFFFFFFFE as
    // 32 bits.
    for (const auto& c : cases) EXPECT_EQ(TimeUtil::MillisecondsFromTicks(c.ticks), c.expected) << c.ticks;
}

TEST(TimeUtil, SystemClockIsNearTheSystemTime) {
    TimeUtil::SetClock(nullptr);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    const uint32_t expected = static_cast<uint32_t>(static_cast<uint64_t>(now));
    const uint32_t got = TimeUtil::GetMilliseconds();
    // The unsigned difference holds across the wrap: 5 - 0xFFFFFFFB gives 10.
    EXPECT_LT(static_cast<uint32_t>(got - expected), 60000u);  // wrap-safe distance
}

TEST(TimeUtilTsanTest, CallableFromManyThreadsWhileTheClockMoves) {
    ManualUtcClock clock;
    // The 2000 steps below begin 1000 ms before the wrap and so end at 1000 after it.
    clock.SetMilliseconds(k2Pow32 - 1000);
    ClockGuard guard(&clock);
    std::atomic<bool> stop{false};
    std::atomic<int> backwards{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            uint32_t last = TimeUtil::GetMilliseconds();
            while (!stop.load()) {
                const uint32_t now = TimeUtil::GetMilliseconds();
                // From 0xFFFFFFFF to 0 the signed difference is +1, a step forward, where a plain
                // comparison would report a step back.
                if (static_cast<int32_t>(now - last) < 0) backwards.fetch_add(1);  // wrap-aware order
                last = now;
            }
        });
    }
    for (int i = 0; i < 2000; ++i) clock.AdvanceMilliseconds(1);
    stop.store(true);
    // The readers must be joined before guard and clock go out of scope, since they use both.
    for (auto& r : readers) r.join();
    EXPECT_EQ(backwards.load(), 0);
    EXPECT_EQ(TimeUtil::GetMilliseconds(), 1000u);
}
