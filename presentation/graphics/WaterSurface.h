#pragma once
// WaterSurface: a water image whose texture coordinates follow the map camera's view and
// that spawns pooled ripples ("GUITemplate/WaterRipple.template") at random places on it
// at random intervals: up to 15 s for 160,000 square units of water, shorter for more
// (an 800 x 400 surface: 0 to 7.5 s). Set up when created: the camera of
// "Cameras/MapCamera" and the size of the object's UI rectangle. Each LateUpdate sets the
// raw image's texture rectangle from the object's screen point, then counts down to the
// next ripple. Without the camera or the raw image the view is not followed (logged
// once); water of no area makes no ripples. Main thread only.
#include "platform/engine/Camera.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

namespace BX {

class WaterSurface final : public engine::Component {
public:
    static constexpr const char* kRippleTemplate = "GUITemplate/WaterRipple.template";

    engine::Handle<engine::Camera> mapCamera;
    float parentScaleX = 1.58f, parentScaleY = 1.58f;
    float width = 0, height = 0;
    float rippleInterval = 0;
    float rippleTime = 0;

    void Awake() override;
    void LateUpdate() override;

private:
    void FollowView();
    void SpawnRipple();
    bool warned_ = false;
};

}  // namespace BX
