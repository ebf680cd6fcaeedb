#pragma once
// Skeleton data: what a skeleton file describes and every skeleton made from it shares.
// Bones (a tree, parents listed before their children), slots (what is drawn, in draw
// order, each on a bone), IK constraints, skins (attachments by slot index and name) and
// animations (timelines over bones and slots, with a duration). Plain data; a loaded
// data set may be changed afterwards (the slots' setup attachment names, skins), which
// every skeleton made from it then sees.
//
// Names of attachments: an empty name is none.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/skeleton/Attachment.h"

namespace skeleton {

struct BoneData {
    int index = 0;
    std::string name;
    int parent = -1;  // index of the parent bone, always below this one's; -1 for the root
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SlotData {
    int index = 0;
    std::string name;
    int bone = 0;
    engine::Color color = engine::Color::white();
    // The attachment the slot shows in the setup pose (looked up in the skin, then the
    // default skin, under this name); empty for none.
    std::string attachmentName;
};

// Turns one bone, or a chain of two (parent, child), so the last one points at the
// target bone; `mix` 0..1 blends between the pose and the full turn.
struct IkConstraintData {
    std::string name;
    std::vector<int> bones;  // 1 or 2 bone indices
    int target = 0;
    float mix = 1;
    int bendDirection = 1;  // +1 or -1: which way a two-bone chain bends
};

// Attachments by (slot index, name).
class Skin {
public:
    explicit Skin(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    void SetAttachment(int slotIndex, std::string_view name, std::shared_ptr<Attachment> attachment);
    std::shared_ptr<Attachment> GetAttachment(int slotIndex, std::string_view name) const;
    void RemoveAttachment(int slotIndex, std::string_view name);

    using Key = std::pair<int, std::string>;
    struct KeyLess {
        using is_transparent = void;
        using View = std::pair<int, std::string_view>;
        static View Of(const Key& k) { return {k.first, k.second}; }
        static View Of(const View& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return Of(a) < Of(b);
        }
    };
    using Map = std::map<Key, std::shared_ptr<Attachment>, KeyLess>;
    const Map& attachments() const { return attachments_; }

private:
    std::string name_;
    Map attachments_;
};

// One keyed property over time. Keys are sorted by time; between two keys the value is
// interpolated linearly, or held when the earlier key is stepped.
//   Rotate    bone: degrees added to the setup rotation (1 value a key)
//   Translate bone: added to the setup position (2 values)
//   Scale     bone: multiplies the setup scale (2 values)
//   Color     slot: the slot's colour (4 values: r, g, b, a)
//   Attachment slot: the attachment name a key shows (names; empty: none)
enum class TimelineType : uint8_t { Rotate = 0, Translate = 1, Scale = 2, Color = 3, Attachment = 4 };

struct Timeline {
    TimelineType type = TimelineType::Rotate;
    int target = 0;  // bone or slot index
    std::vector<float> times;
    std::vector<float> values;       // times.size() * ValueCount(type)
    std::vector<uint8_t> stepped;    // per key; empty: none stepped
    std::vector<std::string> names;  // Attachment: per key

    static int ValueCount(TimelineType type);
    // The values at `time` (ValueCount of them) into out; false before the first key.
    bool Sample(float time, float* out) const;
    // The index of the last key at or before `time`; -1 before the first.
    int KeyAt(float time) const;
};

class Animation {
public:
    Animation(std::string name, float duration) : name_(std::move(name)), duration_(duration) {}
    const std::string& name() const { return name_; }
    // Seconds; the longest animation state entries play before looping or completing.
    float duration() const { return duration_; }
    std::vector<Timeline> timelines;

private:
    std::string name_;
    float duration_;
};

class SkeletonData {
public:
    std::string name;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<IkConstraintData> ikConstraints;
    std::vector<std::shared_ptr<Skin>> skins;
    // The skin named "default", when there is one: the fall-back of every look-up.
    std::shared_ptr<Skin> defaultSkin;
    std::vector<std::shared_ptr<Animation>> animations;

    int FindBoneIndex(std::string_view name) const;
    int FindSlotIndex(std::string_view name) const;
    std::shared_ptr<Skin> FindSkin(std::string_view name) const;
    std::shared_ptr<Animation> FindAnimation(std::string_view name) const;
};

}  // namespace skeleton
