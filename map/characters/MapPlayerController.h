#pragma once
// A development walker: every frame it reads the input axes, turns them into one of the
// eight directions, plays the skeleton's walk or idle animation of that direction and
// moves its 2-D rigid body by the direction's step (per frame, not scaled by time).
// Nothing in the runtime creates or calls it; a scene that holds it drives it.
#include "map/characters/AxisReader.h"
#include "map/characters/CharacterSkeletonAnimationController.h"
#include "map/characters/MoveDirection.h"
#include "platform/engine/RigidBody2D.h"

namespace BX::Map {

class MapPlayerController : public engine::Component {
public:
    float moveSpeed = 0.005f;  // world units per frame
    engine::Handle<engine::RigidBody2D> rigBody;
    MoveDirection moveDirection = MoveDirection::Down;
    engine::Handle<CharacterSkeletonAnimationController> mSkeletonAnimationController;
    AxisReader axisReader;

    // Finds the body on the object and the first animation controller on it or below.
    void Awake() override;
    void Start() override { moveDirection = MoveDirection::Down; }
    void Update() override { InputMove(); }

    void InputMove();
    // "walk_f"/"walk_b" and "idle_f"/"idle_b" with the skin and mirror of the direction;
    // a value outside the eight replays the last animation.
    void PlayRunAnimation();
    void PlayStandAnimation();
    engine::Vector2 GetMoveSpeed() const { return MoveStep(moveDirection, moveSpeed); }

private:
    void PlayDirection(bool walking);
};

}  // namespace BX::Map
