#pragma once
// A skeleton: the posed instance of skeleton data. Bones carry a local pose (position,
// rotation, scale relative to the parent) and, after UpdateWorldTransform, their place in
// the skeleton's space (a 2x2 matrix and a position); slots carry a colour and the
// attachment they show; IK constraints turn bones toward their targets after the pose.
// The skeleton's own scale mirrors it (scaleX -1 flips it left to right) and its colour
// tints every slot.
//
// Bones are held by shared pointer and list their children, so code may keep a bone and
// may append bones of another skeleton to a bone's child list: a bone's world place
// always follows its own parent; child lists are what the skeleton reports, not how it
// is posed. Slots live as long as their skeleton. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/skeleton/SkeletonData.h"

namespace skeleton {

class Skeleton;

class Bone {
public:
    Bone(std::shared_ptr<const SkeletonData> data, int index) : data_(std::move(data)), index_(index) {}

    const BoneData& data() const { return data_->bones[size_t(index_)]; }
    const std::string& name() const { return data().name; }
    std::shared_ptr<Bone> parent() const { return parent_.lock(); }

    void SetToSetupPose();
    // The world matrix and position from the parent's (or the skeleton's, for the root).
    void UpdateWorldTransform(const Bone* parent, const Skeleton& skeleton);
    // A point of the bone's space in the skeleton's space, and the bone's rotation there.
    engine::Vector2 LocalToWorld(float localX, float localY) const {
        return {a * localX + b * localY + worldX, c * localX + d * localY + worldY};
    }
    float WorldRotationX() const;
    float WorldScaleX() const;

    // Local pose.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    // The rotation the world place is computed from: the pose's, turned by IK.
    float appliedRotation = 0;
    // World place (after UpdateWorldTransform).
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    std::vector<std::shared_ptr<Bone>> children;

private:
    friend class Skeleton;
    std::shared_ptr<const SkeletonData> data_;
    int index_;
    std::weak_ptr<Bone> parent_;
};

class Slot {
public:
    Slot(Skeleton& skeleton, SlotData& data, std::shared_ptr<Bone> bone)
        : skeleton_(skeleton), data_(data), bone_(std::move(bone)) {}

    // The slot's data, shared by every skeleton of the data set (its attachment name may
    // be changed).
    SlotData& data() const { return data_; }
    const std::string& name() const { return data_.name; }
    int index() const { return data_.index; }
    Bone& bone() const { return *bone_; }
    Skeleton& skeleton() const { return skeleton_; }

    const std::shared_ptr<Attachment>& attachment() const { return attachment_; }
    void SetAttachment(std::shared_ptr<Attachment> attachment) { attachment_ = std::move(attachment); }
    // Colour from the data and the setup attachment (by the data's attachment name).
    void SetToSetupPose();

    engine::Color color = engine::Color::white();

private:
    Skeleton& skeleton_;
    SlotData& data_;
    std::shared_ptr<Bone> bone_;
    std::shared_ptr<Attachment> attachment_;
};

struct IkConstraint {
    const IkConstraintData* data = nullptr;
    float mix = 1;
    int bendDirection = 1;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<SkeletonData> data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    SkeletonData& data() const { return *data_; }
    const std::shared_ptr<SkeletonData>& sharedData() const { return data_; }
    const std::vector<std::shared_ptr<Bone>>& bones() const { return bones_; }
    const std::vector<std::unique_ptr<Slot>>& slots() const { return slots_; }
    std::vector<IkConstraint>& ikConstraints() { return ik_; }
    const std::vector<IkConstraint>& ikConstraints() const { return ik_; }

    std::shared_ptr<Bone> FindBone(std::string_view name) const;
    Slot* FindSlot(std::string_view name) const;

    const std::shared_ptr<Skin>& skin() const { return skin_; }
    // Sets the skin by name; false (logged) when the data has no such skin. An empty name
    // sets no skin.
    bool SetSkin(std::string_view name);
    // Changes the skin: slots that showed an attachment of the old skin show the new
    // skin's attachment of the same name instead (when it has one); without an old skin
    // every slot whose setup attachment the new skin has shows it.
    void SetSkin(std::shared_ptr<Skin> skin);
    // The attachment of a slot under a name: from the skin, else from the default skin.
    std::shared_ptr<Attachment> GetAttachment(int slotIndex, std::string_view name) const;

    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    // Places every bone in the skeleton's space, then applies the IK constraints.
    void UpdateWorldTransform();

    float x = 0, y = 0, scaleX = 1, scaleY = 1;
    engine::Color color = engine::Color::white();

private:
    void ApplyIk(const IkConstraint& ik);
    void UpdateFrom(size_t firstBone);

    std::shared_ptr<SkeletonData> data_;
    std::vector<std::shared_ptr<Bone>> bones_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<IkConstraint> ik_;
    std::shared_ptr<Skin> skin_;
};

}  // namespace skeleton
