#pragma once
// The record of what the audio sources did: headless there is no sound to hear, so every
// state change of every source is written down here, and tests (and the client's
// summary) read it. Main thread only.
#include <cstdint>
#include <deque>
#include <string>

namespace audio {

enum class AudioEventKind { Play, PlayDelayed, Pause, UnPause, Stop, Clip, Volume, Loop, Spatial };

struct AudioEvent {
    AudioEventKind kind = AudioEventKind::Play;
    int source = 0;       // the source's instance id
    std::string object;   // the name of the scene object that carries the source
    std::string clip;     // the source's clip name ("" for none) after the change
    float volume = 0;     // the source's volume after the change
    bool loop = false;
    float delay = 0;      // PlayDelayed only
    float time = 0;       // the engine's unscaled time of the frame
    int frame = 0;
};

class AudioLog {
public:
    // Events kept, oldest first; beyond kCapacity the oldest are dropped, so a long run
    // does not grow without bound.
    static constexpr size_t kCapacity = 4096;
    static const std::deque<AudioEvent>& Events();
    // Every Play and PlayDelayed that started a clip, since the process began (or the
    // last Clear). Not bounded by kCapacity.
    static uint64_t SoundsStarted();
    static void Clear();

    static void Record(AudioEvent event);
};

}  // namespace audio
