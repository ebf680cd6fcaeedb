#pragma once
// Sets a character's skeleton colour alpha when it starts (half see-through by default).
#include "map/characters/CharacterSkeleton.h"

namespace BX::Map {

class SkeletonAnimationAlphaController : public engine::Component {
public:
    float alpha = 0.5f;
    // The skeleton component on the same object, found when this component is created.
    engine::Handle<engine::Component> mSkeletonAnimation;

    void Awake() override { mSkeletonAnimation = FindSkeletonComponent(*sceneObject()); }
    void Start() override {
        if (CharacterSkeleton* s = SkeletonOf(mSkeletonAnimation)) s->SetColorAlpha(alpha);
    }
};

}  // namespace BX::Map
