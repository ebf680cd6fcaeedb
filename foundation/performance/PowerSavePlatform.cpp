#include "foundation/performance/PowerSavePlatform.h"

namespace BX::Performance {

namespace {

// Until the engine reports pointers and the Android brightness calls are wired in: no
// touch is ever seen and the brightness is remembered here.
class RecordedPowerSavePlatform final : public IPowerSavePlatform {
public:
    bool IsPointerHeld() override { return false; }
    float GetSystemBrightness() override { return brightness_; }
    void SetScreenBrightness(float value) override { brightness_ = value; }

private:
    float brightness_ = 1.0f;
};

}  // namespace

std::shared_ptr<IPowerSavePlatform> MakeDefaultPowerSavePlatform() { return std::make_shared<RecordedPowerSavePlatform>(); }

}  // namespace BX::Performance
