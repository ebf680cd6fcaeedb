#pragma once
// A step routine that lowers a source's volume to 0, stops it, and gives it back the
// volume it had, ready for its next sound.
#include "platform/audio/AudioSource.h"
#include "platform/engine/Routine.h"

namespace BX {

class AudioFadeOut {
public:
    // Each frame takes start * dt / fadeTime off until the volume is 0; a fade time of 0
    // or less stops at once. Ends at once, or on the way, when the source is gone.
    static engine::Routine FadeOut(engine::Handle<audio::AudioSource> audioSource, float fadeTime);
};

}  // namespace BX
