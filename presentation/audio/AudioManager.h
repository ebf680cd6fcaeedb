#pragma once
// BX::AudioManager: the game's sound as scripts, the tutorial's panels and the click
// widgets reach it. One component on the shared host object "SingletonManagers";
// EngineAudioManager is the implementation that Instance() makes. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/debug/Debug.h"
#include "foundation/singleton/SingletonHostObject.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"

namespace BX {

class AudioManager : public engine::Component {
public:
    // The manager in use; made on first use (an EngineAudioManager). Null without an
    // engine, and while the engine quits (nothing new is built during the teardown).
    static AudioManager* Instance();

    // Installs a manager of type T. With one in use and no force, nothing happens; with
    // force the old one is logged, disabled (it stops its sounds and plays no more) and
    // replaced.
    template <class T>
    static void RegisterCustomManager(bool force) {
        static_assert(std::is_base_of_v<AudioManager, T>);
        AudioManager* old = instance.Get();
        if (old && !force) return;
        engine::Engine* eng = engine::Engine::TryCurrent();
        if (!eng || eng->quitting()) return;
        if (old) {
            Debug::LogError("AudioManager has been generated!");
            old->SetEnabled(false);
        }
        instance = SingletonHostObject::sharedSceneObject()->AddComponent<T>();
    }

    // Plain text properties; the manager itself never reads them.
    virtual const std::optional<std::string>& EffectName() const = 0;
    virtual void SetEffectName(std::optional<std::string> name) = 0;
    virtual const std::optional<std::string>& MusicName() const = 0;
    virtual void SetMusicName(std::optional<std::string> name) = 0;
    // Seconds; 0 without a music clip.
    virtual float CurrentMusicLength() const = 0;
    virtual bool IsEffectEnabled() const = 0;
    virtual bool IsMusicEnabled() const = 0;

    virtual float GetEffectVolume() const = 0;
    virtual void SetEffectVolume(float vValue = 1) = 0;
    virtual float GetMusicVolume() const = 0;
    virtual void SetMusicVolume(float vValue = 1) = 0;
    virtual void SetSpeakVolume(float vValue = 1) = 0;

    virtual void PlayMusic(std::string_view vName, bool vIsLoop = true, float delay = 0,
                           std::string_view vFolder = "Sound/Music/") = 0;
    virtual void StopMusic(bool withFadeOut = false, float fadeOutTime = 0.5f) = 0;
    virtual void PlayEffectIM(std::string_view vPath, float vDecreaseMusicRate = 0.2f,
                              audio::AudioType nAudioType = audio::AudioType::WAV) = 0;
    virtual void StopEffectIM() = 0;
    // The source that plays the effect, or null when refused.
    virtual engine::Handle<audio::AudioSource> PlayEffect(std::string_view vName, float vDecreaseMusicRate = 1,
                                                          bool withLoop = false,
                                                          std::string_view vFolder = "Sound/Effect/",
                                                          bool withFadeIn = false) = 0;
    virtual void PauseEffect() = 0;
    virtual void UnPauseEffect() = 0;
    virtual void StopEffect() = 0;
    virtual void StopOneEffect(std::string_view audioName, engine::SceneObject* go = nullptr, bool withFadeOut = false,
                               float fadeOutTime = 0.5f) = 0;
    virtual void Play3DEffect(std::string_view vName, engine::SceneObject* go, float minDist = 0.2f,
                              float maxDist = 2, bool withLoop = false,
                              std::string_view vFolder = "Sound/Effect/") = 0;
    // The clip of the voice line played, or null when refused.
    virtual std::shared_ptr<audio::AudioClip> PlaySpeak(std::string_view vName,
                                                        std::string_view vFolder = "Sound/Speak/") = 0;
    virtual void PauseSpeak() = 0;
    virtual void UnPauseSpeak() = 0;
    virtual void StopSpeak() = 0;
    virtual void Pause() = 0;
    virtual void UnPause() = 0;
    virtual void SetMusicDisable(bool isDisable, std::string_view replayName = "") = 0;
    virtual void SetSpeakDisable(bool isDisable) = 0;
    virtual void SetEffectDisable(bool isDisable) = 0;
    virtual void PreloadEffect(std::string_view effectPath) = 0;
    virtual void RemoveCacheEffect() = 0;
    // Seconds; 0 when there is no clip at the path.
    virtual float GetAudioLength(std::string_view audioPath) = 0;

protected:
    static inline engine::Handle<AudioManager> instance;
};

}  // namespace BX
