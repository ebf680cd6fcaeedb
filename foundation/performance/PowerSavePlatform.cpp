#include "foundation/performance/PowerSavePlatform.h"

#include "foundation/platform/PlatformUtil.h"

namespace BX::Performance {

namespace {

// Brightness through the Android platform calls. The engine stand-in reports no pointer
// yet, so no touch is seen until it does.
class DevicePowerSavePlatform final : public IPowerSavePlatform {
public:
    bool IsPointerHeld() override { return false; }
    float GetSystemBrightness() override { return Util::Platform::PlatformUtil::GetSystemBrightness(); }
    void SetScreenBrightness(float value) override { Util::Platform::PlatformUtil::SetScreenBrightness(value); }
};

}  // namespace

std::shared_ptr<IPowerSavePlatform> MakeDefaultPowerSavePlatform() { return std::make_shared<DevicePowerSavePlatform>(); }

}  // namespace BX::Performance
