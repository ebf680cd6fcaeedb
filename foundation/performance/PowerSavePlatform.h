#pragma once
// What power saving needs of the platform: whether the primary pointer is held down this
// frame, and the system screen brightness (0 to 1). The performance manager reaches them
// only through this interface, so a test can swap them.
#include <memory>
#include <optional>

namespace BX::Performance {

class IPowerSavePlatform {
public:
    virtual ~IPowerSavePlatform() = default;
    // True when the primary pointer button is held down (on a touch screen: the first
    // touch is on the screen) in this frame.
    virtual bool IsPointerHeld() = 0;
    // The system brightness, 0 to 1; nothing when it cannot be read.
    virtual std::optional<float> GetSystemBrightness() = 0;
    // Sets the system brightness (0 to 1) where the application may write system settings.
    virtual void SetScreenBrightness(float value) = 0;
};

// The platform the manager starts with.
std::shared_ptr<IPowerSavePlatform> MakeDefaultPowerSavePlatform();

}  // namespace BX::Performance
