/*
 * Drives a skeleton character from the input axes. InputMove first lets KeyboardWalk update
 * moveDirection and the body, then plays an animation for that same direction. Walking and
 * standing meet in PlayDirection, which turns the direction into a skin, a mirror sign and an
 * animation name.
 */
#include "map/characters/MapPlayerController.h"

#include "map/characters/DirectionLook.h"
#include "map/characters/KeyboardWalk.h"

namespace BX::Map {
namespace {

// The skins of the keyboard walk's character.
constexpr std::string_view kFrontSkin = "ALL/girl_f_body";
constexpr std::string_view kBackSkin = "ALL/girl_b_body";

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
    // Without a controller the body has still been moved by InputMove; only the animation is left
    // out.
    if (!controller) return;
    DirectionLook look;
    if (!LookOfDirection(moveDirection, look)) {
        controller->PlayLastAnimation();
        return;
    }
    // UpRight while walking, for example, gives the back skin, faceID -1 and "walk_b".
    controller->PlayAnimation(look.back ? kBackSkin : kFrontSkin, look.faceID, look.Animation(walking));
}

void MapPlayerController::PlayRunAnimation() { PlayDirection(true); }
void MapPlayerController::PlayStandAnimation() { PlayDirection(false); }

}  // namespace BX::Map
