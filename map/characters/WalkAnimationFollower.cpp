/*
 * Translates the animator's current state into a skeleton look by comparing name hashes. Follow
 * reads layer 0, returns early while the hash equals shown_, and otherwise searches the table of
 * walker states for the direction and gait to play.
 */
#include "map/characters/WalkAnimationFollower.h"

#include <array>

#include "map/characters/DirectionLook.h"

namespace BX::Map {
namespace {

struct StateLook {
    int hash;
    MoveDirection direction;
    bool walking;
};

// The walker's sixteen states by their short name hash, made once.
const std::array<StateLook, 16>& WalkerStates() {
    static const std::array<StateLook, 16> states = [] {
        std::array<StateLook, 16> s{};
        for (int d = 0; d < 8; ++d) {
            const auto direction = static_cast<MoveDirection>(d);
            // Each direction fills two neighbouring slots, running then standing: UpRight, number
            // 7, takes 14 and 15, the last two.
            s[size_t(2 * d)] = {engine::Animator::StringToHash(RunStateName(direction)), direction, true};
            s[size_t(2 * d + 1)] = {engine::Animator::StringToHash(StaticStateName(direction)), direction, false};
        }
        return s;
    }();
    return states;
}

}  // namespace

void WalkAnimationFollower::Awake() {
    animator = sceneObject()->GetComponent<engine::Animator>();
    controller = sceneObject()->GetComponentInChildren<CharacterSkeletonAnimationController>();
}

void WalkAnimationFollower::Follow() {
    engine::Animator* a = animator.Get();
    CharacterSkeletonAnimationController* c = controller.Get();
    // Returning before shown_ changes means the state still counts as new once everything is
    // there.
    if (!a || !c || a->layerCount() == 0) return;
    const int state = a->GetCurrentAnimatorStateInfo(0).shortNameHash;
    if (state == shown_) return;
    // Noted even when the table has no such state, so after a script's own animation state the
    // same walker state counts as a change and is played again.
    shown_ = state;
    for (const StateLook& s : WalkerStates()) {
        DirectionLook look;
        if (s.hash != state || !LookOfDirection(s.direction, look)) continue;
        c->PlayLoopAnimation(look.back ? c->backSkinName : c->faceSkinName, look.faceID, look.Animation(s.walking));
        return;
    }
}

}  // namespace BX::Map
