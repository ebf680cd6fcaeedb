/*
 * Advances the running material tweens once per frame and removes the ended ones in the same pass.
 * It gets its frames from the frame driver, registered between OnEnable and OnDisable.
 */
#include "shell/util/BXMatHelper.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace BX::Util {

void BXMatHelper::OnEnable() {
    if (auto* driver = FrameDriver::BXFrameDriver::Instance()) driver->Register(this);
}

void BXMatHelper::OnDisable() {
    if (auto* driver = FrameDriver::BXFrameDriver::Existing()) driver->Unregister(this);
}

void BXMatHelper::BXUpdate() {
    const float t = engine::Time::time();
    // The next slot to fill: live tweens slide down over removed ones and keep their order. If the
    // second of three ends, the third moves to index 1 and the list shrinks to 2.
    size_t keep = 0;
    for (size_t i = 0; i < doFloatProperties.size(); ++i) {
        const DoMatFloatProperty& p = doFloatProperties[i];
        engine::Material* mat = p.mat.Get();
        if (!mat) continue;
        if (p.duration > 0 && p.IsValid(t)) {
            // From 2 to 10 over 4 seconds, one second in gives k = 0.25 and writes 4.
            float k = std::clamp((t - p.originTime) / p.duration, 0.0f, 1.0f);
            mat->SetFloat(p.propertyHashID, p.originValue + (p.targetValue - p.originValue) * k);
            if (keep != i) doFloatProperties[keep] = p;
            ++keep;
            continue;
        }
        // Past its end: the target once, then the tween is gone.
        mat->SetFloat(p.propertyHashID, p.targetValue);
    }
    doFloatProperties.resize(keep);
}

}  // namespace BX::Util
