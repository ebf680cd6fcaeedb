#pragma once
// The component through which scripts drive a character's skeleton: the face and back
// skin names, the mirror sign (the skeleton's horizontal scale, "faceID"), and one-shot,
// looping, empty and replayed animations on track 0. It keeps nothing but the two skin
// names: what plays, the skin and the mirror sign live in the skeleton, so scripts may
// mix these calls with direct use of the skeleton.
//
// Calls without a skeleton component (none set, or destroyed) do nothing; GetFaceID
// then gives 1. A skeleton that shows no skin yet takes the requested one (and starts
// the animation) in both the one-shot and the looping play.
#include <string>
#include <string_view>

#include "map/characters/CharacterSkeleton.h"

namespace BX::Map {

class CharacterSkeletonAnimationController : public engine::Component {
public:
    engine::Handle<engine::SceneObject> SkeletonGo;        // not read by native code
    engine::Handle<engine::Component> mSkeletonAnimation;  // a component that is a CharacterSkeleton
    std::string faceSkinName = "f";
    std::string backSkinName = "b";  // stored for the scripts

    // Shows the face skin when the component starts.
    void Start() override;

    SkeletonAnimationState* animationState() const;
    CharacterSkeleton* skeleton() const { return SkeletonOf(mSkeletonAnimation); }

    // Stores both names and shows the face skin.
    void InitSkin(std::string faceSkin, std::string backSkin);
    void SetSkin(std::string_view skinName);
    // One-shot on track 0: a new skin is set with the mirror sign and restarts the
    // animation; with the same skin the mirror applies at once and the animation starts
    // unless it already plays and has not completed.
    void PlayAnimation(std::string_view skinName, float faceID, std::string_view animationName);
    // Looping on track 0: as the one-shot, but a running animation of the name is left
    // alone only when it loops (a one-shot of the name is replaced by a looping start).
    void PlayLoopAnimation(std::string_view skinName, float faceID, std::string_view animationName);
    // The empty animation on track 0 with a mix duration of 0.
    void PlayEmptyAnimation();
    // Track 0's current animation again as a one-shot, with the skeleton's initial skin
    // name and the current mirror sign; nothing when track 0 plays nothing.
    void PlayLastAnimation();
    float GetFaceID() const;

private:
    void Play(std::string_view skinName, float faceID, std::string_view animationName, bool loop);
    std::string lastAnimation_;  // reused by PlayLastAnimation, which outlives the entry's name
};

}  // namespace BX::Map
