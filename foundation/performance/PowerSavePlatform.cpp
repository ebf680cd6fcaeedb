#include "foundation/performance/PowerSavePlatform.h"

#include "foundation/platform/PlatformUtil.h"
#include "platform/engine/Input.h"

namespace BX::Performance {

namespace {

// The engine's primary pointer button (the first touch, on a touch screen) and the
// brightness through the Android platform calls.
class DevicePowerSavePlatform final : public IPowerSavePlatform {
public:
    bool IsPointerHeld() override { return engine::Input::GetMouseButton(0); }
    std::optional<float> GetSystemBrightness() override {
        return Util::Platform::PlatformUtil::TryGetSystemBrightness();
    }
    void SetScreenBrightness(float value) override { Util::Platform::PlatformUtil::SetScreenBrightness(value); }
};

}  // namespace

std::shared_ptr<IPowerSavePlatform> MakeDefaultPowerSavePlatform() { return std::make_shared<DevicePowerSavePlatform>(); }

}  // namespace BX::Performance
