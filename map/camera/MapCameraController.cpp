/*
 * Trails a followed transform from above and behind; AddFollow refuses a second target, so
 * switching needs StopFollow first.
 */
#include "map/camera/MapCameraController.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Orientation.h"

namespace BX::Map {

bool MapCameraController::AddFollow(engine::Transform* target, engine::Vector3 offset) {
    if (isFollow) return false;
    isFollow = true;
    _target = target;
    _offset = offset;
    return true;
}

void MapCameraController::StopFollow() {
    isFollow = false;
    _target = nullptr;
}

void MapCameraController::LateUpdate() {
    if (!isFollow) return;
    const engine::Transform* target = _target.Get();
    if (!target) {
        // Nothing left to aim at: the follow is over (rather than failing every frame).
        StopFollow();
        return;
    }
    // For a target at the origin facing +z, an offset of (0, 5, 10) aims at (0, 5, -10).
    _targetPosition =
        target->position() + engine::Vector3{0, 1, 0} * _offset.y - engine::Forward(*target) * _offset.z;
    engine::Transform& own = transform();
    // At smooth 2, a frame of 0.02 seconds covers 4% of the remaining gap.
    own.SetPosition(engine::Lerp(own.position(), _targetPosition, engine::Time::deltaTime() * smooth));
}

}  // namespace BX::Map
