/*
 * Implements the look-ups over shared skeleton data and the sampling of timelines. A skin finds
 * attachments by slot index and name, Sample uses KeyAt and ValueCount to find and blend the keys
 * around a time, and the Find methods scan their lists in order, returning the first match, or -1
 * or null.
 */
#include "platform/skeleton/SkeletonData.h"

#include <algorithm>

namespace skeleton {

void Skin::SetAttachment(int slotIndex, std::string_view name, std::shared_ptr<Attachment> attachment) {
    // The search uses a view of the name; a string is built only when a new key is inserted. An
    // existing entry is replaced.
    auto it = attachments_.find(KeyLess::View{slotIndex, name});
    if (it != attachments_.end()) {
        it->second = std::move(attachment);
    } else {
        attachments_.emplace(Key{slotIndex, std::string(name)}, std::move(attachment));
    }
}

std::shared_ptr<Attachment> Skin::GetAttachment(int slotIndex, std::string_view name) const {
    auto it = attachments_.find(KeyLess::View{slotIndex, name});
    return it == attachments_.end() ? nullptr : it->second;
}

void Skin::RemoveAttachment(int slotIndex, std::string_view name) {
    if (auto it = attachments_.find(KeyLess::View{slotIndex, name}); it != attachments_.end()) attachments_.erase(it);
}

int Timeline::ValueCount(TimelineType type) {
    switch (type) {
        case TimelineType::Rotate:
            return 1;
        case TimelineType::Translate:
        case TimelineType::Scale:
            return 2;
        case TimelineType::Color:
            return 4;
        case TimelineType::Attachment:
            return 0;
    }
    return 0;
}

int Timeline::KeyAt(float time) const {
    // The last key whose time is not after `time`.
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return static_cast<int>(it - times.begin()) - 1;
}

bool Timeline::Sample(float time, float* out) const {
    const int n = ValueCount(type);
    const int key = KeyAt(time);
    if (key < 0 || n == 0) return false;
    const float* a = &values[size_t(key) * size_t(n)];
    const bool last = size_t(key) + 1 >= times.size();
    // The last key holds its value for all later times, and has no following key to blend with.
    if (last || (!stepped.empty() && stepped[size_t(key)])) {
        std::copy(a, a + n, out);
        return true;
    }
    const float* b = a + n;
    const float span = times[size_t(key) + 1] - times[size_t(key)];
    // With times 0 and 2, values 10 and 30 and a time of 0.5, f is 0.25 and the result 15. The
    // test on span avoids a division by zero.
    const float f = span > 0 ? (time - times[size_t(key)]) / span : 1.0f;
    for (int i = 0; i < n; ++i) out[i] = a[i] + (b[i] - a[i]) * f;
    return true;
}

int SkeletonData::FindBoneIndex(std::string_view name) const {
    for (const BoneData& b : bones)
        if (b.name == name) return b.index;
    return -1;
}

int SkeletonData::FindSlotIndex(std::string_view name) const {
    for (const SlotData& s : slots)
        if (s.name == name) return s.index;
    return -1;
}

std::shared_ptr<Skin> SkeletonData::FindSkin(std::string_view name) const {
    for (const auto& s : skins)
        if (s->name() == name) return s;
    return nullptr;
}

std::shared_ptr<Animation> SkeletonData::FindAnimation(std::string_view name) const {
    for (const auto& a : animations)
        if (a->name() == name) return a;
    return nullptr;
}

}  // namespace skeleton
