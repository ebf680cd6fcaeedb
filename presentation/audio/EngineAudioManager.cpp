/*
 * Plays music, voice lines, local files and pooled effects through sources on the host object, and
 * 3-D effects through sources on the objects they belong to. A play call checks the flags that may
 * refuse it, gets its clip, ends any fade on the source it takes, then sets the source up and
 * starts it. A sound may duck the others: MomentLowVolume lowers them and timed routines raise
 * them again, computed from the full levels kept in mEffectVolume and mMuiscVolume. Recoveries,
 * file loads and fades are held in separate routine groups, so one kind can be cancelled without
 * the others.
 */
#include "presentation/audio/EngineAudioManager.h"

#include <algorithm>

#include "content/resources/ResourceManager.h"
#include "foundation/framedriver/YieldHelper.h"
#include "foundation/text/BXStringExtension.h"
#include "platform/audio/AudioClipRequest.h"
#include "presentation/audio/AudioFadeIn.h"
#include "presentation/audio/AudioFadeOut.h"

namespace BX {
namespace {
constexpr std::string_view kMusicFolder = "Sound/Music/";
constexpr float kReusedFadeIn = 0.5f;  // a pooled source taken again
constexpr float kNewFadeIn = 2.5f;     // a source just added to the pool
}  // namespace

// ---- creation ----

void EngineAudioManager::Awake() {
    // This order (IM, voice, music) is the order of the sources on the host object.
    mAudioSourceIM = MakeSource(sceneObject(), false);
    mAudioSourceNpcSpeak = MakeSource(sceneObject(), false);
    mAudioSourceMainMusic = MakeSource(sceneObject(), true);
    // The setters write through to the sources, so these must exist first. The voice gets no
    // volume here; PlaySpeak sets it before each line.
    SetMusicVolume(1);
    SetEffectVolume(1);
}

// Routines are stopped before the sources, so no file load that is still running can start a sound
// afterwards and no recovery can change a volume.
void EngineAudioManager::OnDisable() {
    recoveries_.StopAll(*this);
    imLoads_.StopAll(*this);
    fades_.StopAll(*this);
    for (const SourceRef* fixed : {&mAudioSourceMainMusic, &mAudioSourceNpcSpeak, &mAudioSourceIM})
        if (audio::AudioSource* s = fixed->Get()) s->Stop();
    for (const auto* list : {&mAudioSourceEffects, &m3DAudioSourceEffects})
        for (const SourceRef& ref : *list)
            if (audio::AudioSource* s = ref.Get()) s->Stop();
}

// Play-on-awake is turned off so that a source makes no sound until Play is called on it. Callers
// keep the result as a handle, because the source can be destroyed along with its object.
audio::AudioSource* EngineAudioManager::MakeSource(engine::SceneObject* on, bool loop) {
    auto* s = on->AddComponent<audio::AudioSource>();
    s->SetPlayOnAwake(false);
    s->SetLoop(loop);
    s->SetBypassEffects(true);
    s->SetBypassListenerEffects(true);
    s->SetBypassReverbZones(true);
    return s;
}

std::shared_ptr<audio::AudioClip> EngineAudioManager::LoadClip(const std::string& path, bool needCache) {
    ResourceManager* rm = ResourceManager::Instance();
    // Without a resource manager this gives null, which callers treat like a clip that was not
    // found.
    return rm ? rm->Load<audio::AudioClip>(path, needCache) : nullptr;
}

// With the folder "Sound/Effect/", both "click" and "Sound/Effect/click" give
// "Sound/Effect/click". When alwaysPrefixed is set, as for voice and 3-D effects, the second form
// would get the folder twice, so those names must come without it. No separator is added: the
// folder has to end with its slash.
std::string EngineAudioManager::PathIn(std::string_view folder, std::string_view name, bool alwaysPrefixed) {
    if (!alwaysPrefixed && BXStringExtension::BXStartsWith(name, folder)) return std::string(name);
    std::string path(folder);
    path += name;
    return path;
}

// Erases from both lists, so it must not be called while either is being iterated.
void EngineAudioManager::DropDestroyedSources() {
    auto dead = [](const SourceRef& ref) { return ref.Get() == nullptr; };
    std::erase_if(mAudioSourceEffects, dead);
    std::erase_if(m3DAudioSourceEffects, dead);
}

// ---- properties and volumes ----

float EngineAudioManager::CurrentMusicLength() const {
    const audio::AudioSource* music = mAudioSourceMainMusic.Get();
    auto clip = music ? music->clip() : nullptr;
    return clip ? clip->length() : 0.0f;
}

// Reaches the pooled effects and the local-file source, not the voice or the 3-D effects. During a
// duck this puts them at the full new level at once, and recovery steps still to come are computed
// from that new level.
void EngineAudioManager::SetEffectVolume(float vValue) {
    mEffectVolume = vValue;
    for (const SourceRef& ref : mAudioSourceEffects)
        if (audio::AudioSource* s = ref.Get()) s->SetVolume(vValue);
    if (audio::AudioSource* im = mAudioSourceIM.Get()) im->SetVolume(vValue);
}

void EngineAudioManager::SetMusicVolume(float vValue) {
    mMuiscVolume = vValue;
    if (audio::AudioSource* music = mAudioSourceMainMusic.Get()) music->SetVolume(vValue);
}

// The argument is not used on purpose: the voice always plays at the effect volume, and
// scripts that pass something else rely on that.
void EngineAudioManager::SetSpeakVolume(float /*vValue*/) {
    if (audio::AudioSource* voice = mAudioSourceNpcSpeak.Get()) voice->SetVolume(mEffectVolume);
}

void EngineAudioManager::SetVolume(float vValue) {
    SetEffectVolume(vValue);
    SetMusicVolume(vValue);
}

// Leaves the stored levels alone, so unmuting returns to them without having to remember anything.
void EngineAudioManager::MuteAudio(bool isMute) { MomentSetVolume(isMute ? 0.0f : 1.0f); }

// ---- music ----

void EngineAudioManager::PlayMusic(std::string_view vName, bool vIsLoop, float delay, std::string_view vFolder) {
    if (Refused() || mIsPause || mIsMusicPaused || mIsMusicDisabled) return;
    // Asking for the current track again does not restart it. The name also stays after a
    // non-looping track has run out, so that track needs a StopMusic before it can be played
    // again.
    if (mBgMusicName && *mBgMusicName == vName) return;
    auto clip = LoadClip(PathIn(vFolder, vName, false));
    audio::AudioSource* music = mAudioSourceMainMusic.Get();
    if (!clip || !music) return;
    // A fade-out still running would otherwise go on lowering the volume and then stop the new
    // track.
    EndFadeOn(music);
    music->SetLoop(vIsLoop);
    music->SetClip(clip);
    if (delay > 0)
        music->PlayDelayed(delay);
    else
        music->Play();
    // Set only once the track has started, so a failed load keeps the previous name. It is the
    // name as passed, not the full path, so a track asked for with and without its folder counts
    // as two different names.
    mBgMusicName = std::string(vName);
}

void EngineAudioManager::StopMusic(bool withFadeOut, float fadeOutTime) {
    audio::AudioSource* music = mAudioSourceMainMusic.Get();
    if (withFadeOut) {
        // The name is forgotten when the fade ends, so the track can be played again.
        StartFadeOut(music, FadeOutMusic(music, fadeOutTime));
        return;
    }
    if (music) music->Stop();
    mBgMusicName.reset();
}

engine::Routine EngineAudioManager::FadeOutMusic(SourceRef music, float fadeOutTime) {
    // The name is cleared only after the inner fade has finished; until then PlayMusic ignores a
    // request for the same track.
    co_yield AudioFadeOut::FadeOut(music, fadeOutTime);
    mBgMusicName.reset();
}

void EngineAudioManager::PauseMusic() { SetPaused(mIsMusicPaused, mAudioSourceMainMusic, true); }
void EngineAudioManager::UnPauseMusic() { SetPaused(mIsMusicPaused, mAudioSourceMainMusic, false); }

// The flag is the caller's member, passed by reference, and it changes even when the source is
// gone. A repeated pause or resume returns early and never reaches the source.
void EngineAudioManager::SetPaused(bool& flag, const SourceRef& source, bool pause) {
    if (flag == pause) return;
    flag = pause;
    if (audio::AudioSource* s = source.Get()) pause ? s->Pause() : s->UnPause();
}

bool EngineAudioManager::isPlaying() const {
    const audio::AudioSource* music = mAudioSourceMainMusic.Get();
    return music && music->isPlaying();
}

// ---- local files (IM) ----

void EngineAudioManager::PlayEffectIM(std::string_view vPath, float vDecreaseMusicRate, audio::AudioType nAudioType) {
    if (Refused() || mIsPause || mIsEffectDisabled || vPath.empty()) return;
    // The path is copied into an owned string because the routine outlives the caller's
    // string_view.
    imLoads_.Start(*this, LoadFileIM("file://" + std::string(vPath), vDecreaseMusicRate, nAudioType));
}

engine::Routine EngineAudioManager::LoadFileIM(std::string url, float rate, audio::AudioType type) {
    auto request = audio::AudioClipRequest::GetAudioClip(std::move(url), type);
    co_yield request->SendWebRequest();
    // Failures are silent: the file plays nothing and ducks nothing.
    if (request->isNetworkError()) co_return;
    auto clip = request->clip();
    // Fetched after the wait, since the source may have been destroyed while the file was loading.
    audio::AudioSource* im = mAudioSourceIM.Get();
    if (!clip || !im) co_return;
    // Ducking lowers this source as well, so it has to come before the SetVolume below, which puts
    // the new sound back at the full effect level.
    MomentLowVolume(rate, clip->length());
    im->Stop();
    im->SetClip(clip);
    im->SetVolume(mEffectVolume);
    im->Play();
}

void EngineAudioManager::StopEffectIM() {
    if (audio::AudioSource* im = mAudioSourceIM.Get()) im->Stop();
    // A file still loading must not start after the stop.
    imLoads_.StopAll(*this);
    recoveries_.StopAll(*this);
    if (Refused()) return;
    // The pending recovery was timed to the clip's full length; this one has no delay, so the
    // other sounds start to come back now.
    recoveries_.Start(*this, RecoverVolume(0));
}

// ---- effects ----

EngineAudioManager::SourceRef EngineAudioManager::PlayEffect(std::string_view vName, float vDecreaseMusicRate,
                                                             bool withLoop, std::string_view vFolder,
                                                             bool withFadeIn) {
    // The flags are tested here as well as in the overload below, so a refused effect does not
    // load its clip.
    if (Refused() || mIsPause || mIsEffectPaused || mIsEffectDisabled) return {};
    return PlayEffect(LoadClip(PathIn(vFolder, vName, false)), vDecreaseMusicRate, withLoop, withFadeIn);
}

EngineAudioManager::SourceRef EngineAudioManager::PlayEffect(const std::shared_ptr<audio::AudioClip>& clip,
                                                             float vDecreaseMusicRate, bool withLoop,
                                                             bool withFadeIn) {
    if (Refused() || mIsPause || mIsEffectPaused || mIsEffectDisabled || !clip) return {};
    // Ducks the others first, so the new sound itself starts at the full effect volume.
    MomentLowVolume(vDecreaseMusicRate, clip->length());
    audio::AudioSource* source = nullptr;
    float fadeTime = kReusedFadeIn;
    // Takes the first idle source and adds one only when all are busy, so the pool grows to the
    // largest number of effects that have played at once. Three overlapping effects leave three
    // sources, and a later one reuses whichever is idle.
    for (const SourceRef& ref : mAudioSourceEffects) {
        audio::AudioSource* s = ref.Get();
        if (s && !s->isPlaying()) {
            source = s;
            break;
        }
    }
    if (source) {
        // A fade left over from the source's last sound would otherwise keep changing the volume
        // of this one.
        EndFadeOn(source);
        source->SetLoop(withLoop);
    } else {
        source = MakeSource(sceneObject(), withLoop);
        mAudioSourceEffects.emplace_back(source);
        fadeTime = kNewFadeIn;
    }
    source->SetClip(clip);
    // Set on every play, because a reused source may still carry a ducked or faded level.
    source->SetVolume(withFadeIn ? 0.0f : mEffectVolume);
    source->Play();
    if (withFadeIn) fades_.Start(*this, AudioFadeIn::FadeIn(source, fadeTime, mEffectVolume), {source});
    return source;
}

// Only raises the flag: new effects are refused while those already sounding play on.
void EngineAudioManager::PauseEffect() { mIsEffectPaused = true; }

void EngineAudioManager::UnPauseEffect() {
    if (!mIsEffectPaused) return;
    mIsEffectPaused = false;
    DropDestroyedSources();
    for (const auto* list : {&mAudioSourceEffects, &m3DAudioSourceEffects})
        for (const SourceRef& ref : *list)
            if (audio::AudioSource* s = ref.Get()) s->UnPause();
    if (audio::AudioSource* im = mAudioSourceIM.Get()) im->UnPause();
}

// The sources stay in their lists, stopped and ready for reuse. A local-file sound is not
// affected; StopEffectIM ends that.
void EngineAudioManager::StopEffect() {
    DropDestroyedSources();
    for (const auto* list : {&mAudioSourceEffects, &m3DAudioSourceEffects})
        for (const SourceRef& ref : *list)
            if (audio::AudioSource* s = ref.Get()) s->Stop();
}

void EngineAudioManager::StopOneEffect(std::string_view audioName, engine::SceneObject* go, bool withFadeOut,
                                       float fadeOutTime) {
    // Compares the clip's own name, not the path it was loaded from. A missing source or a source
    // without a clip never matches.
    auto named = [audioName](const audio::AudioSource* s) {
        auto clip = s ? s->clip() : nullptr;
        return clip && clip->name() == audioName;
    };
    // With an object given, only the first matching source on it is stopped, whether or not the
    // manager made it. Without one, every match in both lists is stopped.
    if (go) {
        for (audio::AudioSource* s : go->GetComponents<audio::AudioSource>()) {
            if (!named(s)) continue;
            StopOrFadeOut(s, withFadeOut, fadeOutTime);
            return;
        }
        return;
    }
    DropDestroyedSources();
    for (const auto* list : {&mAudioSourceEffects, &m3DAudioSourceEffects})
        for (const SourceRef& ref : *list)
            if (audio::AudioSource* s = ref.Get(); named(s)) StopOrFadeOut(s, withFadeOut, fadeOutTime);
}

void EngineAudioManager::StopOrFadeOut(audio::AudioSource* source, bool withFadeOut, float fadeOutTime) {
    if (withFadeOut)
        StartFadeOut(source, AudioFadeOut::FadeOut(source, fadeOutTime));
    else
        source->Stop();
}

void EngineAudioManager::StartFadeOut(audio::AudioSource* source, engine::Routine fade) {
    // A second fade-out of the same source first ends the one running, which gives the
    // source its volume back, so the volume it keeps is the one it had before both.
    EndFadeOn(source);
    // The volume is read after EndFadeOn, so it is the restored level and not a half-faded one; -1
    // stands in when there is no source.
    fades_.Start(*this, std::move(fade), {source, source ? source->volume() : -1.0f});
}

void EngineAudioManager::ClearData() {
    // Fades end before the stop, so the sources go back to the pool with their own volume and no
    // routine still working on them.
    for (const auto* list : {&mAudioSourceEffects, &m3DAudioSourceEffects})
        for (const SourceRef& ref : *list) EndFadeOn(ref.Get());
    StopEffect();
    DropDestroyedSources();
}

// ---- 3-D effects ----

void EngineAudioManager::Play3DEffect(std::string_view vName, engine::SceneObject* go, float minDist, float maxDist,
                                      bool withLoop, std::string_view vFolder) {
    // Tested before the load, so a call without an object costs no clip.
    if (!go) return;
    Play3DEffect(LoadClip(PathIn(vFolder, vName, true)), go, minDist, maxDist, withLoop);
}

// 3-D effects are world sounds: the pause and disable flags and the ducking leave them
// alone, and their volume stays as the source has it.
void EngineAudioManager::Play3DEffect(const std::shared_ptr<audio::AudioClip>& clip, engine::SceneObject* go,
                                      float minDist, float maxDist, bool withLoop) {
    if (Refused() || !clip || !go) return;
    audio::AudioSource* source = nullptr;
    // Any idle source on the object will do, including one that the manager did not add.
    for (audio::AudioSource* s : go->GetComponents<audio::AudioSource>()) {
        if (!s->isPlaying()) {
            source = s;
            break;
        }
    }
    const bool added = source == nullptr;
    if (added) {
        source = MakeSource(go, withLoop);
    } else {
        EndFadeOn(source);
        source->SetLoop(withLoop);
    }
    source->SetClip(clip);
    // Set on reused sources too, since they may still hold the settings of an earlier sound.
    source->SetSpatialBlend(1);
    source->SetMinDistance(minDist);
    source->SetMaxDistance(maxDist);
    source->Play();
    // A reused source is either listed already or belongs to the object itself. In the second case
    // it stays out of the list, so StopEffect and UnPauseEffect do not reach it.
    if (added) m3DAudioSourceEffects.emplace_back(source);
}

// ---- voice ----

std::shared_ptr<audio::AudioClip> EngineAudioManager::PlaySpeak(std::string_view vName, std::string_view vFolder) {
    if (Refused() || mIsPause || mIsSpeakPaused || mIsSpeakDisabled || vName.empty()) return nullptr;
    auto clip = LoadClip(PathIn(vFolder, vName, true));
    audio::AudioSource* voice = mAudioSourceNpcSpeak.Get();
    if (!clip || !voice) return nullptr;
    // There is a single voice source, so a new line cuts off the one before it.
    voice->Stop();
    voice->SetClip(clip);
    // Lifts the voice to the full level even if a duck had lowered it.
    voice->SetVolume(mEffectVolume);
    voice->Play();
    return clip;
}

void EngineAudioManager::PauseSpeak() { SetPaused(mIsSpeakPaused, mAudioSourceNpcSpeak, true); }
void EngineAudioManager::UnPauseSpeak() { SetPaused(mIsSpeakPaused, mAudioSourceNpcSpeak, false); }

void EngineAudioManager::StopSpeak() {
    if (audio::AudioSource* voice = mAudioSourceNpcSpeak.Get()) voice->Stop();
}

// ---- pause and switches ----

// Neither touches the voice: a line already playing goes on.
void EngineAudioManager::Pause() {
    mIsPause = true;
    PauseMusic();
    PauseEffect();
}

// Shares its flags with the separate pause calls, so it also lifts a pause that was set by
// PauseMusic or PauseEffect alone.
void EngineAudioManager::UnPause() {
    mIsPause = false;
    UnPauseMusic();
    UnPauseEffect();
}

void EngineAudioManager::SetMusicDisable(bool isDisable, std::string_view replayName) {
    if (isDisable == mIsMusicDisabled) return;
    // Changed before the replay below, because PlayMusic refuses while the flag is set. Disabling
    // went through StopMusic, which forgot the track's name, so the same track can be replayed
    // here.
    mIsMusicDisabled = isDisable;
    if (isDisable)
        StopMusic(false, 0.5f);
    else if (!replayName.empty())
        PlayMusic(replayName, true, 0, kMusicFolder);
}

void EngineAudioManager::SetSpeakDisable(bool isDisable) {
    if (isDisable == mIsSpeakDisabled) return;
    mIsSpeakDisabled = isDisable;
    if (isDisable) StopSpeak();
}

void EngineAudioManager::SetEffectDisable(bool isDisable) {
    if (isDisable == mIsEffectDisabled) return;
    mIsEffectDisabled = isDisable;
    if (isDisable) StopEffect();
}

// ---- clip cache ----

void EngineAudioManager::PreloadEffect(std::string_view effectPath) {
    // A path is listed once per call, duplicates included, so RemoveCacheEffect makes one Unload
    // for each preload.
    PreloadEffectCache.emplace_back(effectPath);
    LoadClip(PreloadEffectCache.back());
}

void EngineAudioManager::RemoveCacheEffect() {
    if (ResourceManager* rm = ResourceManager::Instance())
        for (const std::string& path : PreloadEffectCache) rm->Unload(path);
    PreloadEffectCache.clear();
}

float EngineAudioManager::GetAudioLength(std::string_view audioPath) {
    // The clip is wanted only for its length, so the loader is told not to cache it.
    auto clip = LoadClip(std::string(audioPath), false);
    return clip ? clip->length() : 0.0f;
}

// ---- ducking ----

void EngineAudioManager::MomentSetVolume(float v) {
    if (audio::AudioSource* music = mAudioSourceMainMusic.Get()) music->SetVolume(mMuiscVolume * v);
    const float effect = mEffectVolume * v;
    if (audio::AudioSource* voice = mAudioSourceNpcSpeak.Get()) voice->SetVolume(effect);
    if (audio::AudioSource* im = mAudioSourceIM.Get()) im->SetVolume(effect);
    for (const SourceRef& ref : mAudioSourceEffects)
        if (audio::AudioSource* s = ref.Get()) s->SetVolume(effect);
}

void EngineAudioManager::MomentLowVolume(float v, float delay) {
    // Written so that NaN ducks nothing: a NaN level would never recover.
    if (!(v < 1) || !(delay > 0)) return;
    mMomentVolume = v;
    MomentSetVolume(v);
    // Recoveries of earlier sounds are cancelled, or a shorter one would raise the volumes in the
    // middle of this duck. The latest ducking sound alone decides when they return.
    recoveries_.StopAll(*this);
    recoveries_.Start(*this, RecoverVolume(delay));
}

// Waits out the sound, then starts one routine for every tenth above the ducked level. After a
// duck to 0.2 these are the eight levels 0.3 to 1.0. A duck is always below 1, so the full level
// is among them.
engine::Routine EngineAudioManager::RecoverVolume(float delay) {
    co_yield Yield::YieldHelper::GetWaitForSeconds(delay);
    for (int i = 1; i <= 10; ++i) {
        const float level = static_cast<float>(i) / 10.0f;
        // Started in the same group, so a new duck cancels the single steps as well as the wait
        // before them.
        if (level > mMomentVolume) recoveries_.Start(*this, SlowRecoverVolume(level));
    }
}

// The level doubles as the wait in seconds. The routines start together, so 0.3 is reached after
// 0.3 s, 0.4 after 0.4 s, and the full volume one second after the delay ended.
engine::Routine EngineAudioManager::SlowRecoverVolume(float v) {
    co_yield Yield::YieldHelper::GetWaitForSeconds(v);
    MomentSetVolume(v);
}

}  // namespace BX
