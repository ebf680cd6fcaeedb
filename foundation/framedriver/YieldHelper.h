#pragma once
// Shared, cached wait objects for step routines.
#include <map>
#include <memory>

#include "platform/engine/Routine.h"

namespace BX::Yield {

// Waits while its countdown lasts: answers true to its first n queries, false after.
class WaitForFrames final : public engine::CustomYieldInstruction {
public:
    explicit WaitForFrames(int waitFrame) : waitFrame_(waitFrame) {}
    bool keepWaiting() override { return --waitFrame_ >= 0; }
    int waitFrame() const { return waitFrame_; }

private:
    int waitFrame_;
};

class YieldHelper {
public:
    static engine::WaitForEndOfFrame WaitForEndOfFrame() { return {}; }
    static engine::WaitForFixedUpdate WaitForFixedUpdate() { return {}; }
    // The one seconds-wait for the duration rounded down to hundredths (single precision).
    static std::shared_ptr<engine::WaitForSeconds> GetWaitForSeconds(float duration);
    // The one WaitForFrames for the count; its countdown is shared and never reset.
    static std::shared_ptr<WaitForFrames> GetWaitForFrames(int frame);
    static void Clear();
    // floor(duration * 100) / 100 in single precision; NaN keys as 0.
    static float SecondsKey(float duration);
};

}  // namespace BX::Yield
