/*
 * Turns script requests for a skin, mirror sign and animation into calls on the skeleton behind
 * mSkeletonAnimation. The one-shot, looping and replay calls all end in Play, which compares the
 * request with what the skeleton shows now and restarts the animation only where needed. The
 * skeleton is looked up through its handle on each call, so one that has been destroyed turns the
 * call into a no-op.
 */
#include "map/characters/CharacterSkeletonAnimationController.h"

namespace BX::Map {

void CharacterSkeletonAnimationController::Start() { SetSkin(faceSkinName); }

SkeletonAnimationState* CharacterSkeletonAnimationController::animationState() const {
    CharacterSkeleton* s = skeleton();
    return s ? s->animationState() : nullptr;
}

void CharacterSkeletonAnimationController::InitSkin(std::string faceSkin, std::string backSkin) {
    faceSkinName = std::move(faceSkin);
    backSkinName = std::move(backSkin);
    SetSkin(faceSkinName);
}

void CharacterSkeletonAnimationController::SetSkin(std::string_view skinName) {
    if (CharacterSkeleton* s = skeleton()) s->SetSkin(skinName);
}

void CharacterSkeletonAnimationController::Play(std::string_view skinName, float faceID,
                                                std::string_view animationName, bool loop) {
    CharacterSkeleton* s = skeleton();
    if (!s) return;
    // May be null for a skeleton without animation state; the skin and mirror sign are still
    // applied then.
    SkeletonAnimationState* state = s->animationState();
    const std::string* skin = s->skinName();
    if (!skin || *skin != skinName) {
        // A new skin always restarts the animation.
        s->SetSkin(skinName);
        s->SetScaleX(faceID);
        if (state) state->SetAnimation(0, animationName, loop);
        return;
    }
    s->SetScaleX(faceID);
    if (!state) return;
    const auto current = state->GetCurrent(0);
    if (current && current->animationName == animationName) {
        // A looping request leaves only a looping entry alone. A one-shot request leaves any entry
        // that has not completed, even a looping one in its first pass; after that pass the same
        // request restarts it as a one-shot.
        if (loop ? current->loop : !current->isComplete) return;
    }
    state->SetAnimation(0, animationName, loop);
}

void CharacterSkeletonAnimationController::PlayAnimation(std::string_view skinName, float faceID,
                                                         std::string_view animationName) {
    Play(skinName, faceID, animationName, false);
}

void CharacterSkeletonAnimationController::PlayLoopAnimation(std::string_view skinName, float faceID,
                                                             std::string_view animationName) {
    Play(skinName, faceID, animationName, true);
}

void CharacterSkeletonAnimationController::PlayEmptyAnimation() {
    if (SkeletonAnimationState* state = animationState()) state->SetEmptyAnimation(0, 0);
}

void CharacterSkeletonAnimationController::PlayLastAnimation() {
    CharacterSkeleton* s = skeleton();
    SkeletonAnimationState* state = s ? s->animationState() : nullptr;
    if (!state) return;
    const auto current = state->GetCurrent(0);
    if (!current) return;
    // The entry's name is only a view that ends when the track changes, and Play may change the
    // track, so the name is copied first.
    lastAnimation_.assign(current->animationName);
    PlayAnimation(s->initialSkinName(), s->scaleX(), lastAnimation_);
}

float CharacterSkeletonAnimationController::GetFaceID() const {
    const CharacterSkeleton* s = skeleton();
    return s ? s->scaleX() : 1.0f;
}

}  // namespace BX::Map
