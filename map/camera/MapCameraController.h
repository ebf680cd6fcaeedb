#pragma once
// Eases its own object after a followed transform: each frame, after all updates, it
// moves towards the target's position raised by offset.y and pulled back along the
// target's forward axis by offset.z (offset.x is not used), by frame time x smooth.
// A target destroyed while followed ends the follow. Main thread only.
#include "platform/engine/Handle.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"

namespace BX::Map {

class MapCameraController : public engine::Component {
public:
    bool isFollow = false;
    float smooth = 2;

    // False, changing nothing, while already following; otherwise starts following.
    bool AddFollow(engine::Transform* target, engine::Vector3 offset);
    void StopFollow();

    engine::Transform* target() const { return _target.Get(); }
    engine::Vector3 offset() const { return _offset; }
    // The position aimed at in the last follow step.
    engine::Vector3 targetPosition() const { return _targetPosition; }

    void LateUpdate() override;

private:
    engine::Handle<engine::Transform> _target;
    engine::Vector3 _offset;
    engine::Vector3 _targetPosition;
};

}  // namespace BX::Map
