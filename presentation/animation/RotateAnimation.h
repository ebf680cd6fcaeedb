#pragma once
// RotateAnimation: the spinner. Turns its object by `rotateSpeed` degrees per second
// about x, y and z (one Euler turn per frame, z then x then y), about its own axes when
// isLocal, else about the world axes; on unscaled time when ignoreTimeScale, so it also
// turns while the game is paused by a time scale of 0. Stepped by the frame driver while
// enabled. Main thread only.
#include "foundation/framedriver/BXFrameDriver.h"
#include "platform/engine/SceneObject.h"

namespace BX::Animation {

class RotateAnimation : public engine::Component, public FrameDriver::IBXUpdate {
public:
    engine::Vector3 rotateSpeed;
    engine::Handle<engine::Transform> trans;
    bool isLocal = true;
    bool ignoreTimeScale = false;

    void BXUpdate() override;

protected:
    void Awake() override { trans = &transform(); }
    void OnEnable() override { FrameDriver::RegisterWhileEnabled(this); }
    void OnDisable() override { FrameDriver::UnregisterOnDisable(this); }
};

}  // namespace BX::Animation
