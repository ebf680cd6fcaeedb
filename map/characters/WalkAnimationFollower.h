#pragma once
// Shows a walker's steps on its character skeleton. Every frame it reads the state the
// walker's animator plays ("Run <dir>" while walking, "Static <dir>" standing: the
// PlayerController's states) and, when that changes, plays the skeleton's looping walk
// or idle animation of the direction through the character's animation controller: the
// face skin with "walk_f"/"idle_f" for the downward and left-hand directions, the back
// skin with "walk_b"/"idle_b" for the upward ones, the right-hand ones mirrored. A
// state of any other name leaves the skeleton as it is, so scripts may play their own
// animations between steps.
#include "map/characters/CharacterSkeletonAnimationController.h"
#include "platform/engine/Animator.h"

namespace BX::Map {

class WalkAnimationFollower : public engine::Component {
public:
    engine::Handle<engine::Animator> animator;
    engine::Handle<CharacterSkeletonAnimationController> controller;

    // Finds the animator on the object and the first animation controller on it or below.
    void Awake() override;
    void Update() override { Follow(); }

    // Plays the look of the animator's current state when it changed since the last call.
    void Follow();

private:
    int shown_ = 0;  // short name hash of the state last shown; 0: none yet
};

}  // namespace BX::Map
