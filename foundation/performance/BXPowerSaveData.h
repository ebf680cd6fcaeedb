#pragma once
// BX::Performance::BXPowerSaveData: the power-save settings record, shipped among the
// built-in resources as "BXPowerSaveData". A default-made record holds the defaults.
#include "platform/engine/Asset.h"

namespace BX::Performance {

class BXPowerSaveData final : public engine::Asset {
public:
    struct Fields {
        bool m_Enable = false;            // power saving switched on at start
        float m_TriggerTime = 120;        // seconds of real time without a touch before it begins
        float m_ScreenBrightness = 0.1f;  // system brightness while in force, 0 to 1
        int m_FrameRate = 10;             // target frame rate while in force
    };

    BXPowerSaveData();
    explicit BXPowerSaveData(Fields fields) : engine::Asset("BXPowerSaveData"), f_(fields) {}

    bool Enable() const { return f_.m_Enable; }
    float TriggerTime() const { return f_.m_TriggerTime; }
    float ScreenBrightness() const { return f_.m_ScreenBrightness; }
    int FrameRate() const { return f_.m_FrameRate; }

private:
    Fields f_;
};

// Out of the class: the defaults of Fields are usable only once the class is complete.
inline BXPowerSaveData::BXPowerSaveData() : BXPowerSaveData(Fields{}) {}

}  // namespace BX::Performance
