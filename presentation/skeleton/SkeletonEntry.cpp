/*
 * Turns slot lists, animation names and colour strings into changes on one live skeleton, which is
 * asked of the handle again at each call. Dressing runs through DressSlots, which either passes a
 * slot to a callback that copies a base attachment onto a new region, or empties it.
 * SetSkeletonSkin takes its regions from the runtime atlases of SkeletonWrap and writes the copies
 * into the default skin; AttachSkin draws each part from its own texture and leaves skin and cache
 * as they are. Playback works on track entries of the animation state, and moving a start time
 * needs an entry already on the track.
 */
#include "presentation/skeleton/SkeletonEntry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "content/resources/ResourceManager.h"
#include "foundation/debug/Debug.h"
#include "foundation/framedriver/CoroutineManager.h"
#include "foundation/text/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/render/Screen.h"
#include "platform/ui/ScreenProjection.h"
#include "presentation/graphics/GraphicsUtil.h"
#include "presentation/skeleton/BXSpineAtlasAsset.h"
#include "presentation/skeleton/SkeletonWrap.h"

namespace BX::Skeleton {
namespace {

using skeleton::Slot;

constexpr const char* kPartImage = "SpineAssets/SkinPart/{0}.png";
// The same 0.01 at which SkeletonWrap reads the default skeleton, so parts and bones share one
// scale.
constexpr float kPartScale = 0.01f;
// Half the snapshot square's side at scale 1, in world units, on a 16:9 screen.
constexpr float kSnapshotHalfSize = 133.0f;
// Compared with height over width, so it describes an upright screen: 1080 wide and 1920 high
// gives 1.78.
constexpr float kWideRatio = 16.0f / 9.0f;

// The pieces between '|' (empty ones kept, as scripts write them).
std::vector<std::string_view> Split(std::string_view text) {
    // The pieces are views into the caller's text and must not outlive it. The result has at least
    // one piece: "" gives one empty piece, and "a||b" gives "a", "" and "b".
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t bar = text.find('|');
        // For the last piece bar is npos, and substr then takes all that is left.
        parts.push_back(text.substr(0, bar));
        if (bar == std::string_view::npos) return parts;
        text.remove_prefix(bar + 1);
    }
}

bool Contains(const std::vector<std::string_view>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::string PartImagePath(std::string_view pattern, std::string_view slot) {
    return Format(kPartImage, {Format(pattern, {slot})});
}

// The name in the slot data goes together with the live attachment. Slot data describes the setup
// pose, so a name left there could bring the part back when PerViewSkin returns to that pose.
void ClearSlotAttachment(Slot& slot) {
    slot.SetAttachment(nullptr);
    slot.data().attachmentName.clear();
}

// "#RRGGBB": the three channels from characters 1-2, 3-4 and 5-6.
bool ParseColor(std::string_view text, float rgb[3]) {
    // Only the first seven characters are read. "#FF8000" gives 255, 128 and 0, which become 1.0,
    // about 0.502 and 0.
    if (text.size() < 7) return false;
    for (int i = 0; i < 3; ++i) {
        const char* first = text.data() + 1 + 2 * i;
        unsigned value = 0;
        auto [end, ec] = std::from_chars(first, first + 2, value, 16);
        // The end check catches a pair such as "1G", where from_chars stops after one digit
        // without reporting an error. Channels before the bad one are already written, so rgb may
        // be used only after a true result.
        if (ec != std::errc() || end != first + 2) return false;
        rgb[i] = float(value) / 255.0f;
    }
    return true;
}

bool ParseNumber(std::string_view text, float& out) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // from_chars does not skip leading blanks itself, hence the trimming, and it ignores the
    // locale, so the decimal sign is a point everywhere.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The end check refuses trailing text such as "0.5x"; isfinite refuses "inf" and "nan", which
    // from_chars accepts as numbers.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

// Each slot the list names: dressed by the callback when `dressedList` names it too,
// else emptied. Names of no slot are skipped.
template <class Dress>
void DressSlots(skeleton::Skeleton& s, std::string_view slots, std::string_view dressedList, Dress dress) {
    // With slots "hat|hair|coat" and dressedList "hat|coat", hat and coat go to the callback and
    // hair is emptied. A name found only in dressedList is not touched, because the loop runs over
    // slots.
    const std::vector<std::string_view> dressed = Split(dressedList);
    for (std::string_view name : Split(slots)) {
        Slot* slot = s.FindSlot(name);
        if (!slot) continue;
        if (Contains(dressed, name))
            dress(*slot, name);
        else
            ClearSlotAttachment(*slot);
    }
}

}  // namespace

SkeletonEntry::SkeletonEntry(skeleton::SkeletonComponent* component) { Wrap(component); }

// Entry has to be set first, since state() and skeleton() read through it. Applying the state at
// once poses the skeleton without waiting for its next update. The shader depends on the animation
// state alone, so a null component also gets the graphic one.
void SkeletonEntry::Wrap(skeleton::SkeletonComponent* component) {
    Entry = component;
    skeleton::AnimationState* s = state();
    if (s && skeleton()) s->Apply(*skeleton());
    _material = std::make_shared<engine::Material>(
        engine::Shader::Find(s ? "Spine/SkeletonFlip" : "Spine/SkeletonGraphicFlip"), "SkeletonEntry");
}

void SkeletonEntry::SetNewData(skeleton::SkeletonComponent* component) { Wrap(component); }

// Not stored between calls, because the component may be destroyed at any time between two of
// them.
skeleton::Skeleton* SkeletonEntry::skeleton() const {
    skeleton::SkeletonComponent* c = Entry.Get();
    return c ? c->skeleton() : nullptr;
}

skeleton::AnimationState* SkeletonEntry::state() const {
    skeleton::SkeletonComponent* c = Entry.Get();
    return c ? c->animationState() : nullptr;
}

// The atlases are cleared before the cache is swept, because only then do the attachments that
// lost their page show it. Attachments without a region are kept.
void SkeletonEntry::Clear() {
    skeleton::SkeletonComponent* c = Entry.Get();
    if (c && c->skeletonDataAsset)
        for (const auto& atlas : c->skeletonDataAsset->atlasAssets())
            if (auto* runtime = dynamic_cast<BXSpineAtlasAsset*>(atlas.get())) runtime->Clear();
    // A copy whose page is gone would draw nothing: the next dressing makes it again.
    std::erase_if(_cachedAttachments, [](const auto& e) { return e.second->region() && !e.second->page(); });
}

// Neither region nor base may be null. The key holds the slot index because the copy takes its
// shape from that slot's base, so one image on two slots needs two copies. The base itself is not
// in the key: while the page lives, a call with another base gets the first copy back.
std::shared_ptr<skeleton::Attachment> SkeletonEntry::MakeAttachment(
    const std::shared_ptr<skeleton::AtlasRegion>& region, const std::shared_ptr<skeleton::Attachment>& base,
    int slotIndex) {
    std::pair<int, std::string> key{slotIndex, region->name};
    auto it = _cachedAttachments.find(key);
    if (it != _cachedAttachments.end() && it->second->page()) return it->second;
    auto copy = base->CopyOntoRegion(region, true, true, kPartScale);
    // insert_or_assign, because a copy whose page is gone may still sit under this key and a plain
    // insert would keep it.
    _cachedAttachments.insert_or_assign(std::move(key), copy);
    return copy;
}

void SkeletonEntry::SetSkeletonSkin(std::string_view slots, std::string_view res, std::string_view spritePath,
                                    std::string_view) {
    skeleton::Skeleton* s = skeleton();
    if (!s) return;
    const std::shared_ptr<skeleton::Skin> defaultSkin = s->data().FindSkin("default");
    DressSlots(*s, slots, res, [&](Slot& slot, std::string_view name) {
        // What the slot wears now is the first choice of base; the default skin serves only an
        // empty slot. As the copy is stored in that skin below, a slot that was emptied and is
        // dressed again starts from its last dressing.
        std::shared_ptr<skeleton::Attachment> base = slot.attachment();
        if (!base && defaultSkin) base = defaultSkin->GetAttachment(slot.index(), name);
        std::shared_ptr<BxAtlasRegion> region =
            SkeletonWrap::GetSingleton()->MakeAtlas(PartImagePath(spritePath, name));
        // With no base or no image the slot keeps what it wears, unlike a slot missing from res,
        // which is emptied.
        if (!base || !region) return;
        std::shared_ptr<skeleton::Attachment> attachment = MakeAttachment(region, base, slot.index());
        slot.SetAttachment(attachment);
        // The slot data follows the live attachment, so that a return to the setup pose looks for
        // the new part.
        slot.data().attachmentName = attachment->name();
        if (defaultSkin) defaultSkin->SetAttachment(slot.index(), name, attachment);
    });
}

void SkeletonEntry::AttachSkin(std::string_view slots, std::string_view config, std::string_view path,
                               std::string_view) {
    skeleton::Skeleton* s = skeleton();
    if (!s) return;
    const std::shared_ptr<skeleton::Skin> defaultSkin = s->data().FindSkin("default");
    ResourceManager* resources = ResourceManager::Instance();
    DressSlots(*s, slots, config, [&](Slot& slot, std::string_view name) {
        const std::string imagePath = PartImagePath(path, name);
        auto texture = resources ? resources->Load<engine::Texture2D>(imagePath, false) : nullptr;
        if (!texture) return;
        // Each region gets its own copy of the material, so whatever is set on it for this texture
        // cannot reach other parts or _material.
        auto region = skeleton::RegionOfTexture(imagePath, texture, std::make_shared<engine::Material>(*_material));
        // Here the base comes from the default skin alone, whatever the slot wears. If
        // SetSkeletonSkin dressed this slot before, that is the copy it stored there.
        auto base = defaultSkin ? defaultSkin->GetAttachment(slot.index(), name) : nullptr;
        if (!base) return;
        slot.data().attachmentName = base->name();
        // The copy is not cached: each call loads the texture and builds the attachment again.
        slot.SetAttachment(base->CopyOntoRegion(region, true, true, kPartScale));
    });
}

void SkeletonEntry::ClearAllSlot() {
    if (skeleton::Skeleton* s = skeleton())
        for (const auto& slot : s->slots()) ClearSlotAttachment(*slot);
}

void SkeletonEntry::ClearSlot(std::string_view slots) {
    skeleton::Skeleton* s = skeleton();
    if (!s) return;
    for (std::string_view name : Split(slots))
        if (Slot* slot = s->FindSlot(name)) ClearSlotAttachment(*slot);
}

// Dressing and clearing rewrite the attachment names in the slot data, so the pose restored here
// follows the latest of them and not the skeleton as it was read.
void SkeletonEntry::PerViewSkin() {
    if (skeleton::Skeleton* s = skeleton()) s->SetSlotsToSetupPose();
}

void SkeletonEntry::SetEntrySkin(std::string_view name) {
    if (skeleton::Skeleton* s = skeleton()) s->SetSkin(name);
}

std::string SkeletonEntry::GetEntrySkinName() const {
    skeleton::Skeleton* s = skeleton();
    return s && s->skin() ? s->skin()->name() : std::string();
}

float SkeletonEntry::PlayAnimation(std::string_view name, bool loop, int scaleX, int scaleY) {
    return PlayAnimationOnTrack(name, loop, 0, scaleX, scaleY);
}

// Returns the duration only when the animation is found and not already running on the track;
// without an animation state the duration is still returned, though nothing plays.
float SkeletonEntry::PlayAnimationOnTrack(std::string_view name, bool loop, int track, int scaleX, int scaleY) {
    skeleton::Skeleton* s = skeleton();
    if (!s) return 0;
    // Set before the checks below, so a character can turn around while its animation goes on, and
    // even when the name is unknown.
    s->scaleX = float(scaleX);
    s->scaleY = float(scaleY);
    skeleton::AnimationState* st = state();
    if (st) {
        const auto current = st->GetCurrent(track);
        // Asking for the running animation again must not throw it back to its start. Once it is
        // complete the same name may be set anew.
        if (current && !current->IsComplete() && current->animation().name() == name) return 0;
    }
    const auto animation = s->data().FindAnimation(name);
    if (!animation) {
        // An unknown name fades the track out over 0.1 seconds, so the old animation does not go
        // on under a failed request.
        if (st) st->SetEmptyAnimation(track, 0.1f);
        return 0;
    }
    if (st) st->SetAnimation(track, animation, loop);
    return animation->duration();
}

// The state is filled in only after the animation was found, so callers that test p.state alone
// may also use p.animation.
SkeletonEntry::Playable SkeletonEntry::Find(std::string_view name) const {
    skeleton::Skeleton* s = skeleton();
    Playable p;
    p.animation = s ? s->data().FindAnimation(name) : nullptr;
    if (!p.animation) return p;
    p.state = state();
    p.result = p.animation->duration();
    return p;
}

// Starts nothing: it moves the start of whatever entry is current on the track, so the animation
// should be set first. A duration of 2 and a random value of 0.25 give a start of 0.5.
float SkeletonEntry::AtStartPlayAnimation(std::string_view name, int track) {
    const Playable p = Find(name);
    if (!p.state) return p.result;
    const float start = p.animation->duration() * engine::Random::value();
    if (const auto current = p.state->GetCurrent(track)) current->animationStart = start;
    return start;
}

float SkeletonEntry::SetAnimationStart(std::string_view name, float start) {
    const Playable p = Find(name);
    if (!p.state) return p.result;
    const float random = p.animation->duration() * engine::Random::value();
    // A negative start asks for the random point; 0 and above is used as given.
    if (const auto current = p.state->GetCurrent(0)) current->animationStart = start < 0 ? random : start;
    // Setting the empty animation on track 0 afterwards would mix out the entry whose
    // start was just set; that step is left out.
    return random;
}

float SkeletonEntry::PlayTrackAnimation(std::string_view name, bool loop, float totalTime, float duration, int track,
                                        float t) {
    const Playable p = Find(name);
    if (!p.state) return p.result;
    skeleton::AnimationState* st = p.state;
    const auto& animation = p.animation;
    // Written as a negation so that NaN is refused too. The total time is a divisor twice below,
    // and an infinite one would stop the entry with a time scale of 0.
    if (!(totalTime > 0) || !std::isfinite(totalTime)) {
        Debug::LogError("[SkeletonEntry::PlayTrackAnimation] the total time must be above 0, not " +
                        FloatToString(totalTime));
        return 0;
    }
    // An entry already on the track is kept, so `loop` counts only when the track is empty.
    std::shared_ptr<skeleton::TrackEntry> entry = st->GetCurrent(track);
    if (!entry) entry = st->SetAnimation(track, animation, loop);
    if (!entry) return 0;
    const float length = animation->duration();
    // totalTime is how long the whole animation should last and duration how much of that is left.
    // For length 2, totalTime 10 and duration 4 the start moves to (1 - 0.4) * 2 = 1.2 and the
    // time scale is 0.2, so the remaining 0.8 takes 4 seconds. The routine holds the entry weakly
    // and does not keep it alive.
    if (CoroutineManager* coroutines = CoroutineManager::Instance())
        coroutines->StartCoroutine(LerpStart(entry, entry->AnimationTime(), (1 - duration / totalTime) * length, t));
    entry->timeScale = length / totalTime;
    return length;
}

// The parameters are taken by value because the routine runs on after its caller has returned.
engine::Routine SkeletonEntry::LerpStart(std::weak_ptr<skeleton::TrackEntry> entry, float current, float startTime,
                                         float t) {
    // A step that does not grow would never arrive: the start is set at once.
    if (!(t > 0)) {
        if (auto e = entry.lock()) e->animationStart = startTime;
        co_return;
    }
    for (float m = 0; m < 1;) {
        // m grows before it is used, so the first step already moves. With t = 0.4 it takes 0.4,
        // 0.8 and 1.2, the last clamped to 1: from 0 to 1.2 the start goes 0.48, 0.96, 1.2 and
        // lands exactly on the target.
        m += t;
        auto e = entry.lock();
        if (!e) co_return;
        e->animationStart = current + (startTime - current) * std::clamp(m, 0.0f, 1.0f);
        // Released before the pause: a strong reference held across co_yield would keep the entry
        // alive, and the lock above could not notice that it has gone.
        e.reset();
        co_yield nullptr;
    }
}

void SkeletonEntry::SpineSpeed(float speed) {
    // Scales the whole state, while PlayTrackAnimation sets the time scale of a single entry.
    if (skeleton::AnimationState* st = state()) st->timeScale = speed;
}

// The filter matches anywhere in a name, so an empty one lets every animation take part.
std::string SkeletonEntry::GetRandomAnimationName(std::string_view filter) const {
    skeleton::Skeleton* s = skeleton();
    if (!s) return {};
    std::vector<const std::string*> names;
    for (const auto& a : s->data().animations)
        if (a->name().find(filter) != std::string::npos) names.push_back(&a->name());
    if (names.empty()) return {};
    // Relies on the integer Range leaving out its upper bound: three names give index 0, 1 or 2.
    return *names[size_t(engine::Random::Range(0, int(names.size())))];
}

std::shared_ptr<skeleton::Bone> SkeletonEntry::GetBone(std::string_view name) const {
    skeleton::Skeleton* s = skeleton();
    return s ? s->FindBone(name) : nullptr;
}

void SkeletonEntry::AddToBone(skeleton::SkeletonComponent* other, std::string_view name) {
    std::shared_ptr<skeleton::Bone> bone = GetBone(name);
    skeleton::Skeleton* theirs = other ? other->skeleton() : nullptr;
    if (!bone || !theirs) return;
    // Each call adds its own record, even for a pair added before. The bones are held weakly, so
    // the record does not keep the other skeleton's bones alive.
    Added& added = _addedBones.emplace_back(Added{other, std::string(name), {}});
    for (const auto& b : theirs->bones()) {
        bone->children.push_back(b);
        added.bones.push_back(b);
    }
}

void SkeletonEntry::RemoveFromBone(skeleton::SkeletonComponent* other, std::string_view name) {
    std::shared_ptr<skeleton::Bone> bone = GetBone(name);
    if (!bone) return;
    const engine::Handle<skeleton::SkeletonComponent> who(other);
    // Every record of this pair is undone. Each takes out one occurrence per bone, so a skeleton
    // added twice, whose bones stand twice among the children, is removed completely.
    std::erase_if(_addedBones, [&](const Added& added) {
        if (added.bone != name || !(added.other == who)) return false;
        for (const auto& weak : added.bones) {
            const auto b = weak.lock();
            auto it = std::find(bone->children.begin(), bone->children.end(), b);
            // A bone that has died since, or has already left the children, is passed over and the
            // rest still go.
            if (b && it != bone->children.end()) bone->children.erase(it);
        }
        return true;
    });
}

float SkeletonEntry::GetRotateMix() const {
    skeleton::Skeleton* s = skeleton();
    return s && !s->ikConstraints().empty() ? s->ikConstraints().front().mix : 0.0f;
}

// No bone is turned directly: this sets the mix of the first IK constraint, the value GetRotateMix
// reads. Further constraints keep theirs.
void SkeletonEntry::SetBoneRotation(float mix) {
    skeleton::Skeleton* s = skeleton();
    if (s && !s->ikConstraints().empty()) s->ikConstraints().front().mix = mix;
}

void SkeletonEntry::SetSlotsColor(std::string_view slots, std::string_view color, std::string_view alpha) {
    skeleton::Skeleton* s = skeleton();
    if (!s) return;
    // Only the first piece of the colour list counts, and it colours all the slots. front() is
    // valid because Split returns at least one piece.
    const std::string_view colour = Split(color).front();
    bool parsed = false;
    float rgb[3], a = 1;
    for (std::string_view name : Split(slots)) {
        Slot* slot = s->FindSlot(name);
        if (!slot) return;  // the names after an unknown slot are not coloured
        // Parsed once, when the first slot is found, so a list that starts with an unknown slot
        // logs no colour error. rgb holds nothing usable before that.
        if (!parsed) {
            if (!ParseColor(colour, rgb) || !ParseNumber(alpha, a)) {
                Debug::LogError("[SkeletonEntry::SetSlotsColor] not a colour \"#RRGGBB\" and an alpha: \"" +
                                std::string(colour) + "\", \"" + std::string(alpha) + "\"");
                return;
            }
            parsed = true;
        }
        slot->color = {rgb[0], rgb[1], rgb[2], a};
    }
}

void SkeletonEntry::SetRenderQueue(int order) { Sort("SortableLayer", order, false); }

void SkeletonEntry::SetOrder(const std::string& layer, int order) { Sort(layer, order, true); }

void SkeletonEntry::Sort(const std::string& layer, int order, bool animatedOnly) {
    // A UI skeleton fails the cast and is left alone, as it has no mesh renderer to sort. SetOrder
    // also wants an animation state; SetRenderQueue does not.
    auto* world = dynamic_cast<skeleton::WorldSkeleton*>(Entry.Get());
    engine::MeshRenderer* renderer = world ? world->meshRenderer() : nullptr;
    if (!renderer || (animatedOnly && !world->animationState())) return;
    renderer->sortingLayerName = layer;
    renderer->sortingOrder = order;
}

float SkeletonEntry::GetFaceID() const {
    skeleton::Skeleton* s = skeleton();
    return s ? s->scaleX : 0.0f;
}

void SkeletonEntry::OnCutImage(engine::Camera* camera, float scale, engine::Vector3 center, SnapshotAction action) {
    if (!Entry.Get()) return;
    if (!camera) {
        Debug::LogError("[SkeletonEntry::OnCutImage] no camera to take the snapshot with");
        return;
    }
    float h = scale * kSnapshotHalfSize;
    const float ratio = float(engine::render::Screen::height()) / float(engine::render::Screen::width());
    // Only screens taller than 16:9 shrink the square. At 1080 by 2400 the ratio is 2.22, so h is
    // multiplied by 0.8 and 133 becomes 106.4.
    if (ratio > kWideRatio) h *= kWideRatio / ratio;
    // The middles of the four sides are projected, one axis at a time, and their distances on the
    // screen give the width and height of the capture.
    const float left = ui::ScreenProjection::WorldToScreenPoint(camera, center - engine::Vector3{h, 0, 0}).x;
    const float right = ui::ScreenProjection::WorldToScreenPoint(camera, center + engine::Vector3{h, 0, 0}).x;
    const float lower = ui::ScreenProjection::WorldToScreenPoint(camera, center - engine::Vector3{0, h, 0}).y;
    const float upper = ui::ScreenProjection::WorldToScreenPoint(camera, center + engine::Vector3{0, h, 0}).y;
    GraphicsUtil::StartCapture(left, lower, right - left, upper - lower, std::move(action));
}

}  // namespace BX::Skeleton
