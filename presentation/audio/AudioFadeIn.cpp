/*
 * Raises the volume in frame-sized steps, checking the source again after every yield because it
 * may be destroyed in between.
 */
#include "presentation/audio/AudioFadeIn.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace BX {

engine::Routine AudioFadeIn::FadeIn(engine::Handle<audio::AudioSource> audioSource, float fadeTime, float target) {
    target = std::min(target, 1.0f);
    // The negated test sends a NaN fade time here too.
    if (!(fadeTime > 0)) {
        if (audioSource) audioSource->SetVolume(target);
        co_return;
    }
    while (audioSource && audioSource->volume() < target) {
        audioSource->SetVolume(audioSource->volume() + target * engine::Time::deltaTime() / fadeTime);
        co_yield nullptr;
    }
}

}  // namespace BX
