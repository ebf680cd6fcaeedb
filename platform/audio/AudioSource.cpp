/*
 * Plays clips by arithmetic on a clock. While playing, startAt_ holds the clock time of the clip's
 * start and the position is derived from it; while paused, pausedAt_ holds the position itself,
 * and Pause and UnPause convert between the two. Nothing here runs per frame: a clip that has run
 * out stays in the Playing state, and isPlaying finds out by comparing position with length.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace audio {
namespace {
// std::clamp would hand NaN back, since its comparisons with NaN are false, so NaN is caught
// first.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

std::shared_ptr<AudioClip> AudioSource::clip() const {
    return clip_ && engine::IsLive(clip_.get()) ? clip_ : nullptr;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    // Stopping before the swap lets the Stop event still name the old clip.
    if (state_ != State::Stopped) Stop();
    clip_ = std::move(clip);
    Record(AudioEventKind::Clip);
}

void AudioSource::SetLoop(bool loop) {
    if (loop == loop_) return;
    // A looping clip that is switched to play once ends at the end of the current pass.
    if (loop_ && state_ != State::Stopped) {
        if (auto c = clip(); c && c->length() > 0) {
            // Takes out the passes already played: 7 s into a 3 s clip, pass is 6, so the position
            // becomes 1 and the clip ends 2 s later. With 7 left in place it would end at once. A
            // start still delayed has a negative position and is not moved.
            const double pass = std::floor(std::max(0.0, Position()) / c->length()) * c->length();
            if (state_ == State::Paused)
                pausedAt_ -= pass;
            else
                startAt_ += pass;
        }
    }
    loop_ = loop;
    Record(AudioEventKind::Loop);
}

void AudioSource::SetVolume(float volume) {
    const float v = Clamp01(volume);
    if (v == volume_) return;
    volume_ = v;
    Record(AudioEventKind::Volume);
}

void AudioSource::SetSpatialBlend(float blend) {
    const float b = Clamp01(blend);
    if (b == spatialBlend_) return;
    spatialBlend_ = b;
    Record(AudioEventKind::Spatial);
}

void AudioSource::SetMinDistance(float d) { minDistance_ = std::isnan(d) ? 0.0f : std::max(0.0f, d); }
void AudioSource::SetMaxDistance(float d) { maxDistance_ = std::isnan(d) ? 0.0f : std::max(0.0f, d); }

double AudioSource::Now() const {
    engine::Engine* eng = engine::Engine::TryCurrent();
    return eng ? eng->time().unscaledTime : 0.0;
}

double AudioSource::Position() const {
    if (state_ == State::Paused) return pausedAt_;
    if (state_ == State::Playing) return Now() - startAt_;
    return 0;
}

void AudioSource::BeginPlayback(float delay, bool delayed) {
    if (!isActiveAndEnabled()) {
        engine::Log::Warning("Can not play a disabled audio source");
        return;
    }
    if (!clip()) return;
    state_ = State::Playing;
    // A delay puts the start in the future, so Position is negative until then and isPlaying is
    // already true.
    startAt_ = Now() + delay;
    Record(delayed ? AudioEventKind::PlayDelayed : AudioEventKind::Play, delay);
}

void AudioSource::Play() { BeginPlayback(0, false); }

void AudioSource::PlayDelayed(float delay) { BeginPlayback(std::isnan(delay) ? 0.0f : std::max(0.0f, delay), true); }

void AudioSource::Pause() {
    // Asks isPlaying, not state_, so a clip that has run out cannot be paused.
    if (!isPlaying()) return;
    pausedAt_ = Position();
    state_ = State::Paused;
    Record(AudioEventKind::Pause);
}

void AudioSource::UnPause() {
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    // Moves the start so that the position carries on: held at 2 s and resumed at clock time 10,
    // the clip counts as started at 8.
    startAt_ = Now() - pausedAt_;
    Record(AudioEventKind::UnPause);
}

void AudioSource::Stop() {
    if (state_ == State::Stopped) return;
    state_ = State::Stopped;
    Record(AudioEventKind::Stop);
}

bool AudioSource::isPlaying() const {
    if (state_ != State::Playing) return false;
    auto c = clip();
    if (!c) return false;
    return loop_ || Position() < c->length();
}

float AudioSource::time() const {
    auto c = clip();
    const double pos = Position();
    if (!c || pos <= 0 || (state_ == State::Playing && !isPlaying())) return 0;
    if (loop_ && c->length() > 0) return static_cast<float>(std::fmod(pos, c->length()));
    return static_cast<float>(std::min<double>(pos, c->length()));
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip()) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Record(AudioEventKind kind, float delay) const {
    AudioEvent e;
    e.kind = kind;
    e.source = GetInstanceID();
    e.object = sceneObject() ? sceneObject()->name() : std::string();
    if (auto c = clip()) e.clip = c->name();
    e.volume = volume_;
    e.loop = loop_;
    e.delay = delay;
    e.time = static_cast<float>(Now());
    e.frame = engine::Time::frameCount();
    AudioLog::Record(std::move(e));
}

}  // namespace audio
