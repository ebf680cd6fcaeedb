#pragma once
// The audio manager on the engine's audio sources: one music source, one voice source,
// one source for local files (IM), a pool of 2-D effect sources that grows whenever all
// are busy, and 3-D effects on sources of given objects. An effect or a local file may
// duck everything else for its length; the volume then climbs back in tenths. Volumes
// start at 1 and nothing is paused or disabled; nothing is stored. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "presentation/audio/AudioManager.h"
#include "presentation/audio/detail/RoutineSet.h"

namespace BX {

class EngineAudioManager : public AudioManager {
public:
    using SourceRef = engine::Handle<audio::AudioSource>;

    const std::optional<std::string>& EffectName() const override { return mEffectName; }
    void SetEffectName(std::optional<std::string> name) override { mEffectName = std::move(name); }
    const std::optional<std::string>& MusicName() const override { return mMusicName; }
    void SetMusicName(std::optional<std::string> name) override { mMusicName = std::move(name); }
    float CurrentMusicLength() const override;
    bool IsEffectEnabled() const override { return !mIsEffectDisabled; }
    bool IsMusicEnabled() const override { return !mIsMusicDisabled; }

    float GetEffectVolume() const override { return mEffectVolume; }
    void SetEffectVolume(float vValue = 1) override;
    float GetMusicVolume() const override { return mMuiscVolume; }
    void SetMusicVolume(float vValue = 1) override;
    void SetSpeakVolume(float vValue = 1) override;

    void PlayMusic(std::string_view vName, bool vIsLoop = true, float delay = 0,
                   std::string_view vFolder = "Sound/Music/") override;
    void StopMusic(bool withFadeOut = false, float fadeOutTime = 0.5f) override;
    void PlayEffectIM(std::string_view vPath, float vDecreaseMusicRate = 0.2f,
                      audio::AudioType nAudioType = audio::AudioType::WAV) override;
    void StopEffectIM() override;
    SourceRef PlayEffect(std::string_view vName, float vDecreaseMusicRate = 1, bool withLoop = false,
                         std::string_view vFolder = "Sound/Effect/", bool withFadeIn = false) override;
    void PauseEffect() override;
    void UnPauseEffect() override;
    void StopEffect() override;
    void StopOneEffect(std::string_view audioName, engine::SceneObject* go = nullptr, bool withFadeOut = false,
                       float fadeOutTime = 0.5f) override;
    void Play3DEffect(std::string_view vName, engine::SceneObject* go, float minDist = 0.2f, float maxDist = 2,
                      bool withLoop = false, std::string_view vFolder = "Sound/Effect/") override;
    std::shared_ptr<audio::AudioClip> PlaySpeak(std::string_view vName,
                                                std::string_view vFolder = "Sound/Speak/") override;
    void PauseSpeak() override;
    void UnPauseSpeak() override;
    void StopSpeak() override;
    void Pause() override;
    void UnPause() override;
    void SetMusicDisable(bool isDisable, std::string_view replayName = "") override;
    void SetSpeakDisable(bool isDisable) override;
    void SetEffectDisable(bool isDisable) override;
    void PreloadEffect(std::string_view effectPath) override;
    void RemoveCacheEffect() override;
    float GetAudioLength(std::string_view audioPath) override;

    // Momentary volume 0 when muting, else 1 (the stored volumes stay).
    void MuteAudio(bool isMute = false);
    void SetVolume(float vValue = 1);
    void PauseMusic();
    void UnPauseMusic();
    bool isPlaying() const;
    // The music as last passed to PlayMusic; nullopt after a stop.
    const std::optional<std::string>& getBgMusicName() const { return mBgMusicName; }
    // Stops the effects and their fades, and forgets destroyed sources. Ducking recovery,
    // a music fade-out and a pending local file go on.
    void ClearData();
    SourceRef PlayEffect(const std::shared_ptr<audio::AudioClip>& clip, float vDecreaseMusicRate = 1,
                         bool withLoop = false, bool withFadeIn = false);
    void Play3DEffect(const std::shared_ptr<audio::AudioClip>& clip, engine::SceneObject* go, float minDist = 0.2f,
                      float maxDist = 2, bool withLoop = false);

    // What tests and tools read.
    audio::AudioSource* MusicSource() const { return mAudioSourceMainMusic.Get(); }
    audio::AudioSource* SpeakSource() const { return mAudioSourceNpcSpeak.Get(); }
    audio::AudioSource* IMSource() const { return mAudioSourceIM.Get(); }
    const std::vector<SourceRef>& EffectSources() const { return mAudioSourceEffects; }
    const std::vector<SourceRef>& Effect3DSources() const { return m3DAudioSourceEffects; }
    float MomentVolume() const { return mMomentVolume; }
    const std::vector<std::string>& PreloadedEffects() const { return PreloadEffectCache; }

protected:
    void Awake() override;
    // A disabled manager (one replaced by a forced registration) stops its sounds and
    // routines, and refuses new sounds until it is enabled again.
    void OnDisable() override;

private:
    audio::AudioSource* MakeSource(engine::SceneObject* on, bool loop);
    std::shared_ptr<audio::AudioClip> LoadClip(const std::string& path, bool needCache = true);
    static std::string PathIn(std::string_view folder, std::string_view name, bool alwaysPrefixed);
    bool Refused() const { return !isActiveAndEnabled(); }
    void DropDestroyedSources();
    // Pauses or resumes the source behind its flag; nothing when the flag already says so.
    static void SetPaused(bool& flag, const SourceRef& source, bool pause);
    void StopOrFadeOut(audio::AudioSource* source, bool withFadeOut, float fadeOutTime);
    void StartFadeOut(audio::AudioSource* source, engine::Routine fade);
    // A source taken for a new sound: a fade still running on it would act on that sound.
    void EndFadeOn(audio::AudioSource* source) { fades_.StopOn(*this, source); }

    void MomentSetVolume(float v);
    void MomentLowVolume(float v, float delay);
    engine::Routine RecoverVolume(float delay);
    engine::Routine SlowRecoverVolume(float v);
    engine::Routine LoadFileIM(std::string url, float rate, audio::AudioType type);
    engine::Routine FadeOutMusic(SourceRef music, float fadeOutTime);

    std::vector<SourceRef> mAudioSourceEffects;
    std::vector<SourceRef> m3DAudioSourceEffects;
    SourceRef mAudioSourceMainMusic;
    SourceRef mAudioSourceNpcSpeak;
    SourceRef mAudioSourceIM;
    std::optional<std::string> mBgMusicName = std::string();
    float mMuiscVolume = 1;
    float mEffectVolume = 1;
    float mMomentVolume = 0;
    bool mIsPause = false;
    bool mIsMusicDisabled = false;
    bool mIsEffectDisabled = false;
    bool mIsSpeakDisabled = false;
    bool mIsMusicPaused = false;
    bool mIsEffectPaused = false;
    bool mIsSpeakPaused = false;
    std::optional<std::string> mEffectName;
    std::optional<std::string> mMusicName;
    std::vector<std::string> PreloadEffectCache;

    // Each kind is stopped on its own (see detail/RoutineSet.h).
    detail::RoutineSet recoveries_;  // RecoverVolume and SlowRecoverVolume
    detail::RoutineSet imLoads_;     // LoadFileIM
    detail::RoutineSet fades_;       // FadeIn and FadeOut, by source
};

}  // namespace BX
