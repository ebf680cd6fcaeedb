/*
 * Plays animations on numbered tracks and poses a skeleton from them. Setting an animation puts a
 * new entry on the track, which holds the one it replaced and mixes from it; Update advances the
 * times and Apply writes the pose. The two depend on each other: Apply marks a finished mix, and a
 * later Update drops the old entry. Events are queued in events_ and run at the end of Update or
 * of a clear, not where they arise.
 */
#include "platform/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/skeleton/detail/Angles.h"

namespace skeleton {
namespace {

// Track indices beyond this are refused: a script's typo must not grow the track list
// without bound.
constexpr int kMaxTracks = 64;
// Callbacks that keep setting animations from their own events stop here.
constexpr int kMaxEventRounds = 100;

bool IsBoneTimeline(const Timeline& t) {
    return t.type == TimelineType::Rotate || t.type == TimelineType::Translate || t.type == TimelineType::Scale;
}

// The keyed-flag index of a bone timeline's property (one flag per kind and bone).
size_t KeyedIndex(const Timeline& t) { return size_t(t.target) * 3 + size_t(t.type); }

// The pose fields a bone timeline keys, their setup values, and where their bases are
// kept among a bone's five (rotation, x, y, scale x, scale y).
struct BoneFields {
    float Bone::*pose[2];
    float BoneData::*setup[2];
    // base is where the fields start among the bone's five: scale y of bone 2 is kept at 2 * 5 + 3
    // + 1 = 14.
    int count, base;
    bool scales;  // keys multiply the setup value instead of adding to it
};

// Every type but Rotate and Translate gets the scale fields, so callers check IsBoneTimeline
// first.
const BoneFields& FieldsOf(TimelineType type) {
    static const BoneFields rotate{{&Bone::rotation, nullptr}, {&BoneData::rotation, nullptr}, 1, 0, false};
    static const BoneFields translate{{&Bone::x, &Bone::y}, {&BoneData::x, &BoneData::y}, 2, 1, false};
    static const BoneFields scale{{&Bone::scaleX, &Bone::scaleY}, {&BoneData::scaleX, &BoneData::scaleY}, 2, 3, true};
    return type == TimelineType::Rotate ? rotate : type == TimelineType::Translate ? translate : scale;
}

}  // namespace

// With a part from 1 to 3 and a track time of 5, a loop shows 1 + fmod(5, 2) = 2 and a one-shot
// holds at 3. A loop of no length stays at its start, since fmod by zero gives NaN.
float TrackEntry::AnimationTime() const {
    const float length = animationEnd - animationStart;
    if (loop) return length > 0 ? animationStart + std::fmod(std::max(trackTime, 0.0f), length) : animationStart;
    return std::min(animationStart + std::max(trackTime, 0.0f), animationEnd);
}

const std::shared_ptr<const Animation>& AnimationState::EmptyAnimation() {
    static const auto& empty = *new std::shared_ptr<const Animation>(std::make_shared<Animation>("<empty>", 0.0f));
    return empty;
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int trackIndex) const {
    return trackIndex >= 0 && size_t(trackIndex) < tracks_.size() ? tracks_[size_t(trackIndex)] : nullptr;
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int trackIndex, std::string_view name, bool loop) {
    std::shared_ptr<const Animation> animation = data_->FindAnimation(name);
    if (!animation) {
        engine::Log::Error("[Skeleton] animation not found: " + std::string(name));
        return nullptr;
    }
    return SetAnimation(trackIndex, std::move(animation), loop);
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int trackIndex, std::shared_ptr<const Animation> animation,
                                                         bool loop) {
    if (!animation) return nullptr;
    if (trackIndex < 0 || trackIndex >= kMaxTracks) {
        engine::Log::Error("[Skeleton] track index out of range: " + std::to_string(trackIndex));
        return nullptr;
    }
    if (size_t(trackIndex) >= tracks_.size()) tracks_.resize(size_t(trackIndex) + 1);
    // Taken after the resize, which may move the slots and would leave an earlier reference
    // dangling.
    std::shared_ptr<TrackEntry>& slot = tracks_[size_t(trackIndex)];
    auto entry = std::make_shared<TrackEntry>();
    entry->animation_ = std::move(animation);
    entry->loop = loop;
    entry->trackIndex_ = trackIndex;
    entry->animationEnd = entry->animation_->duration();
    if (slot) {
        // One level of mixing: what the replaced entry was still mixing from ends now.
        if (slot->mixingFrom_) {
            // If A is still mixing into B when C is set, A ends here and C mixes from B alone.
            End(slot->mixingFrom_);
            slot->mixingFrom_.reset();
        }
        entry->mixDuration = defaultMix;
        entry->mixingFrom_ = slot;
    }
    slot = entry;
    // Only queued, so the caller can still set onStart on the returned entry before the queue is
    // next run.
    events_.push_back({entry, Event::Start});
    return entry;
}

std::shared_ptr<TrackEntry> AnimationState::SetEmptyAnimation(int trackIndex, float mixDuration) {
    auto entry = SetAnimation(trackIndex, EmptyAnimation(), false);
    if (entry) {
        entry->mixDuration = std::max(mixDuration, 0.0f);
        // This makes Update take the entry off by itself: with a mix of 0.2 it goes once its track
        // time is 0.2 or more and the old entry is gone.
        entry->trackEnd = entry->mixDuration;
    }
    return entry;
}

void AnimationState::End(const std::shared_ptr<TrackEntry>& entry) {
    // active_ limits an entry to one End event. The entry it mixes from ends first, so that End
    // comes earlier in the queue.
    if (!entry || !entry->active_) return;
    if (entry->mixingFrom_) {
        End(entry->mixingFrom_);
        entry->mixingFrom_.reset();
    }
    entry->active_ = false;
    events_.push_back({entry, Event::End});
}

void AnimationState::ClearTrack(int trackIndex) {
    if (trackIndex < 0 || size_t(trackIndex) >= tracks_.size()) return;
    End(tracks_[size_t(trackIndex)]);
    tracks_[size_t(trackIndex)].reset();
    DrainEvents();
}

void AnimationState::ClearTracks() {
    for (auto& t : tracks_) {
        End(t);
        t.reset();
    }
    DrainEvents();
}

void AnimationState::Update(float delta) {
    delta *= timeScale;
    for (auto& slot : tracks_) {
        if (!slot) continue;
        std::shared_ptr<TrackEntry> e = slot;
        const float step = delta * e->timeScale;
        e->previousTrackTime_ = e->trackTime;
        e->trackTime += step;
        const float length = e->animationEnd - e->animationStart;
        if (e->loop && length > 0) {
            // Compares the whole loops played before and after the step: with a length of 2, going
            // from 1.9 to 2.1 turns 0 into 1 and queues a Complete.
            if (std::floor(e->previousTrackTime_ / length) < std::floor(e->trackTime / length))
                events_.push_back({e, Event::Complete});
        } else if (!e->completed_ && e->IsComplete()) {
            e->completed_ = true;
            events_.push_back({e, Event::Complete});
        }
        if (const auto& from = e->mixingFrom_) {
            from->previousTrackTime_ = from->trackTime;
            // The old entry keeps moving while it fades, but queues no Complete. mixTime follows
            // the state's time scale alone, so an entry's own timeScale doesn't change how long
            // its mix takes.
            from->trackTime += delta * from->timeScale;
            e->mixTime += delta;
            // Dropped only once it was applied at weight 0, so its keys went back.
            if (e->mixTime >= e->mixDuration && e->mixedOut_) {
                End(e->mixingFrom_);
                e->mixingFrom_.reset();
            }
        }
        // The entry stays while it still mixes, because the old one's keys are put back through
        // it.
        if (e->trackEnd >= 0 && e->trackTime >= e->trackEnd && !e->mixingFrom_) {
            End(e);
            slot.reset();
        }
    }
    // Run after the loop, because a callback may call SetAnimation, which can resize tracks_.
    DrainEvents();
}

void AnimationState::DrainEvents() {
    for (int round = 0; !events_.empty() && round < kMaxEventRounds; ++round) {
        // Events queued by callbacks go into the emptied events_ and wait for the next round; what
        // is left after the last round is dropped. Each event shares ownership of its entry, which
        // may already have left its track.
        draining_.swap(events_);
        for (const Event& ev : draining_) {
            TrackEntry& e = *ev.entry;
            const auto& callback = ev.kind == Event::Start      ? e.onStart
                                   : ev.kind == Event::Complete ? e.onComplete
                                                                : e.onEnd;
            if (!callback) continue;
            auto call = callback;  // the callback may replace itself
            call(e);
        }
        draining_.clear();
    }
    events_.clear();
}

void AnimationState::Apply(Skeleton& skeleton) {
    const size_t bones = skeleton.bones().size();
    keyed_.assign(bones * 3, 0);
    base_.resize(bones * 5);
    for (const auto& e : tracks_)
        if (e) ApplyTrack(skeleton, *e);
}

void AnimationState::ApplyTrack(Skeleton& skeleton, TrackEntry& entry) {
    TrackEntry* from = entry.mixingFrom_.get();
    float mix = 1;
    if (from) mix = entry.mixDuration > 0 ? std::min(1.0f, entry.mixTime / entry.mixDuration) : 1.0f;
    TrackEntry* entries[2] = {from, &entry};
    // At 0.05 of a 0.2 mix with both alphas 1, the old entry weighs 0.75 and the new one 0.25. A
    // mix of no duration counts as finished, which avoids dividing by zero.
    const float weights[2] = {from ? (1 - mix) * from->alpha : 0.0f, mix * entry.alpha};
    const auto& bones = skeleton.bones();

    // Every bone property this track keys starts from its base: the setup pose, or what
    // a lower track set. The entries then add their weighted differences from the base.
    for (TrackEntry* e : entries) {
        if (!e) continue;
        for (const Timeline& t : e->animation_->timelines) {
            if (!IsBoneTimeline(t) || size_t(t.target) >= bones.size()) continue;
            Bone& bone = *bones[size_t(t.target)];
            const BoneFields& f = FieldsOf(t.type);
            const bool lower = keyed_[KeyedIndex(t)] != 0;
            float* base = &base_[size_t(t.target) * 5 + size_t(f.base)];
            for (int k = 0; k < f.count; ++k) {
                // Done whatever the weights, so an entry at weight 0 still has its properties put
                // back. If both entries key a property, the second pass finds the same base, as
                // nothing has been added yet.
                if (!lower) bone.*f.pose[k] = bone.data().*f.setup[k];
                base[k] = bone.*f.pose[k];
            }
        }
    }
    for (int i = 0; i < 2; ++i) {
        TrackEntry* e = entries[i];
        if (!e) continue;
        const float w = weights[i];
        const float time = e->AnimationTime();
        for (const Timeline& t : e->animation_->timelines) {
            float v[4];
            if (IsBoneTimeline(t)) {
                if (size_t(t.target) >= bones.size() || w == 0 || !t.Sample(time, v)) continue;
                Bone& bone = *bones[size_t(t.target)];
                const BoneFields& f = FieldsOf(t.type);
                const float* base = &base_[size_t(t.target) * 5 + size_t(f.base)];
                const bool lower = keyed_[KeyedIndex(t)] != 0;
                for (int k = 0; k < f.count; ++k) {
                    const float setup = bone.data().*f.setup[k];
                    // With a setup rotation of 30 and a key of 20 the target is 50; from a base of
                    // 30 the difference is 20, and a weight of 0.25 adds 5. Measuring from the
                    // base keeps the second entry's share independent of what the first added.
                    const float difference = (f.scales ? setup * v[k] : setup + v[k]) - base[k];
                    // From the setup pose a key's turn is taken as keyed (several turns
                    // stay several); over a lower track, the short way round.
                    const bool shortWay = lower && t.type == TimelineType::Rotate;
                    bone.*f.pose[k] += w * (shortWay ? detail::WrapDegrees(difference) : difference);
                }
                continue;
            }
            if (size_t(t.target) >= skeleton.slots().size()) continue;
            Slot& slot = *skeleton.slots()[size_t(t.target)];
            if (t.type == TimelineType::Color) {
                if (w == 0 || !t.Sample(time, v)) continue;
                engine::Color& c = slot.color;
                // Colour has no base: it moves from the slot's current value, so red 1 with a key
                // of 0 at weight 0.25 becomes 0.75.
                c = {c.r + (v[0] - c.r) * w, c.g + (v[1] - c.g) * w, c.b + (v[2] - c.b) * w, c.a + (v[3] - c.a) * w};
            } else if (w >= 0.5f) {
                // Names can't be blended, so half the weight decides. At exactly 0.5 each, both
                // entries pass, and where both key the slot the new one, applied last, wins.
                const int key = t.KeyAt(time);
                if (key < 0 || size_t(key) >= t.names.size()) continue;
                const std::string& name = t.names[size_t(key)];
                slot.SetAttachment(name.empty() ? nullptr : skeleton.GetAttachment(slot.index(), name));
            }
        }
    }
    if (from && mix >= 1) entry.mixedOut_ = true;
    // Marked after both entries are done: marking sooner would make the new entry take the old
    // one's keys for a lower track's.
    for (TrackEntry* e : entries)
        if (e)
            for (const Timeline& t : e->animation_->timelines)
                if (IsBoneTimeline(t) && size_t(t.target) < bones.size()) keyed_[KeyedIndex(t)] = 1;
}

}  // namespace skeleton
