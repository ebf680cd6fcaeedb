#include "map/characters/MapPlayerController.h"

#include "map/characters/KeyboardWalk.h"

namespace BX::Map {
namespace {

struct Look {
    std::string_view skin;
    std::string_view walk;
    std::string_view idle;
    float faceID;
};

// Facing the viewer for the downward and left-hand directions, the back for the upward
// ones; the right-hand ones are the left-hand drawing mirrored.
bool LookOf(MoveDirection d, Look& out) {
    constexpr Look front{"ALL/girl_f_body", "walk_f", "idle_f", 1};
    constexpr Look back{"ALL/girl_b_body", "walk_b", "idle_b", 1};
    switch (d) {
        case MoveDirection::Down:
        case MoveDirection::Left:
        case MoveDirection::DownLeft: out = front; return true;
        case MoveDirection::Right:
        case MoveDirection::DownRight: out = front; out.faceID = -1; return true;
        case MoveDirection::Up:
        case MoveDirection::UpLeft: out = back; return true;
        case MoveDirection::UpRight: out = back; out.faceID = -1; return true;
    }
    return false;
}

}  // namespace

void MapPlayerController::Awake() {
    rigBody = sceneObject()->GetComponent<engine::RigidBody2D>();
    mSkeletonAnimationController = sceneObject()->GetComponentInChildren<CharacterSkeletonAnimationController>();
}

void MapPlayerController::InputMove() {
    if (KeyboardWalk(axisReader, moveSpeed, transform(), rigBody.Get(), moveDirection))
        PlayRunAnimation();
    else
        PlayStandAnimation();
}

void MapPlayerController::PlayDirection(bool walking) {
    CharacterSkeletonAnimationController* controller = mSkeletonAnimationController.Get();
    if (!controller) return;
    Look look;
    if (!LookOf(moveDirection, look)) {
        controller->PlayLastAnimation();
        return;
    }
    controller->PlayAnimation(look.skin, look.faceID, walking ? look.walk : look.idle);
}

void MapPlayerController::PlayRunAnimation() { PlayDirection(true); }
void MapPlayerController::PlayStandAnimation() { PlayDirection(false); }

}  // namespace BX::Map
