#pragma once
// Steps the material-float tweens that scripts start through LuaUtil.DOMatFloat: a
// component singleton on the shared host object, called by the frame driver every frame
// while it is enabled. Main thread only.
#include <vector>

#include "foundation/framedriver/BXFrameDriver.h"
#include "foundation/singleton/SingletonManager.h"
#include "shell/util/DoMatFloatProperty.h"

namespace BX::Util {

class BXMatHelper final : public SingletonManager<BXMatHelper>, public FrameDriver::IBXUpdate {
public:
    // Adds a tween after the running ones; tweens of one property all write each frame,
    // in the order they were started, so the one started last wins.
    void PushMatDoFloat(const DoMatFloatProperty& tween) { doFloatProperties.push_back(tween); }

    // Reads the scaled time once and steps every tween: inside its duration it writes the
    // interpolated value; on the first frame past its end (at once for a duration of 0 or
    // less) it writes its target and is removed. A tween whose material is gone is dropped.
    void BXUpdate() override;

    const std::vector<DoMatFloatProperty>& tweens() const { return doFloatProperties; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<DoMatFloatProperty> doFloatProperties;
};

}  // namespace BX::Util
