/*
 * Poses a skeleton built from shared data and picks the attachments its slots show. The
 * constructor links the bones, then the slots and IK constraints, and ends in a placed setup pose.
 * After a change to the local pose, UpdateWorldTransform must run before world places are read: it
 * places the bones in data order, then lets each active constraint turn appliedRotation and places
 * the later bones again. Attachment lookups try the current skin before the default one.
 */
#include "platform/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/skeleton/detail/Angles.h"

namespace skeleton {
using detail::kDegRad;
using detail::kRadDeg;

void Bone::SetToSetupPose() {
    const BoneData& bd = data();
    x = bd.x;
    y = bd.y;
    rotation = appliedRotation = bd.rotation;
    scaleX = bd.scaleX;
    scaleY = bd.scaleY;
}

// Uses appliedRotation rather than rotation, so IK turns show. A bone without a parent takes the
// skeleton's scale and position instead: with skeleton scaleX -1 and x 5, a bone at x 10 lands at
// worldX -10 + 5 = -5.
void Bone::UpdateWorldTransform(const Bone* parent, const Skeleton& skeleton) {
    const float rad = appliedRotation * kDegRad;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const float la = cs * scaleX, lb = -sn * scaleY, lc = sn * scaleX, ld = cs * scaleY;
    if (!parent) {
        const float sx = skeleton.scaleX, sy = skeleton.scaleY;
        a = la * sx;
        b = lb * sx;
        c = lc * sy;
        d = ld * sy;
        worldX = x * sx + skeleton.x;
        worldY = y * sy + skeleton.y;
        return;
    }
    const float pa = parent->a, pb = parent->b, pc = parent->c, pd = parent->d;
    worldX = pa * x + pb * y + parent->worldX;
    worldY = pc * x + pd * y + parent->worldY;
    a = pa * la + pb * lc;
    b = pa * lb + pb * ld;
    c = pc * la + pd * lc;
    d = pc * lb + pd * ld;
}

// The direction of the bone's x axis in degrees, from -180 to 180. A mirrored bone is included: a
// = -1, c = 0 gives 180.
float Bone::WorldRotationX() const { return std::atan2(c, a) * kRadDeg; }
float Bone::WorldScaleX() const { return std::sqrt(a * a + c * c); }

void Slot::SetToSetupPose() {
    color = data_.color;
    // Looking up through the skeleton lets the current skin decide what the name shows; an empty
    // name clears the slot.
    attachment_ = data_.attachmentName.empty() ? nullptr : skeleton_.GetAttachment(data_.index, data_.attachmentName);
}

Skeleton::Skeleton(std::shared_ptr<SkeletonData> data) : data_(std::move(data)) {
    bones_.reserve(data_->bones.size());
    for (const BoneData& bd : data_->bones) {
        auto bone = std::make_shared<Bone>(data_, bd.index);
        // A parent is linked when it has already been built, so the data must list parents before
        // their children.
        if (bd.parent >= 0 && size_t(bd.parent) < bones_.size()) {
            bone->parent_ = bones_[size_t(bd.parent)];
            bones_[size_t(bd.parent)]->children.push_back(bone);
        }
        bones_.push_back(std::move(bone));
    }
    slots_.reserve(data_->slots.size());
    for (SlotData& sd : data_->slots) slots_.push_back(std::make_unique<Slot>(*this, sd, bones_[size_t(sd.bone)]));
    // Each constraint keeps a pointer into the data's list, as slots keep references to their
    // data, so those lists must not be resized while a skeleton uses them.
    for (const IkConstraintData& d : data_->ikConstraints) ik_.push_back({&d, d.mix, d.bendDirection});
    SetToSetupPose();
    UpdateWorldTransform();
}

std::shared_ptr<Bone> Skeleton::FindBone(std::string_view name) const {
    const int i = data_->FindBoneIndex(name);
    return i < 0 ? nullptr : bones_[size_t(i)];
}

Slot* Skeleton::FindSlot(std::string_view name) const {
    const int i = data_->FindSlotIndex(name);
    return i < 0 ? nullptr : slots_[size_t(i)].get();
}

bool Skeleton::SetSkin(std::string_view name) {
    if (name.empty()) {
        // Removing the skin leaves the slots' attachments as they are, since the overload changes
        // slots just for a non-null skin.
        SetSkin(std::shared_ptr<Skin>());
        return true;
    }
    std::shared_ptr<Skin> skin = data_->FindSkin(name);
    if (!skin) {
        engine::Log::Error("[Skeleton] skin not found: " + std::string(name));
        return false;
    }
    SetSkin(std::move(skin));
    return true;
}

void Skeleton::SetSkin(std::shared_ptr<Skin> skin) {
    if (skin && skin_) {
        for (const auto& [key, attachment] : skin_->attachments()) {
            Slot& slot = *slots_[size_t(key.first)];
            // Compares the attachment object itself, so a slot that has since been given something
            // else keeps it. A slot also keeps its old attachment when the new skin has none under
            // that name.
            if (slot.attachment() != attachment) continue;
            if (auto replacement = skin->GetAttachment(key.first, key.second))
                slot.SetAttachment(std::move(replacement));
        }
    } else if (skin) {
        for (const auto& slot : slots_) {
            const std::string& name = slot->data().attachmentName;
            if (name.empty()) continue;
            if (auto attachment = skin->GetAttachment(slot->index(), name)) slot->SetAttachment(std::move(attachment));
        }
    }
    // Stored last, because the loop above still needs the old skin.
    skin_ = std::move(skin);
}

std::shared_ptr<Attachment> Skeleton::GetAttachment(int slotIndex, std::string_view name) const {
    if (name.empty()) return nullptr;
    if (skin_)
        if (auto a = skin_->GetAttachment(slotIndex, name)) return a;
    return data_->defaultSkin ? data_->defaultSkin->GetAttachment(slotIndex, name) : nullptr;
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (const auto& b : bones_) b->SetToSetupPose();
    // Mix and bend direction belong to the pose too, so changes to them are undone along with the
    // bones.
    for (IkConstraint& ik : ik_) {
        ik.mix = ik.data->mix;
        ik.bendDirection = ik.data->bendDirection;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    for (const auto& s : slots_) s->SetToSetupPose();
}

// Runs forward so that a parent with a lower index is placed before its children read its matrix.
// Bones before firstBone keep their current place.
void Skeleton::UpdateFrom(size_t firstBone) {
    for (size_t i = firstBone; i < bones_.size(); ++i) {
        Bone& bone = *bones_[i];
        const int parent = bone.data().parent;
        bone.UpdateWorldTransform(parent >= 0 ? bones_[size_t(parent)].get() : nullptr, *this);
    }
}

void Skeleton::UpdateWorldTransform() {
    // Starting again from the pose keeps IK turns from adding up over repeated calls, and leaves
    // rotation itself untouched.
    for (const auto& b : bones_) b->appliedRotation = b->rotation;
    UpdateFrom(0);
    for (const IkConstraint& ik : ik_) {
        if (ik.mix == 0 || ik.data->bones.empty()) continue;
        ApplyIk(ik);
        // Places the turned bones and their descendants again, so the next constraint starts from
        // this one's result. The first listed bone must therefore have the lowest index of those
        // turned.
        UpdateFrom(size_t(ik.data->bones.front()));
    }
}

void Skeleton::ApplyIk(const IkConstraint& ik) {
    const Bone& target = *bones_[size_t(ik.data->target)];
    // A turn in the skeleton's space is a turn the other way in a mirrored parent space.
    auto handedness = [this](const Bone& bone) {
        const int p = bone.data().parent;
        // A negative determinant means the parent's space is mirrored; without a parent the
        // skeleton's own scale decides, so scaleX -1 alone gives -1.
        const float det =
            p >= 0 ? bones_[size_t(p)]->a * bones_[size_t(p)]->d - bones_[size_t(p)]->b * bones_[size_t(p)]->c
                   : scaleX * scaleY;
        return det < 0 ? -1.0f : 1.0f;
    };
    auto turnToward = [&](Bone& bone, float wantWorld, float currentWorld) {
        // Mix scales the turn: a wrapped difference of 20 degrees at mix 0.5 adds 10 to
        // appliedRotation, or -10 in a mirrored parent space.
        bone.appliedRotation += detail::WrapDegrees(wantWorld - currentWorld) * ik.mix * handedness(bone);
    };
    if (ik.data->bones.size() == 1) {
        Bone& bone = *bones_[size_t(ik.data->bones[0])];
        const float want = std::atan2(target.worldY - bone.worldY, target.worldX - bone.worldX) * kRadDeg;
        turnToward(bone, want, bone.WorldRotationX());
        return;
    }
    Bone& parent = *bones_[size_t(ik.data->bones[0])];
    Bone& child = *bones_[size_t(ik.data->bones[1])];
    const float l1 = std::hypot(child.worldX - parent.worldX, child.worldY - parent.worldY);
    const float l2 = child.data().length * child.WorldScaleX();
    const float dx = target.worldX - parent.worldX, dy = target.worldY - parent.worldY;
    // With a zero length there is no triangle to solve, so just the child is turned toward the
    // target.
    if (l1 > 0 && l2 > 0) {
        // The triangle parent-child-target by the law of cosines, the reach clamped.
        const float dist = std::clamp(std::hypot(dx, dy), std::fabs(l1 - l2) + 1e-4f, l1 + l2);
        // The angle at the parent. Lengths 3 and 4 with the target 5 away give (9 + 25 - 16) / 30
        // = 0.6, about 53 degrees to the side bendDirection picks. A target beyond 7 is clamped to
        // 7, which gives 1 and a straight limb.
        const float cosA = std::clamp((l1 * l1 + dist * dist - l2 * l2) / (2 * l1 * dist), -1.0f, 1.0f);
        const float want = std::atan2(dy, dx) * kRadDeg + float(ik.bendDirection) * std::acos(cosA) * kRadDeg;
        // Measured to the child's origin, not along the parent's x axis, because the child may sit
        // off that axis.
        const float current = std::atan2(child.worldY - parent.worldY, child.worldX - parent.worldX) * kRadDeg;
        turnToward(parent, want, current);
        // Moves the child with its turned parent, so the aim below starts from its new place. The
        // child's own turn is placed by UpdateWorldTransform.
        UpdateFrom(size_t(ik.data->bones[0]));
    }
    const float want = std::atan2(target.worldY - child.worldY, target.worldX - child.worldX) * kRadDeg;
    turnToward(child, want, child.WorldRotationX());
}

}  // namespace skeleton
