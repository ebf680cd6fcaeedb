/*
 * Checks the audio manager's own state and its channels: music, pooled effects, voice lines, the
 * IM source and positional effects. The fixture's SetUp makes the manager through Instance() and
 * hands it over as am, and its loader records every asset key asked for, so tests can see both
 * what was requested and what plays. Flags for pausing and disabling decide which channels accept
 * a new sound, and the tests check each against the others. The last two cover the manager's life:
 * replacement by a forced registration, and the refusal to make one while the engine quits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/singleton/SingletonHostObject.h"
#include "platform/engine/Log.h"
#include "tests/presentation/audio/AudioFixture.h"
#include "tests/support/TempDir.h"

namespace {

using audio::AudioSource;
using audiotest::AudioWorld;
using audiotest::kDt;

using AudioManagerTest = AudioWorld;

TEST_F(AudioManagerTest, CreationMakesTheIMVoiceAndMusicSourcesInThatOrderOnTheHostObject) {
    EXPECT_EQ(BX::AudioManager::Instance(), am) << "one manager";
    engine::SceneObject* host = BX::SingletonHostObject::sharedSceneObject();
    EXPECT_EQ(am->sceneObject(), host);
    // GetComponents lists components in the order they were added, which is how the creation order
    // becomes visible.
    auto sources = host->GetComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0], am->IMSource());
    EXPECT_EQ(sources[1], am->SpeakSource());
    EXPECT_EQ(sources[2], am->MusicSource());
    for (AudioSource* s : sources) {
        EXPECT_FALSE(s->playOnAwake());
        EXPECT_TRUE(s->bypassEffects() && s->bypassListenerEffects() && s->bypassReverbZones());
        EXPECT_FLOAT_EQ(s->volume(), 1.0f);
        EXPECT_FALSE(s->isPlaying());
    }
    // Only the music source loops from the start; the other two play a sound once.
    EXPECT_EQ(sources[2]->loop(), true);
    EXPECT_EQ(sources[0]->loop() || sources[1]->loop(), false);

    EXPECT_FLOAT_EQ(am->GetMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(am->GetEffectVolume(), 1.0f);
    EXPECT_TRUE(am->IsMusicEnabled() && am->IsEffectEnabled());
    // The music name starts as an empty string, while StopMusic leaves it without a value. Code
    // that reads the name must handle both.
    EXPECT_EQ(am->getBgMusicName(), std::optional<std::string>(""));
    EXPECT_EQ(am->EffectName(), std::nullopt);
    EXPECT_EQ(am->MusicName(), std::nullopt);
    EXPECT_FLOAT_EQ(am->CurrentMusicLength(), 0.0f);
    EXPECT_FLOAT_EQ(am->MomentVolume(), 0.0f);
    EXPECT_TRUE(am->EffectSources().empty());

    am->SetEffectName("ClickSound");  // plain storage
    EXPECT_EQ(am->EffectName(), std::optional<std::string>("ClickSound"));
}

// What every operation does when called with its defaults.
TEST_F(AudioManagerTest, TheDefaultsOfEveryOperation) {
    // C++ takes default arguments from the static type of the pointer, so calls through m use the
    // defaults declared in AudioManager, whatever the derived class declares.
    BX::AudioManager* m = BX::AudioManager::Instance();  // through the public face
    m->PlayMusic("bgm.wav");  // loops, at once, under "Sound/Music/"
    EXPECT_TRUE(Playing(am->MusicSource()));
    EXPECT_TRUE(am->MusicSource()->loop());
    EXPECT_EQ(ClipOf(am->MusicSource()), "bgm");
    EXPECT_FLOAT_EQ(m->CurrentMusicLength(), 4.0f);

    auto click = m->PlayEffect("click.wav");  // no duck, no loop, "Sound/Effect/", no fade
    ASSERT_TRUE(click);
    EXPECT_FALSE(click->loop());
    EXPECT_FLOAT_EQ(click->volume(), 1.0f);
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 1.0f) << "rate 1 ducks nothing";

    engine::SceneObject* shelf = engine::SceneObject::Create("Shelf");
    m->Play3DEffect("click.wav", shelf);  // 0.2 .. 2, no loop, "Sound/Effect/"
    AudioSource* positional = shelf->GetComponent<AudioSource>();
    ASSERT_NE(positional, nullptr);
    EXPECT_TRUE(positional->isPlaying());
    EXPECT_FLOAT_EQ(positional->spatialBlend(), 1.0f);
    EXPECT_FLOAT_EQ(positional->minDistance(), 0.2f);
    EXPECT_FLOAT_EQ(positional->maxDistance(), 2.0f);
    EXPECT_FALSE(positional->loop());

    // The name given is the clip's, without folder or extension; the pooled source and the one on
    // the shelf both hold that clip.
    m->StopOneEffect("click");  // every source with the clip, no fade
    EXPECT_FALSE(click->isPlaying());
    EXPECT_FALSE(positional->isPlaying());

    EXPECT_NE(m->PlaySpeak("hello.wav"), nullptr);  // "Sound/Speak/"
    EXPECT_EQ(ClipOf(am->SpeakSource()), "hello");

    m->StopMusic();  // at once, and the name is forgotten
    EXPECT_FALSE(Playing(am->MusicSource()));
    EXPECT_EQ(am->getBgMusicName(), std::nullopt);

    m->SetMusicVolume(0.3f);
    m->SetEffectVolume(0.3f);
    am->SetVolume();  // both back to 1
    EXPECT_FLOAT_EQ(m->GetMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(m->GetEffectVolume(), 1.0f);
    am->MuteAudio(true);
    am->MuteAudio();  // unmutes
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 1.0f);

    // Disabling and enabling again without a name must leave the music silent, since the switch
    // back replays only a track named in the call.
    m->SetMusicDisable(true);
    m->SetMusicDisable(false);  // no track named: nothing replays
    EXPECT_FALSE(Playing(am->MusicSource()));
}

TEST_F(AudioManagerTest, MusicAndEffectsArePrefixedUnlessTheyStartWithTheFolder3DAndVoiceAlways) {
    engine::SceneObject* shelf = engine::SceneObject::Create("Shelf");
    // why labels the trace of a failing row, call makes one request, and key is the asset key the
    // loader must then receive.
    struct Case {
        const char* why;
        std::function<void()> call;
        const char* key;
    };
    // Keys reach the loader in lower case with the bundle's root in front, whatever case the
    // caller wrote. Some of the files do not exist, which is fine, because only the request is
    // checked. The music names all differ, so none is skipped as already playing.
    const Case cases[] = {
        {"bare music name", [&] { am->PlayMusic("bgm.wav"); }, "assets/bxresources/sound/music/bgm.wav"},
        {"music name with its folder", [&] { am->PlayMusic("Sound/Music/other.wav"); },
         "assets/bxresources/sound/music/other.wav"},
        {"music from another folder", [&] { am->PlayMusic("x.wav", true, 0, "Sound/Speak/"); },
         "assets/bxresources/sound/speak/x.wav"},
        {"the prefix test is exact (case matters)", [&] { am->PlayMusic("sound/music/bgm.wav"); },
         "assets/bxresources/sound/music/sound/music/bgm.wav"},
        {"bare effect name", [&] { am->PlayEffect("click.wav"); }, "assets/bxresources/sound/effect/click.wav"},
        {"effect with its folder", [&] { am->PlayEffect("Sound/Effect/coin.wav"); },
         "assets/bxresources/sound/effect/coin.wav"},
        {"3-D effects are always prefixed", [&] { am->Play3DEffect("Sound/Effect/long.wav", shelf); },
         "assets/bxresources/sound/effect/sound/effect/long.wav"},
        {"voice lines are always prefixed", [&] { am->PlaySpeak("Sound/Speak/hello.wav"); },
         "assets/bxresources/sound/speak/sound/speak/hello.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Cleared before each call, so the size check proves that a call asks for one key and
        // tries no second path.
        loader.loads.clear();
        c.call();
        ASSERT_EQ(loader.loads.size(), 1u);
        EXPECT_EQ(loader.loads[0], c.key);
    }
    // The doubled folder names no clip in the bundle, so the 3-D call and the voice line both
    // failed: the shelf got no source and the voice source no clip.
    EXPECT_EQ(shelf->GetComponent<AudioSource>(), nullptr) << "a missing 3-D clip adds no source";
    EXPECT_EQ(ClipOf(am->SpeakSource()), "");
}

// The comparison is on the name as passed, not on the clip it leads to. A second bgm.wav is
// ignored, while the same clip with its folder in front starts again and becomes the stored name.
TEST_F(AudioManagerTest, TheSameMusicNamePlaysOnceAndADifferentNameRestartsTheSource) {
    am->PlayMusic("bgm.wav");
    am->PlayMusic("bgm.wav");
    EXPECT_EQ(Starts("bgm"), 1);
    am->PlayMusic("Sound/Music/bgm.wav");  // the same clip under another name
    EXPECT_EQ(Starts("bgm"), 2);
    EXPECT_EQ(am->getBgMusicName(), std::optional<std::string>("Sound/Music/bgm.wav"));

    am->PlayMusic("other.wav", false, 0.5f);
    EXPECT_FALSE(am->MusicSource()->loop());
    // A delay above 0 goes through PlayDelayed, which the log records as an event of its own with
    // the delay.
    EXPECT_EQ(audio::AudioLog::Events().back().kind, audio::AudioEventKind::PlayDelayed);
    EXPECT_FLOAT_EQ(audio::AudioLog::Events().back().delay, 0.5f);

    // The load comes before any change, so after a failure the old clip and the old name stay
    // together.
    am->PlayMusic("missing.wav");
    EXPECT_EQ(ClipOf(am->MusicSource()), "other") << "a missing clip changes nothing";
    EXPECT_EQ(am->getBgMusicName(), std::optional<std::string>("other.wav"));
}

// Which channels take a new sound under each flag.
TEST_F(AudioManagerTest, PausedAndDisabledChannelsRefuseNewSounds) {
    bxtest::TempDir dir;
    const std::string imFile = dir.Write("voice.wav", bxtest::WavOfSeconds(1));
    engine::SceneObject* shelf = engine::SceneObject::Create("Shelf");
    // Silences the channels between rows. StopMusic also forgets the name, without which the next
    // bgm.wav would be ignored as already playing. The IM source is stopped directly, because
    // StopEffectIM would also start a volume recovery.
    auto stopAll = [&] {
        am->StopMusic();
        am->StopEffect();
        am->StopSpeak();
        am->IMSource()->Stop();
    };
    // Whether each channel should take a new sound while the row's flag is set.
    struct Allowed {
        bool music, effect, speak, im;
    };
    // clear must undo set completely, since all rows run on the same manager and a flag left
    // behind would spoil the next row.
    struct Row {
        const char* flag;
        std::function<void()> set, clear;
        Allowed allowed;
    };
    // Pause closes all four channels and the other flags one, except SetEffectDisable, which also
    // closes the IM source. PauseEffect leaves that source open, so the two effect flags are not
    // interchangeable.
    const Row rows[] = {
        {"none", [] {}, [] {}, {true, true, true, true}},
        {"Pause", [&] { am->Pause(); }, [&] { am->UnPause(); }, {false, false, false, false}},
        {"PauseMusic", [&] { am->PauseMusic(); }, [&] { am->UnPauseMusic(); }, {false, true, true, true}},
        {"SetMusicDisable", [&] { am->SetMusicDisable(true); }, [&] { am->SetMusicDisable(false); },
         {false, true, true, true}},
        {"PauseEffect (the IM source is not an effect here)", [&] { am->PauseEffect(); },
         [&] { am->UnPauseEffect(); }, {true, false, true, true}},
        {"SetEffectDisable", [&] { am->SetEffectDisable(true); }, [&] { am->SetEffectDisable(false); },
         {true, false, true, false}},
        {"PauseSpeak", [&] { am->PauseSpeak(); }, [&] { am->UnPauseSpeak(); }, {true, true, false, true}},
        {"SetSpeakDisable", [&] { am->SetSpeakDisable(true); }, [&] { am->SetSpeakDisable(false); },
         {true, true, false, true}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.flag);
        stopAll();
        r.set();
        am->PlayMusic("bgm.wav");
        // The returned handle is empty when the effect was refused, so its truth value is the
        // answer.
        const bool effect = static_cast<bool>(am->PlayEffect("click.wav"));
        const bool speak = am->PlaySpeak("hello.wav") != nullptr;
        am->PlayEffectIM(imFile);
        am->Play3DEffect("long.wav", shelf);
        // The IM file is loaded over a frame, so its source can be checked only after a step.
        eng.Step(kDt);
        EXPECT_EQ(Playing(am->MusicSource()), r.allowed.music);
        EXPECT_EQ(effect, r.allowed.effect);
        EXPECT_EQ(speak, r.allowed.speak);
        EXPECT_EQ(Playing(am->IMSource()), r.allowed.im);
        EXPECT_TRUE(Playing(shelf->GetComponent<AudioSource>())) << "3-D effects ignore the flags";
        // An idle source on the object is reused, so stopping it keeps a single source on the
        // shelf and GetComponent finds the one that played in every row.
        shelf->GetComponent<AudioSource>()->Stop();
        r.clear();
    }
}

TEST_F(AudioManagerTest, PauseEffectPausesNothingAndPauseLeavesTheVoice) {
    am->PlayMusic("bgm.wav");
    auto effect = am->PlayEffect("long.wav");
    am->PlaySpeak("hello.wav");
    // PauseEffect only closes the channel to new sounds: the long effect goes on, and click is
    // refused until UnPauseEffect.
    am->PauseEffect();
    EXPECT_TRUE(effect->isPlaying()) << "effects already playing go on";
    EXPECT_FALSE(am->PlayEffect("click.wav"));
    am->UnPauseEffect();
    EXPECT_TRUE(am->PlayEffect("click.wav"));

    engine::SceneObject* shelf = engine::SceneObject::Create("Shelf");
    am->Play3DEffect("long.wav", shelf);
    AudioSource* positional = shelf->GetComponent<AudioSource>();
    // Both effects are paused by hand, not by the manager, and UnPause below still resumes them. A
    // caller that pauses a source itself cannot count on it staying paused.
    positional->Pause();
    effect->Pause();
    am->Pause();
    EXPECT_TRUE(am->MusicSource()->isPaused());
    EXPECT_TRUE(Playing(am->SpeakSource())) << "the voice line goes on";
    am->UnPause();
    EXPECT_TRUE(Playing(am->MusicSource()));
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_TRUE(positional->isPlaying());
    EXPECT_TRUE(Playing(am->SpeakSource()));
}

TEST_F(AudioManagerTest, DisablingStopsAndSwitchingMusicBackOnReplaysANamedLoop) {
    // Started without looping, so the loop seen after the switch back must come from the replay
    // and not from this call.
    am->PlayMusic("bgm.wav", false);
    auto effect = am->PlayEffect("long.wav");
    engine::SceneObject* shelf = engine::SceneObject::Create("Shelf");
    am->Play3DEffect("long.wav", shelf);
    am->PlaySpeak("hello.wav");

    am->SetMusicDisable(true);
    EXPECT_FALSE(Playing(am->MusicSource()));
    EXPECT_EQ(am->getBgMusicName(), std::nullopt);
    EXPECT_FALSE(am->IsMusicEnabled());
    // Disabling effects stops positional ones that are playing, although the same flag does not
    // keep new ones from starting.
    am->SetEffectDisable(true);
    EXPECT_FALSE(effect->isPlaying());
    EXPECT_FALSE(Playing(shelf->GetComponent<AudioSource>()));
    am->SetSpeakDisable(true);
    EXPECT_FALSE(Playing(am->SpeakSource()));

    am->SetEffectDisable(false);
    am->SetSpeakDisable(false);
    EXPECT_FALSE(effect->isPlaying()) << "switching effects back on replays nothing";
    EXPECT_FALSE(Playing(am->SpeakSource()));

    // Disabling forgot the old name, so the caller says what to play when music comes back; it
    // starts looping.
    am->SetMusicDisable(false, "other.wav");
    EXPECT_TRUE(Playing(am->MusicSource()));
    EXPECT_TRUE(am->MusicSource()->loop());
    EXPECT_EQ(ClipOf(am->MusicSource()), "other");
    am->StopMusic();
    // Music is already enabled, so the call changes no flag and the name is not played. Replay
    // happens only on the change from disabled to enabled.
    am->SetMusicDisable(false, "bgm.wav");  // unchanged: nothing
    EXPECT_FALSE(Playing(am->MusicSource()));
    am->SetMusicDisable(true);
    am->SetMusicDisable(true);
    EXPECT_FALSE(am->IsMusicEnabled());
}

TEST_F(AudioManagerTest, VoiceLinesReplaceEachOtherAtTheEffectVolume) {
    EXPECT_EQ(am->PlaySpeak(""), nullptr);
    EXPECT_EQ(am->PlaySpeak("nobody.wav"), nullptr);
    am->SetEffectVolume(0.5f);
    auto clip = am->PlaySpeak("hello.wav");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "hello");
    EXPECT_FLOAT_EQ(am->SpeakSource()->volume(), 0.5f);
    // Half of the 1 s line has played, so a time of 0 after the second call shows a restart of the
    // same clip rather than a call ignored as a repeat.
    Run(0.5f);
    am->PlaySpeak("hello.wav");
    EXPECT_FLOAT_EQ(am->SpeakSource()->time(), 0.0f) << "restarted";
    am->PauseSpeak();
    EXPECT_TRUE(am->SpeakSource()->isPaused());
    am->UnPauseSpeak();
    EXPECT_TRUE(Playing(am->SpeakSource()));
    am->StopSpeak();
    EXPECT_FALSE(Playing(am->SpeakSource()));
}

TEST_F(AudioManagerTest, EffectVolumeReachesPooledAndIMSourcesAtOnceAndTheVoiceLater) {
    am->PlayEffect("long.wav");
    am->PlaySpeak("hello.wav");
    // The voice keeps its old volume until SetSpeakVolume is called or the next line starts, while
    // pooled and IM sources change at once. Music has its own volume and is untouched.
    am->SetEffectVolume(0.5f);
    EXPECT_FLOAT_EQ(am->EffectSources()[0]->volume(), 0.5f);
    EXPECT_FLOAT_EQ(am->IMSource()->volume(), 0.5f);
    EXPECT_FLOAT_EQ(am->SpeakSource()->volume(), 1.0f);
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 1.0f);
    // The argument is ignored: the voice follows the effect volume.
    am->SetSpeakVolume(0.9f);
    EXPECT_FLOAT_EQ(am->SpeakSource()->volume(), 0.5f);
    am->SetMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 0.25f);
}

TEST_F(AudioManagerTest, PreloadedEffectsAreCachedUntilRemovedAndLengthsLoadWithoutCaching) {
    // Preloading takes the full path with its folder, and PlayEffect builds the same path from the
    // bare name, so the play below finds the cached clip.
    am->PreloadEffect("Sound/Effect/coin.wav");
    am->PreloadEffect("Sound/Effect/click.wav");
    EXPECT_EQ(am->PreloadedEffects().size(), 2u);
    // This pointer keeps the clip object in memory, so its state can still be asked for after the
    // cache is emptied. Holding it does not stop the unload: IsLive turns false all the same.
    auto coin = BX::ResourceManager::Instance()->Load<audio::AudioClip>("Sound/Effect/coin.wav");
    ASSERT_NE(coin, nullptr);
    loader.loads.clear();
    am->PlayEffect("coin.wav");
    EXPECT_TRUE(loader.loads.empty()) << "played from the cache";
    am->RemoveCacheEffect();
    EXPECT_TRUE(am->PreloadedEffects().empty());
    EXPECT_FALSE(engine::IsLive(coin.get())) << "unloaded";

    // The length is read by loading the clip, and a clip that cannot be found gives 0. The store
    // has no entry for it afterwards, so asking again means loading again.
    EXPECT_FLOAT_EQ(am->GetAudioLength("Sound/Music/bgm.wav"), 4.0f);
    EXPECT_FLOAT_EQ(am->GetAudioLength("Sound/Music/none.wav"), 0.0f);
    EXPECT_EQ(BX::ResourceManager::Instance()->cache().mainStore().count("Sound/Music/bgm.wav"), 0u);
}

TEST_F(AudioManagerTest, AForcedRegistrationLogsAndReplacesTheManagerWhichFallsSilent) {
    // Adds nothing of its own; a distinct type is enough to tell the new manager from the old one.
    struct Custom final : BX::EngineAudioManager {};
    BX::AudioManager::RegisterCustomManager<Custom>(false);
    EXPECT_EQ(BX::AudioManager::Instance(), am) << "kept without force";

    am->PlayMusic("bgm.wav");
    auto effect = am->PlayEffect("long.wav");
    // Captured only from here, so the single expected error belongs to the forced registration.
    engine::LogCapture log;
    BX::AudioManager::RegisterCustomManager<Custom>(true);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"AudioManager has been generated!"});
    auto* custom = dynamic_cast<Custom*>(BX::AudioManager::Instance());
    ASSERT_NE(custom, nullptr);
    EXPECT_NE(custom, static_cast<BX::AudioManager*>(am));
    // The new manager sits on the same host object as the old one, which is still there as a
    // disabled component. Pointers held to the old one stay usable, but its play calls do nothing.
    EXPECT_EQ(custom->sceneObject(), am->sceneObject());

    EXPECT_FALSE(am->enabled());
    EXPECT_FALSE(Playing(am->MusicSource())) << "the old manager stopped its sounds";
    EXPECT_FALSE(effect->isPlaying());
    am->PlayMusic("other.wav");
    EXPECT_FALSE(am->PlayEffect("click.wav"));
    EXPECT_FALSE(Playing(am->MusicSource())) << "and plays no more";

    custom->PlayMusic("bgm.wav");
    EXPECT_TRUE(Playing(custom->MusicSource()));
}

TEST_F(AudioManagerTest, NoManagerIsMadeWhileTheEngineQuits) {
    // Starts out non-null, so a null at the end proves that OnDestroy ran and that Instance()
    // returned nothing.
    BX::AudioManager* during = am;
    // Asks for the manager from OnDestroy, the moment when other components might still want to
    // play or stop a sound during shutdown.
    struct Probe final : engine::Component {
        BX::AudioManager** out;
        explicit Probe(BX::AudioManager** o) : out(o) {}
        void OnDestroy() override { *out = BX::AudioManager::Instance(); }
    };
    engine::SceneObject::Create("Probe")->AddComponent<Probe>(&during);
    // The existing manager has to go first; otherwise Instance() could simply return it and the
    // test would not show that none is made.
    engine::DestroyImmediate(am);
    eng.Quit();
    EXPECT_EQ(during, nullptr);
}

}  // namespace
