/*
 * Checks how fades, ducking, pending file loads and stop calls behave when they overlap on the
 * same sources. The first fixture goes through the audio manager it gets from AudioWorld: a test
 * starts several sounds together, then steps the engine to a moment between two deadlines and
 * looks at what still plays. The second fixture leaves the manager out and starts the fade
 * routines on a source of its own. Time advances through Step and Run, so the lengths passed to
 * them are chosen to fall just before or just after the end of a particular fade.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "presentation/audio/AudioFadeIn.h"
#include "presentation/audio/AudioFadeOut.h"
#include "tests/presentation/audio/AudioFixture.h"
#include "tests/support/TempDir.h"

namespace {

using audio::AudioSource;
using audiotest::AudioWorld;
using audiotest::kDt;

// Where the plain rules would lose a sound, stop a fade half-way or loop for ever.
class AudioMendsTest : public AudioWorld {
protected:
    // A member and not a local of SetUp, so the directory lasts as long as the test that loads
    // from it.
    bxtest::TempDir dir;
    std::string voice;
    void SetUp() override {
        AudioWorld::SetUp();
        voice = dir.Write("voice.wav", bxtest::WavOfSeconds(1));
    }
};

TEST_F(AudioMendsTest, ADuckLeavesAPendingFileLoadAMusicFadeOutAndAFadeInRunning) {
    am->PlayMusic("bgm.wav");
    am->StopMusic(true, 1.0f);
    auto rising = am->PlayEffect("long.wav", 1, false, "Sound/Effect/", true);  // 2.5 s on a new source
    am->PlayEffectIM(voice, 1.0f);  // a file that ducks nothing itself
    am->PlayEffect("coin.wav", 0.3f);  // ducks for 2 s, then recovers from 2.4 s

    eng.Step(kDt);
    EXPECT_TRUE(Playing(am->IMSource())) << "the pending load went on";
    Run(1.0f);
    EXPECT_FALSE(Playing(am->MusicSource())) << "the fade-out went on to its end";
    EXPECT_EQ(am->getBgMusicName(), std::nullopt);
    // This is about 1.9 s in, before the recovery at 2.4 s, so full volume can only have come from
    // the fade-in itself. The clip lasts 2.5 s and is still playing.
    Run(0.9f);
    EXPECT_FLOAT_EQ(rising->volume(), 1.0f) << "the fade-in went on from where the duck put it";
}

TEST_F(AudioMendsTest, StopEffectIMEndsItsOwnLoadButNotTheFades) {
    am->PlayMusic("bgm.wav");
    am->StopMusic(true, 1.0f);
    auto rising = am->PlayEffect("long.wav", 1, false, "Sound/Effect/", true);
    am->PlayEffectIM(voice);
    am->StopEffectIM();
    eng.Step(kDt);
    EXPECT_FALSE(Playing(am->IMSource())) << "the pending load was its own";
    // The recovery it starts lifts the fading music a tenth at a time until 1 s, so the
    // fade-out ends within a second after that.
    Run(2.1f);
    EXPECT_FALSE(Playing(am->MusicSource()));
    EXPECT_EQ(am->getBgMusicName(), std::nullopt);
    EXPECT_FLOAT_EQ(rising->volume(), 1.0f);
}

TEST_F(AudioMendsTest, ClearDataStopsTheEffectsButNotTheRecoveryALoadOrTheMusicFade) {
    am->PlayMusic("bgm.wav");
    auto effect = am->PlayEffect("coin.wav", 0.3f);
    am->ClearData();
    EXPECT_FALSE(effect->isPlaying());
    // Runs past 2.4 s, where the recovery from this duck begins, with time left for it to climb
    // back to full volume.
    Run(3.1f);
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 1.0f) << "the recovery was not left half-done";

    am->StopMusic(true, 1.0f);
    am->PlayEffectIM(voice);
    am->ClearData();
    eng.Step(kDt);
    EXPECT_TRUE(Playing(am->IMSource()));
    Run(1.1f);
    EXPECT_FALSE(Playing(am->MusicSource()));
    EXPECT_EQ(am->getBgMusicName(), std::nullopt);
}

TEST_F(AudioMendsTest, AFadedStopForgetsTheTrackWhenTheFadeEnds) {
    am->PlayMusic("bgm.wav");
    am->StopMusic(true);  // 0.5 s
    Run(0.25f);
    EXPECT_EQ(am->getBgMusicName(), std::optional<std::string>("bgm.wav")) << "still fading";
    // Asking for the track that is still fading neither restarts it nor cancels the fade: the
    // start count stays at 1 and the music is silent 0.3 s later, at 0.55 s.
    am->PlayMusic("bgm.wav");
    EXPECT_EQ(Starts("bgm"), 1);
    Run(0.3f);
    EXPECT_FALSE(Playing(am->MusicSource()));
    EXPECT_EQ(am->getBgMusicName(), std::nullopt);
    // Works only because the name was cleared when the fade ended; a name left behind would make
    // this look like a request for the track already playing.
    am->PlayMusic("bgm.wav");
    EXPECT_TRUE(Playing(am->MusicSource())) << "the track plays again";
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 1.0f);
}

TEST_F(AudioMendsTest, ASoundPlayedOnAFadingSourceEndsTheFadeAndPlaysOn) {
    am->SetMusicVolume(0.8f);
    am->PlayMusic("bgm.wav");
    am->StopMusic(true, 1.0f);
    Run(0.5f);
    am->PlayMusic("other.wav");
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 0.8f) << "the fade's volume given back";
    // The old fade would have ended 0.5 s into this run, so a fade that was still alive would have
    // stopped the new track by now.
    Run(1.0f);
    EXPECT_TRUE(Playing(am->MusicSource()));
    EXPECT_EQ(am->getBgMusicName(), std::optional<std::string>("other.wav"));

    auto s = am->PlayEffect("long.wav");
    am->StopOneEffect("long", nullptr, true, 1.0f);
    Run(0.5f);
    am->StopEffect();
    auto again = am->PlayEffect("long.wav");
    // The stopped source is handed out again, which is what puts the new sound within reach of the
    // old fade. At 1.5 s that fade's end has passed, while the 2.5 s clip still has time to play.
    EXPECT_EQ(again.Get(), s.Get());
    Run(1.0f);
    EXPECT_TRUE(again->isPlaying()) << "the old fade did not stop the new sound";
    EXPECT_FLOAT_EQ(again->volume(), 1.0f);
}

TEST_F(AudioMendsTest, ASecondFadeOutOfASourceKeepsTheVolumeItHadBeforeBoth) {
    am->SetEffectVolume(0.8f);
    auto s = am->PlayEffect("long.wav");
    am->StopOneEffect("long", nullptr, true, 1.0f);
    Run(0.5f);
    // The volume is already part of the way down from 0.8 here. Taking the current value as the
    // one to give back would leave the source too quiet for its next sound.
    am->StopOneEffect("long", nullptr, true, 1.0f);
    Run(1.1f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->volume(), 0.8f);
}

// Fades run directly on a source of their own.
class FadeTest : public AudioWorld {
protected:
    engine::Component* runner = nullptr;
    AudioSource* source = nullptr;
    void SetUp() override {
        AudioWorld::SetUp();
        engine::SceneObject* o = engine::SceneObject::Create("Fader");
        runner = o->AddComponent<engine::Component>();
        source = o->AddComponent<AudioSource>();
    }
    // Tells whether a routine is still waiting after it was started. Starting runs it up to its
    // first wait, so a fade that finishes at once leaves the live count as it was.
    bool Runs(engine::Routine r) {
        const size_t before = eng.liveRoutineCount();
        runner->StartCoroutine(std::move(r));
        const bool running = eng.liveRoutineCount() > before;
        return running;
    }
};

TEST_F(FadeTest, ATargetAboveOneIsTakenAsOneAndNoFadeTimeSetsTheVolumeAtOnce) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The runs field is the result expected from Runs: true for a fade that needs frames, false
    // for one that is done on the spot. NaN has its own row because each ordered comparison with
    // it is false, so a plain test for time <= 0 would let it through.
    const struct {
        const char* why;
        float time, target, volume;
        bool runs;
    } cases[] = {
        {"target above 1: ends at 1", 0.25f, 1.5f, 1.0f, true},
        {"no time", 0.0f, 0.6f, 0.6f, false},
        {"negative time", -1.0f, 0.6f, 0.6f, false},
        {"NaN time", nan, 0.6f, 0.6f, false},
        {"target at or below the volume", 1.0f, 0.0f, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Back to silence for each row, so the last row's target of 0 equals the volume it starts
        // from.
        source->SetVolume(0);
        EXPECT_EQ(Runs(BX::AudioFadeIn::FadeIn(source, c.time, c.target)), c.runs);
        Run(0.5f);
        EXPECT_FLOAT_EQ(source->volume(), c.volume);
    }
    Run(kDt);
    EXPECT_EQ(eng.liveRoutineCount(), 0u) << "every fade ended";
}

TEST_F(FadeTest, AFadeOutWithNoTimeStopsAtOnceAndFadesEndWithTheirSource) {
    source->SetClip(BX::ResourceManager::Instance()->Load<audio::AudioClip>("Sound/Effect/long.wav"));
    source->SetVolume(0.7f);
    source->Play();
    EXPECT_FALSE(Runs(BX::AudioFadeOut::FadeOut(source, 0)));
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume(), 0.7f);

    EXPECT_FALSE(Runs(BX::AudioFadeOut::FadeOut(nullptr, 1)));
    EXPECT_FALSE(Runs(BX::AudioFadeIn::FadeIn(nullptr, 1, 1)));
    source->SetVolume(0);
    EXPECT_TRUE(Runs(BX::AudioFadeIn::FadeIn(source, 1, 1)));
    // Only the source goes; the runner that carries the routine stays alive, so the fade has to
    // notice the loss itself and end.
    engine::DestroyImmediate(source);
    Run(kDt * 2);
    EXPECT_EQ(eng.liveRoutineCount(), 0u);
}

}  // namespace
