#pragma once
// The animation state: tracks that each play one entry (an animation with its own time,
// looping, start and time scale) and mix from the entry they replaced. Update(delta)
// advances the entries by delta times the state's and each entry's time scale; Apply
// poses a skeleton from them, lower tracks first, higher tracks over them.
//
// Mixing: a new entry on a busy track mixes from the old one over its mixDuration (the
// state's defaultMix unless set): the pose moves linearly from the old entry's to the new
// one's; keys only the old entry had go back to the setup pose (on track 0) or to what
// the lower tracks set. Bone properties no entry keys keep whatever code set. Attachment
// keys count for the entry weighing at least one half; colour keys blend by weight.
// The empty animation (no keys, no length) mixes a track back to the setup pose; its
// entry leaves the track once its mix is done, and the track is then empty.
//
// Entries are shared: code may keep one across frames (it stays readable after it left
// its track; `isActive()` tells). Callbacks run after a whole Update, in order, and may
// set animations. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/skeleton/Skeleton.h"

namespace skeleton {

class AnimationState;

class TrackEntry {
public:
    const Animation& animation() const { return *animation_; }
    const std::shared_ptr<const Animation>& sharedAnimation() const { return animation_; }
    int trackIndex() const { return trackIndex_; }
    // Still on its track (current, or being mixed out).
    bool isActive() const { return active_; }

    // The animation time shown now: from animationStart, wrapped by the loop or held at
    // animationEnd.
    float AnimationTime() const;
    // Played through once: trackTime has reached animationEnd - animationStart.
    bool IsComplete() const { return trackTime >= animationEnd - animationStart; }
    // The entry this one mixes from, while it does.
    const std::shared_ptr<TrackEntry>& mixingFrom() const { return mixingFrom_; }

    bool loop = false;
    // Seconds played on the track (entry time, scaled by timeScale).
    float trackTime = 0;
    // After this track time the entry leaves its track (negative: never).
    float trackEnd = -1;
    // The part of the animation played: animationStart to animationEnd (its duration).
    float animationStart = 0, animationEnd = 0;
    float timeScale = 1;
    float mixDuration = 0, mixTime = 0;
    // How much of the entry shows (0..1).
    float alpha = 1;

    // Run after the Update in which they happen: Start when set, Complete at the end of
    // every play-through, End when the entry leaves its track.
    std::function<void(TrackEntry&)> onStart, onComplete, onEnd;

private:
    friend class AnimationState;
    std::shared_ptr<const Animation> animation_;
    int trackIndex_ = 0;
    bool active_ = true;
    bool mixedOut_ = false;  // the previous entry was applied at weight 0 once
    float previousTrackTime_ = 0;
    bool completed_ = false;  // a one-shot's Complete ran
    std::shared_ptr<TrackEntry> mixingFrom_;
};

class AnimationState {
public:
    // The animation of no keys and no length that empty animations play ("<empty>").
    static const std::shared_ptr<const Animation>& EmptyAnimation();

    explicit AnimationState(std::shared_ptr<SkeletonData> data) : data_(std::move(data)) {}

    const SkeletonData& data() const { return *data_; }
    // The entry playing on a track, or none.
    std::shared_ptr<TrackEntry> GetCurrent(int trackIndex) const;
    const std::vector<std::shared_ptr<TrackEntry>>& tracks() const { return tracks_; }

    // Plays the animation on the track from its start, mixing from what played there.
    // By name: none (logged) when the data has no such animation, and the track is left.
    std::shared_ptr<TrackEntry> SetAnimation(int trackIndex, std::string_view name, bool loop);
    std::shared_ptr<TrackEntry> SetAnimation(int trackIndex, std::shared_ptr<const Animation> animation, bool loop);
    // Mixes the track to the setup pose over mixDuration, then empties it.
    std::shared_ptr<TrackEntry> SetEmptyAnimation(int trackIndex, float mixDuration);
    void ClearTrack(int trackIndex);
    void ClearTracks();

    void Update(float delta);
    void Apply(Skeleton& skeleton);

    float timeScale = 1;
    float defaultMix = 0;

private:
    struct Event {
        std::shared_ptr<TrackEntry> entry;
        enum Kind { Start, Complete, End } kind;
    };
    void End(const std::shared_ptr<TrackEntry>& entry);
    void DrainEvents();
    void ApplyTrack(Skeleton& skeleton, TrackEntry& entry);

    std::shared_ptr<SkeletonData> data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
    std::vector<Event> events_, draining_;
    // Scratch of one Apply, kept between frames: which bone properties (rotate,
    // translate, scale per bone) a lower track has set, and each keyed property's value
    // before the track being applied (rotation, x, y, scale x, scale y per bone).
    std::vector<uint8_t> keyed_;
    std::vector<float> base_;
};

}  // namespace skeleton
