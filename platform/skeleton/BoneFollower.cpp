/*
 * Makes an object ride on a named bone. SetBone stores the component and the name, Resolve turns
 * them into a live bone and caches it, and LateUpdate copies that bone's place to the object's
 * transform.
 */
#include "platform/skeleton/BoneFollower.h"

namespace skeleton {

bool BoneFollower::SetBone(SkeletonComponent* component, std::string_view boneName) {
    if (!component || !component->skeleton() || !component->skeleton()->FindBone(boneName)) return false;
    component_ = component;
    boneName_ = std::string(boneName);
    boneOf_ = nullptr;
    bone_.reset();
    return true;
}

void BoneFollower::Clear() {
    component_ = nullptr;
    boneName_.clear();
    boneOf_ = nullptr;
    bone_.reset();
}

std::shared_ptr<Bone> BoneFollower::Resolve() {
    SkeletonComponent* c = component_.Get();
    const Skeleton* s = c ? c->skeleton() : nullptr;
    if (!s || boneName_.empty()) return nullptr;
    // The expiry test also forces a new lookup when a new skeleton sits at the old one's address
    // and the old bone is gone.
    if (s != boneOf_ || bone_.expired()) {
        bone_ = s->FindBone(boneName_);
        boneOf_ = s;
    }
    return bone_.lock();
}

void BoneFollower::LateUpdate() {
    std::shared_ptr<Bone> bone = Resolve();
    if (!bone) return;
    // A resolved bone implies a live component, so component_ can be followed here without another
    // check.
    engine::Transform& from = component_->transform();
    const float scale = component_->meshScale();
    engine::Vector3 p = from.TransformPoint({bone->worldX * scale, bone->worldY * scale, 0});
    engine::Transform& self = transform();
    if (!followZPosition) p.z = self.position().z;
    self.SetPosition(p);
    if (followBoneRotation) self.SetRotation(from.rotation() * engine::Quaternion::Euler(0, 0, bone->WorldRotationX()));
}

}  // namespace skeleton
