#pragma once
// The audio source component: plays one clip at a time on its scene object. It keeps
// time by the clip's length on the engine's unscaled clock (a sound card does not slow
// down with the time scale): a clip of length L started at time t plays while the frame
// time is below t + L, unless it loops or is paused. Every change is recorded in
// AudioLog. Main thread only.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLog.h"
#include "platform/engine/SceneObject.h"

namespace audio {

class AudioSource final : public engine::Component {
public:
    // The clip, or null (also once the clip asset was destroyed). A new clip stops what
    // plays.
    std::shared_ptr<AudioClip> clip() const;
    void SetClip(std::shared_ptr<AudioClip> clip);

    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    // Clamped to 0..1 (NaN is 0).
    float volume() const { return volume_; }
    void SetVolume(float volume);
    // Plays the clip when the source is enabled (on creation, or on each later enabling).
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    // 0 is flat 2-D, 1 fully positional; clamped to 0..1.
    float spatialBlend() const { return spatialBlend_; }
    void SetSpatialBlend(float blend);
    float minDistance() const { return minDistance_; }
    float maxDistance() const { return maxDistance_; }
    void SetMinDistance(float d);
    void SetMaxDistance(float d);
    bool bypassEffects() const { return bypassEffects_; }
    bool bypassListenerEffects() const { return bypassListenerEffects_; }
    bool bypassReverbZones() const { return bypassReverbZones_; }
    void SetBypassEffects(bool b) { bypassEffects_ = b; }
    void SetBypassListenerEffects(bool b) { bypassListenerEffects_ = b; }
    void SetBypassReverbZones(bool b) { bypassReverbZones_ = b; }

    // Starts the clip from its beginning (a warning and nothing on a disabled source;
    // nothing without a clip).
    void Play();
    // Starts it after `delay` seconds; it counts as playing from now.
    void PlayDelayed(float delay);
    // Holds a playing clip where it is; UnPause resumes a held one. Neither does anything
    // in another state.
    void Pause();
    void UnPause();
    void Stop();

    bool isPlaying() const;
    bool isPaused() const { return state_ == State::Paused; }
    // Seconds into the clip (0 while stopped or delayed; wraps for a looping clip).
    float time() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    enum class State { Stopped, Playing, Paused };
    double Now() const;
    double Position() const;  // seconds since the clip's start; negative while delayed
    void BeginPlayback(float delay, bool delayed);
    void Record(AudioEventKind kind, float delay = 0) const;

    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1;
    bool playOnAwake_ = true;
    float spatialBlend_ = 0;
    float minDistance_ = 1;
    float maxDistance_ = 500;
    bool bypassEffects_ = false;
    bool bypassListenerEffects_ = false;
    bool bypassReverbZones_ = false;

    State state_ = State::Stopped;
    double startAt_ = 0;     // unscaled time of the clip's start
    double pausedAt_ = 0;    // position when paused
};

}  // namespace audio
