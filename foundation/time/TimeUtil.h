#pragma once
// BX::Util::TimeUtil: the wrapping millisecond clock of the game-server connection
// and the KCP engine. Callable from any thread.
#include <atomic>
#include <cstdint>

namespace BX::Util {

// A UTC clock: 100-nanosecond ticks since 1970-01-01 00:00:00 UTC. Implementations
// given to TimeUtil::SetClock are called from any thread.
class UtcClock {
public:
    virtual ~UtcClock() = default;
    virtual int64_t TicksSince1970() const = 0;
};

// A clock a test sets by hand; safe to read from any thread while it is set.
class ManualUtcClock final : public UtcClock {
public:
    static constexpr int64_t kTicksPerMillisecond = 10000;
    int64_t TicksSince1970() const override { return ticks_.load(std::memory_order_relaxed); }
    void SetTicks(int64_t ticks) { ticks_.store(ticks, std::memory_order_relaxed); }
    // Tick counts wrap at 64 bits instead of overflowing.
    void SetMilliseconds(int64_t ms) { SetTicks(ToTicks(ms)); }
    void AdvanceMilliseconds(int64_t ms) { ticks_.fetch_add(ToTicks(ms), std::memory_order_relaxed); }

private:
    static int64_t ToTicks(int64_t ms) {
        return static_cast<int64_t>(static_cast<uint64_t>(ms) * static_cast<uint64_t>(kTicksPerMillisecond));
    }
    std::atomic<int64_t> ticks_{0};
};

class TimeUtil {
public:
    // The milliseconds since 1970-01-01 UTC, rounded to the nearest whole number
    // (a half to the even neighbour), low 32 bits: wraps about every 49.7 days.
    static uint32_t GetMilliseconds();

    // The same rule applied to a tick count.
    static uint32_t MillisecondsFromTicks(int64_t ticksSince1970);

    // Replaces the clock behind GetMilliseconds; nullptr restores the system clock.
    // The caller keeps the clock alive until it is replaced.
    static void SetClock(const UtcClock* clock);
};

}  // namespace BX::Util
