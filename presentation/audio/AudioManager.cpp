/*
 * Hands out the shared manager, building it when the handle is empty, be it on first use or after
 * the component was destroyed.
 */
#include "presentation/audio/AudioManager.h"

#include "presentation/audio/EngineAudioManager.h"

namespace BX {

AudioManager* AudioManager::Instance() {
    if (AudioManager* m = instance.Get()) return m;
    engine::Engine* eng = engine::Engine::TryCurrent();
    if (!eng || eng->quitting()) return nullptr;
    instance = SingletonHostObject::sharedSceneObject()->AddComponent<EngineAudioManager>();
    return instance.Get();
}

}  // namespace BX
