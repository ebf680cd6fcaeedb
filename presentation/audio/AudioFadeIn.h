#pragma once
// A step routine that raises a source's volume to a target, a frame at a time.
#include "platform/audio/AudioSource.h"
#include "platform/engine/Routine.h"

namespace BX {

class AudioFadeIn {
public:
    // Each frame adds target * dt / fadeTime until the volume reaches the target; the last
    // step may pass it by less than one step. A target above 1 is taken as 1 (a source
    // never gets louder, so the fade would never end); a fade time of 0 or less sets the
    // target at once. Ends at once, or on the way, when the source is gone.
    static engine::Routine FadeIn(engine::Handle<audio::AudioSource> audioSource, float fadeTime, float mEffectVolume);
};

}  // namespace BX
