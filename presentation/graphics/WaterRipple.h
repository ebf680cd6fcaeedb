#pragma once
// WaterRipple: one pooled ripple of a water surface. Reset restarts it: opaque white,
// scale (0, 0, 1), then over one second its scale grows linearly to (1, 1, 0) while the
// image of its child "RippleImage" fades out during the second half; at the end the
// ripple goes back to its pool. A ripple reset while running starts over (the running
// sequence is dropped without completing). Without the image only the scale runs
// (logged once). Main thread only.
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/tween/Tween.h"
#include "shell/ui/BXImage.h"

namespace BX {

class WaterRipple final : public engine::Component {
public:
    static constexpr float kDuration = 1.0f;
    static constexpr float kFadeDelay = 0.5f;

    void Reset();
    void Awake() override;
    void OnDestroy() override { tween.Kill(); }

    engine::Handle<UI::BXImage> img;
    tween::Sequence tween;

private:
    bool warned_ = false;
};

}  // namespace BX
