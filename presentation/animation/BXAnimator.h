#pragma once
// BXAnimator: plays a curve animator data asset on its object. Each frame, while the
// component is enabled (driven by the frame driver), it evaluates every slot's curve at
// the animation time and hands the values to the slots' processors, then advances the
// time by the scaled frame time. Each enable restarts the time at 0, or at a uniformly
// random point up to `randomOffset` seconds so that many copies do not move in step.
// A repeating animation's time is kept within one pass, so it keeps moving however long
// it runs. The processors are built when the component is created and by
// ApplyNewAnimatorData, never on enable. Main thread only.
#include <memory>

#include "foundation/framedriver/BXFrameDriver.h"
#include "platform/engine/SceneObject.h"
#include "presentation/animation/BXAnimatorData.h"

namespace BX::Animation {

class BXAnimator : public engine::Component, public FrameDriver::IBXUpdate {
public:
    std::shared_ptr<BXAnimatorData> animatorData;
    float randomOffset = 0;
    ProcessorList processors;
    float time = 0;  // the animation time of the next frame

    void ApplyNewAnimatorData(std::shared_ptr<BXAnimatorData> data);
    void BXUpdate() override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace BX::Animation
