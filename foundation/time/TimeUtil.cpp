#include "foundation/time/TimeUtil.h"

#include <chrono>

namespace BX::Util {
namespace {

class SystemUtcClock final : public UtcClock {
public:
    int64_t TicksSince1970() const override {
        // The system clock counts from 1970-01-01 UTC (without leap seconds).
        using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
        return std::chrono::floor<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
    }
};

const SystemUtcClock systemClock;
std::atomic<const UtcClock*> activeClock{&systemClock};

}  // namespace

uint32_t TimeUtil::MillisecondsFromTicks(int64_t ticks) {
    constexpr int64_t kPerMs = ManualUtcClock::kTicksPerMillisecond;
    int64_t ms = ticks / kPerMs;
    int64_t rest = ticks % kPerMs;
    if (rest < 0) {  // floor division, so the rest is in [0, kPerMs)
        rest += kPerMs;
        --ms;
    }
    if (rest > kPerMs / 2 || (rest == kPerMs / 2 && (ms & 1) != 0)) ++ms;
    // Low 32 bits, in unsigned arithmetic.
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

uint32_t TimeUtil::GetMilliseconds() {
    return MillisecondsFromTicks(activeClock.load(std::memory_order_acquire)->TicksSince1970());
}

void TimeUtil::SetClock(const UtcClock* clock) {
    activeClock.store(clock ? clock : &systemClock, std::memory_order_release);
}

}  // namespace BX::Util
