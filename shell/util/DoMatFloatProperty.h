#pragma once
// One running tween of a material's float property: from originValue at originTime
// (the engine's scaled time) to targetValue over duration seconds.
#include "platform/engine/Handle.h"
#include "platform/engine/Material.h"

namespace BX::Util {

struct DoMatFloatProperty {
    engine::Handle<engine::Material> mat;
    int propertyHashID = 0;
    float targetValue = 0;
    float duration = 0;
    float originValue = 0;
    float originTime = 0;

    bool IsValid(float currentTime) const { return currentTime <= originTime + duration; }
};

}  // namespace BX::Util
