#pragma once
// A character's skeleton on the skeletal runtime: on Awake its object gets the game's
// default world skeleton through the skeleton service (so the scripts' entry for the
// object dresses the same component; an object that already has a skeleton component
// keeps it), and the character components reach it through their seam
// (CharacterSkeleton). Skins are set by name with the slots back to their setup
// attachments; the mirror sign is the skeleton's horizontal scale.
//
// Without the default skeleton files the runtime component has no skeleton: every call
// then does nothing (no skin, no animation state, scale 1), and the service has logged
// the missing file. Outside play mode (an authoring tool) it makes no skeleton at all.
// Main thread only.
#include <string>

#include "map/characters/CharacterSkeleton.h"
#include "platform/skeleton/SkeletonComponents.h"

namespace BX::Map {

class CharacterWorldSkeleton final : public engine::Component, public CharacterSkeleton {
public:
    // The skeleton renderer's sorting, set once the skeleton is made.
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    void Awake() override;

    // The runtime component; none before Awake or once it is gone.
    skeleton::SkeletonComponent* runtime() const { return component_.Get(); }

    SkeletonAnimationState* animationState() override;
    const std::string* skinName() const override;
    void SetSkin(std::string_view skinName) override;
    const std::string& initialSkinName() const override;
    float scaleX() const override;
    void SetScaleX(float scaleX) override;
    void SetColorAlpha(float alpha) override;

private:
    // The runtime's animation state seen through the seam.
    class State final : public SkeletonAnimationState {
    public:
        explicit State(const CharacterWorldSkeleton& owner) : owner_(owner) {}
        std::optional<SkeletonTrackEntry> GetCurrent(int track) const override;
        void SetAnimation(int track, std::string_view animationName, bool loop) override;
        void SetEmptyAnimation(int track, float mixDuration) override;

    private:
        skeleton::AnimationState* runtime() const;
        const CharacterWorldSkeleton& owner_;
    };

    skeleton::Skeleton* skeleton() const;

    engine::Handle<skeleton::SkeletonComponent> component_;
    State state_{*this};
};

}  // namespace BX::Map
