#pragma once
// BX::Skeleton::SkeletonEntry: what scripts do with one character's skeleton component:
// dress its slots with part images, play animations on tracks, attach other skeletons'
// bones, set the IK mix, colour slots, sort it and take a snapshot. Every operation does
// nothing (0, "" or none) once the component is gone or has no skeleton; the ones that
// need an animation state do nothing without one. Lists of slot names and the like are
// "|"-separated. Main thread only.
//
// Part images: the image of a slot is "SpineAssets/SkinPart/{0}.png" with {0} the
// caller's pattern in which {0} is the slot name (boy_{0} and hat:
// SpineAssets/SkinPart/boy_hat.png). Dressed attachments are made once per slot and
// image path and made again when the atlas page they showed has been released.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Material.h"
#include "platform/engine/Routine.h"
#include "platform/skeleton/SkeletonComponents.h"

namespace BX::Skeleton {

class SkeletonEntry {
public:
    using SnapshotAction = std::function<void(const std::string& base64Png)>;

    explicit SkeletonEntry(skeleton::SkeletonComponent* component);

    // The wrapped component; none once it is gone or dropped.
    skeleton::SkeletonComponent* component() const { return Entry.Get(); }

    // data
    // Wraps another component as construction does; the attachment cache stays.
    void SetNewData(skeleton::SkeletonComponent* component);
    // Clears every runtime atlas the component's data asset lists (other atlases stay)
    // and forgets cached attachments that showed released pages.
    void Clear();

    // skin
    void SetSkeletonSkin(std::string_view slots, std::string_view res, std::string_view spritePath,
                         std::string_view skinName);
    void AttachSkin(std::string_view slots, std::string_view config, std::string_view path, std::string_view skinName);
    void ClearAllSlot();
    void ClearSlot(std::string_view slots);
    void PerViewSkin();
    void SetEntrySkin(std::string_view name);
    std::string GetEntrySkinName() const;

    // animation
    float PlayAnimation(std::string_view name, bool loop, int scaleX, int scaleY);
    float PlayAnimationOnTrack(std::string_view name, bool loop, int track, int scaleX, int scaleY);
    float SetAnimationStart(std::string_view name, float start);
    float AtStartPlayAnimation(std::string_view name, int track);
    float PlayTrackAnimation(std::string_view name, bool loop, float totalTime, float duration, int track, float t);
    void SpineSpeed(float speed);
    std::string GetRandomAnimationName(std::string_view filter) const;

    // bones
    std::shared_ptr<skeleton::Bone> GetBone(std::string_view name) const;
    void AddToBone(skeleton::SkeletonComponent* other, std::string_view name);
    void RemoveFromBone(skeleton::SkeletonComponent* other, std::string_view name);
    float GetRotateMix() const;
    void SetBoneRotation(float mix);

    // look
    void SetSlotsColor(std::string_view slots, std::string_view color, std::string_view alpha);
    void SetRenderQueue(int order);
    void SetOrder(const std::string& layer, int order);
    float GetFaceID() const;

    // snapshot: the square of half size scale * 133 world units (narrower on screens
    // taller than 16:9) around center, as the camera shows it, at the end of the frame.
    void OnCutImage(engine::Camera* camera, float scale, engine::Vector3 center, SnapshotAction action);

    // Not for scripts.
    std::shared_ptr<skeleton::Attachment> MakeAttachment(const std::shared_ptr<skeleton::AtlasRegion>& region,
                                                         const std::shared_ptr<skeleton::Attachment>& base,
                                                         int slotIndex);
    // Moves the entry's animation start from `current` to `startTime` by `t` a frame.
    static engine::Routine LerpStart(std::weak_ptr<skeleton::TrackEntry> entry, float current, float startTime,
                                     float t);
    size_t cachedAttachmentCount() const { return _cachedAttachments.size(); }
    const std::shared_ptr<engine::Material>& material() const { return _material; }

    engine::Handle<skeleton::SkeletonComponent> Entry;
    int CharacterID = 0;

private:
    // An animation of the skeleton's data and the state to play it on; when either is
    // missing, `result` is what the operation gives (0 without the animation, else its
    // duration) and `state` is none.
    struct Playable {
        std::shared_ptr<skeleton::Animation> animation;
        skeleton::AnimationState* state = nullptr;
        float result = 0;
    };
    Playable Find(std::string_view name) const;
    // The world skeleton's sorting (with animatedOnly, only when it animates).
    void Sort(const std::string& layer, int order, bool animatedOnly);
    skeleton::Skeleton* skeleton() const;
    skeleton::AnimationState* state() const;
    void Wrap(skeleton::SkeletonComponent* component);

    std::shared_ptr<engine::Material> _material;
    // (slot index, image path) -> the attachment made for it.
    std::map<std::pair<int, std::string>, std::shared_ptr<skeleton::Attachment>, std::less<>> _cachedAttachments;
    // Bones AddToBone appended, by (other component, bone name), so RemoveFromBone takes
    // out only those.
    struct Added {
        engine::Handle<skeleton::SkeletonComponent> other;
        std::string bone;
        std::vector<std::weak_ptr<skeleton::Bone>> bones;
    };
    std::vector<Added> _addedBones;
};

}  // namespace BX::Skeleton
