/*
 * Keeps one process-wide event queue and a counter of started sounds, both reached through a
 * static built on first use.
 */
#include "platform/audio/AudioLog.h"

namespace audio {
namespace {
struct State {
    std::deque<AudioEvent> events;
    uint64_t started = 0;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

const std::deque<AudioEvent>& AudioLog::Events() { return S().events; }
uint64_t AudioLog::SoundsStarted() { return S().started; }

void AudioLog::Clear() {
    S().events.clear();
    S().started = 0;
}

void AudioLog::Record(AudioEvent event) {
    State& s = S();
    if (event.kind == AudioEventKind::Play || event.kind == AudioEventKind::PlayDelayed) ++s.started;
    // Making room before the push holds the queue at kCapacity; dropped events still count in
    // started.
    if (s.events.size() >= kCapacity) s.events.pop_front();
    s.events.push_back(std::move(event));
}

}  // namespace audio
