#pragma once
// What characters ask of the skeletal-animation runtime: the skeleton animation
// component's skeleton (skin, horizontal scale, colour alpha, the skin it was set up
// with) and its animation state (tracks whose current entry plays one animation, set
// with or without looping, or the empty animation with a mix duration).
//
// The runtime's component offers these under its own names; a component that is both an
// engine::Component and a CharacterSkeleton (the runtime's own, or a thin adapter beside
// it) is what the character components hold by handle. Names are compared exactly; a
// name the skeleton data does not hold is the runtime's to report.
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/SceneObject.h"

namespace BX::Map {

// The current entry of one track.
struct SkeletonTrackEntry {
    std::string_view animationName;  // valid until the track changes
    bool loop = false;
    bool isComplete = false;  // has played through at least once
};

class SkeletonAnimationState {
public:
    virtual ~SkeletonAnimationState() = default;
    virtual std::optional<SkeletonTrackEntry> GetCurrent(int track) const = 0;
    // Starts the animation on the track at once, replacing what plays there.
    virtual void SetAnimation(int track, std::string_view animationName, bool loop) = 0;
    virtual void SetEmptyAnimation(int track, float mixDuration) = 0;
};

class CharacterSkeleton {
public:
    virtual ~CharacterSkeleton() = default;
    // The component's animation state; none for a skeleton placed without one.
    virtual SkeletonAnimationState* animationState() = 0;
    // The skeleton's current skin name; none while it shows no skin.
    virtual const std::string* skinName() const = 0;
    virtual void SetSkin(std::string_view skinName) = 0;
    // The skin name the component was set up with.
    virtual const std::string& initialSkinName() const = 0;
    // The horizontal scale: 1 as drawn, -1 mirrored left to right.
    virtual float scaleX() const = 0;
    virtual void SetScaleX(float scaleX) = 0;
    virtual void SetColorAlpha(float alpha) = 0;
};

// The skeleton behind a component handle: none when the component is gone or is not one.
inline CharacterSkeleton* SkeletonOf(const engine::Handle<engine::Component>& component) {
    return dynamic_cast<CharacterSkeleton*>(component.Get());
}

// The first component of the object that is a skeleton.
inline engine::Component* FindSkeletonComponent(const engine::SceneObject& object) {
    for (const auto& c : object.components())
        if (dynamic_cast<CharacterSkeleton*>(c.get()) && !c->destroying()) return c.get();
    return nullptr;
}

}  // namespace BX::Map
