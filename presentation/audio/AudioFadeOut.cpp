/*
 * Lowers the volume frame by frame, then stops the source before restoring its volume.
 */
#include "presentation/audio/AudioFadeOut.h"

#include "platform/engine/Engine.h"

namespace BX {

engine::Routine AudioFadeOut::FadeOut(engine::Handle<audio::AudioSource> audioSource, float fadeTime) {
    if (!audioSource) co_return;
    // Read once so the steps stay equal: 0.8 over 0.5 s at a dt of 0.1 loses 0.16 a frame.
    const float start = audioSource->volume();
    if (fadeTime > 0) {
        while (audioSource && audioSource->volume() > 0) {
            audioSource->SetVolume(audioSource->volume() - start * engine::Time::deltaTime() / fadeTime);
            co_yield nullptr;
        }
    }
    if (audioSource) {
        audioSource->Stop();
        audioSource->SetVolume(start);
    }
}

}  // namespace BX
