#pragma once
// A bone follower: each LateUpdate puts its object where a bone of a skeleton component
// is (and, with followBoneRotation, turns it as the bone is turned), so an object rides
// on a character's hand or head. The bone is found by name, again whenever the component
// builds a new skeleton. With followZPosition false the object keeps its own z. Without
// a live component, a skeleton or the bone it does nothing. Main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/skeleton/SkeletonComponents.h"

namespace skeleton {

class BoneFollower final : public engine::Component {
public:
    // Follows the bone of that name of the component; false (nothing changes) when the
    // component has no skeleton or no such bone.
    bool SetBone(SkeletonComponent* component, std::string_view boneName);
    // Stops following (the bone name is cleared).
    void Clear();

    SkeletonComponent* skeletonComponent() const { return component_.Get(); }
    const std::string& boneName() const { return boneName_; }

    bool followBoneRotation = true;
    bool followZPosition = true;

    void LateUpdate() override;

private:
    std::shared_ptr<Bone> Resolve();

    engine::Handle<SkeletonComponent> component_;
    std::string boneName_;
    const Skeleton* boneOf_ = nullptr;  // compared only, never followed
    std::weak_ptr<Bone> bone_;
};

}  // namespace skeleton
