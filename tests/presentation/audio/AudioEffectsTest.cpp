/*
 * Plays effects through the audio manager and checks, frame by frame, which source each one takes
 * and what volume every channel has. Sources come from a pool that is searched from the front and
 * grows when all are busy. An effect with a rate below 1 ducks the other channels, and a recovery
 * later raises them in tenths, starting above the remembered duck level. The clock moves only when
 * a test steps the engine, so the times in the checks follow from clip lengths and frame counts.
 * Clip lengths come from the fixture's table: click 0.5 s, coin 2 s, long 10 s.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "tests/presentation/audio/AudioFixture.h"
#include "tests/support/TempDir.h"

namespace {

using audio::AudioSource;
using audiotest::AudioWorld;
using audiotest::kDt;

using AudioEffectsTest = AudioWorld;

TEST_F(AudioEffectsTest, TwoPlaysInOneFrameTakeTwoSourcesAndTheFirstIdleOneIsReused) {
    auto first = am->PlayEffect("click.wav");
    auto second = am->PlayEffect("click.wav");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_TRUE(first->isPlaying() && second->isPlaying()) << "the same clip twice, nothing checks";
    EXPECT_EQ(am->EffectSources().size(), 2u);
    EXPECT_EQ(first->sceneObject(), am->sceneObject());

    // 0.5 s is 32 frames of 1/64 s, exactly the length of click, so both sources are idle again.
    Run(0.5f);  // both ended
    auto third = am->PlayEffect("coin.wav");
    EXPECT_EQ(third.Get(), first.Get());
    EXPECT_EQ(am->EffectSources().size(), 2u);

    auto fourth = am->PlayEffect("click.wav");  // the first is busy now, the second idle
    EXPECT_EQ(fourth.Get(), second.Get());
    // No frame has passed since the last two plays, so both sources are busy and a third has to be
    // added.
    auto fifth = am->PlayEffect("click.wav", 1, true);
    EXPECT_EQ(am->EffectSources().size(), 3u) << "grows when all are busy";
    EXPECT_TRUE(fifth->loop());
    EXPECT_FALSE(am->PlayEffect("nothing.wav")) << "a missing clip gives no source";
    EXPECT_FALSE(am->PlayEffect(std::shared_ptr<audio::AudioClip>()));
}

TEST_F(AudioEffectsTest, AFadeInTakesHalfASecondOnAReusedSourceAndTwoAndAHalfOnANewOne) {
    am->SetEffectVolume(0.8f);
    auto fresh = am->PlayEffect("long.wav", 1, false, "Sound/Effect/", true);
    EXPECT_LT(fresh->volume(), 0.01f);
    // A linear rise to 0.8 over 2.5 s stands at about 0.8 * 2.4 / 2.5 = 0.77 here, hence the
    // bounds 0.75 and 0.79.
    Run(2.4f);
    EXPECT_LT(fresh->volume(), 0.79f);
    EXPECT_GT(fresh->volume(), 0.75f);
    Run(0.1f + kDt);
    EXPECT_NEAR(fresh->volume(), 0.8f, 0.006f);

    // Stopping frees the source while keeping it in the pool, so the next play gets the same one
    // and the shorter fade. After 0.4 s of 0.5 s the volume is about 0.65.
    am->StopEffect();
    auto reused = am->PlayEffect("long.wav", 1, false, "Sound/Effect/", true);
    EXPECT_EQ(reused.Get(), fresh.Get());
    Run(0.4f);
    EXPECT_LT(reused->volume(), 0.7f);
    Run(0.1f + kDt);
    EXPECT_NEAR(reused->volume(), 0.8f, 0.03f);
}

// An effect of 2 s with rate 0.3: the others drop to 0.3 of their volumes, the new one
// plays at the effect volume; from 2.4 s the level climbs a tenth every 0.1 s to 1 at 3 s.
TEST_F(AudioEffectsTest, DuckingFollowsTheWorkedExampleOnTheDrivenClock) {
    // A tenth of a second is ten whole frames at this step, fine enough to time each level of the
    // recovery.
    constexpr float dt = 0.01f;
    am->SetMusicVolume(0.8f);
    am->SetEffectVolume(0.5f);
    am->PlayMusic("bgm.wav");
    auto background = am->PlayEffect("long.wav");
    am->PlaySpeak("hello.wav");
    auto coin = am->PlayEffect("coin.wav", 0.3f);
    // Each channel is scaled from its own volume: music 0.8 * 0.3 = 0.24, the rest 0.5 * 0.3 =
    // 0.15. The IM source is ducked too, though it plays nothing.
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 0.24f);
    EXPECT_FLOAT_EQ(am->SpeakSource()->volume(), 0.15f);
    EXPECT_FLOAT_EQ(am->IMSource()->volume(), 0.15f);
    EXPECT_FLOAT_EQ(background->volume(), 0.15f);
    EXPECT_FLOAT_EQ(coin->volume(), 0.5f) << "the new sound plays at the effect volume";
    EXPECT_FLOAT_EQ(am->MomentVolume(), 0.3f);

    const float start = engine::Time::unscaledTime();
    std::map<int, float> firstSeen;  // tenth -> time it first showed on the music source
    // 350 frames of 0.01 s cover 3.5 s, past the end of the recovery at 3 s.
    for (int frame = 0; frame < 350; ++frame) {
        eng.Step(dt);
        // A tenth of the music volume 0.8 is 0.08, so 0.24 reads as 3 and full volume as 10;
        // rounding absorbs float error.
        const int tenth = static_cast<int>(std::lround(am->MusicSource()->volume() / 0.08f));
        // emplace leaves an existing key alone, so each level keeps the time of its first frame.
        firstSeen.emplace(tenth, engine::Time::unscaledTime() - start);
    }
    ASSERT_EQ(firstSeen.size(), 8u) << "0.3, then 0.4 .. 1";
    EXPECT_LT(firstSeen.begin()->second, 0.05f);
    // Each of the two waits (the clip's length, then the tenth's) ends at the first frame
    // at or after its time, so a level shows up to two frames late.
    for (int tenth = 4; tenth <= 10; ++tenth) {
        SCOPED_TRACE(tenth);
        ASSERT_TRUE(firstSeen.count(tenth));
        // The level of n tenths is due n tenths of a second after the 2 s clip ends: 4 at 2.4 s,
        // 10 at 3.0 s.
        const float due = 2.0f + tenth / 10.0f;
        EXPECT_GE(firstSeen[tenth], due - 0.001f);
        EXPECT_LE(firstSeen[tenth], due + 2 * dt + 0.001f);
    }
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 0.8f);
    EXPECT_FLOAT_EQ(background->volume(), 0.5f);
    EXPECT_FLOAT_EQ(am->SpeakSource()->volume(), 0.5f);
    EXPECT_FLOAT_EQ(am->MomentVolume(), 0.3f) << "the duck level is remembered";
}

TEST_F(AudioEffectsTest, ARateOfOneOrMoreNeverDucks) {
    am->PlayMusic("bgm.wav");
    // NaN compares false with everything, so it must land on the side that does not duck. The
    // remembered level staying at 0 shows that none of the three rates was stored.
    for (float rate : {1.0f, 1.5f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(rate);
        am->PlayEffect("coin.wav", rate);
        EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 1.0f);
        EXPECT_FLOAT_EQ(am->MomentVolume(), 0.0f);
    }
    Run(1.0f);
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 1.0f) << "no recovery was started";
}

// A recovery with no duck before it starts from the tenth above the remembered level.
TEST_F(AudioEffectsTest, ARecoveryWithoutADuckDropsToTheTenthAboveTheRememberedLevel) {
    am->PlayMusic("bgm.wav");
    am->StopEffectIM();  // nothing ducked yet: level 0
    // Ten frames make 0.156 s: the level 0.1 is due at 0.1 s and 0.2 only at 0.2 s, so the music
    // has dropped from full volume to 0.1.
    Run(0.15f);
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 0.1f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 1.0f);

    am->PlayEffect("click.wav", 0.5f);  // duck to 0.5 for 0.5 s
    // The clip ends at 0.5 s and full volume returns 1 s later, so 2 s leave the duck finished,
    // with 0.5 still remembered.
    Run(2.0f);
    am->StopEffectIM();
    Run(0.15f);
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 1.0f) << "0.6 comes at 0.6 s";
    // 42 frames have now passed since the stop, 0.656 s: after 0.6 s, when level 0.6 is due, and
    // before 0.7 s.
    Run(0.5f);
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 0.6f);
}

TEST_F(AudioEffectsTest, MuteSilencesWhatPlaysButNotANewEffectAndARecoveryUnmutes) {
    am->PlayMusic("bgm.wav");
    auto background = am->PlayEffect("long.wav");
    am->MuteAudio(true);
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 0.0f);
    EXPECT_FLOAT_EQ(background->volume(), 0.0f);
    auto click = am->PlayEffect("click.wav");
    EXPECT_FLOAT_EQ(click->volume(), 1.0f);
    EXPECT_FLOAT_EQ(am->GetMusicVolume(), 1.0f) << "the stored volumes stay";

    am->MuteAudio(false);
    am->PlayEffect("coin.wav", 0.3f);
    // The coin's duck recovers from 2.4 s to 3 s after its start. Muting at 1 s falls before that,
    // and the further 2.1 s run past the end, so the recovery writes its levels over the mute.
    Run(1.0f);
    am->MuteAudio(true);
    Run(2.1f);
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 1.0f) << "the running recovery raised it again";
}

TEST_F(AudioEffectsTest, StopOneEffectStopsEveryListedSourceOfTheClipOrTheFirstOnTheObject) {
    auto a = am->PlayEffect("click.wav");
    auto b = am->PlayEffect("click.wav");
    auto other = am->PlayEffect("long.wav");
    engine::SceneObject* shelf = engine::SceneObject::Create("Shelf");
    AudioSource* own = shelf->AddComponent<AudioSource>();  // the object's own, idle, no clip
    // This takes the object's own idle source. The two clicks below find it busy and each add
    // another, so GetComponents gives own, first click, second click.
    am->Play3DEffect("long.wav", shelf);
    EXPECT_EQ(ClipOf(own), "long") << "an idle source of the object is taken first";
    am->Play3DEffect("click.wav", shelf);
    am->Play3DEffect("click.wav", shelf);
    auto onShelf = shelf->GetComponents<AudioSource>();
    ASSERT_EQ(onShelf.size(), 3u);
    EXPECT_EQ(am->Effect3DSources().size(), 2u) << "only the sources the manager added";

    am->StopOneEffect("click", shelf);
    EXPECT_FALSE(onShelf[1]->isPlaying());
    EXPECT_TRUE(onShelf[2]->isPlaying()) << "only the first on the object";
    EXPECT_TRUE(a->isPlaying() && b->isPlaying());

    // Without an object the stop reaches the pool and the 3-D sources the manager added. The two
    // sources left running play long, not click.
    am->StopOneEffect("click");
    EXPECT_FALSE(a->isPlaying() || b->isPlaying() || onShelf[2]->isPlaying());
    EXPECT_TRUE(other->isPlaying());
    EXPECT_TRUE(own->isPlaying());
}

TEST_F(AudioEffectsTest, AFadeOutLowersAtTheStartVolumePerSecondStopsAndRestores) {
    am->SetEffectVolume(0.8f);
    auto s = am->PlayEffect("long.wav");
    am->StopOneEffect("long", nullptr, true, 1.0f);
    // From 0.8 at 0.8 per second the volume is 0.4 after 0.5 s; the tolerance allows one frame's
    // worth, 0.8/64. At 0.95 s about 0.04 is left, and the source stops at 1 s.
    Run(0.5f);
    EXPECT_NEAR(s->volume(), 0.4f, 0.8f * kDt + 1e-4f);
    EXPECT_TRUE(s->isPlaying());
    Run(0.45f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_LT(s->volume(), 0.05f);
    Run(0.1f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->volume(), 0.8f) << "ready for its next sound";

    engine::SceneObject* shelf = engine::SceneObject::Create("Shelf");
    am->Play3DEffect("long.wav", shelf);
    AudioSource* positional = shelf->GetComponent<AudioSource>();
    am->StopOneEffect("long", shelf, true);  // the default fade time is 0.5 s
    Run(0.45f);
    EXPECT_TRUE(positional->isPlaying());
    Run(0.1f);
    EXPECT_FALSE(positional->isPlaying());
}

TEST_F(AudioEffectsTest, ALocalFilePlaysOnTheIMSourceAndDucksTheRestOrFailsSilently) {
    bxtest::TempDir dir;
    const std::string voice = dir.Write("voice_1.wav", bxtest::WavOfSeconds(1.5));
    dir.Write("broken.wav", "RIFF");
    am->SetEffectVolume(0.5f);
    am->PlayMusic("bgm.wav");

    // Three loads that cannot succeed: no such file, a file of four bytes that is no complete WAV,
    // and an empty path.
    am->PlayEffectIM(dir.path("missing.wav"));
    am->PlayEffectIM(dir.path("broken.wav"));
    am->PlayEffectIM("");
    eng.Step(kDt);
    EXPECT_FALSE(Playing(am->IMSource()));
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 1.0f) << "a failed load ducks nothing";

    am->PlayEffectIM(voice);
    EXPECT_FALSE(Playing(am->IMSource())) << "the load takes a frame";
    eng.Step(kDt);
    EXPECT_TRUE(Playing(am->IMSource()));
    EXPECT_EQ(ClipOf(am->IMSource()), "voice_1");
    EXPECT_FLOAT_EQ(am->IMSource()->volume(), 0.5f);
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 0.2f) << "the default rate 0.2";
    // The clip's 1.5 s, then the full second of recovery, and a frame for the last level to show.
    Run(1.5f + 1.0f + kDt);
    EXPECT_FALSE(Playing(am->IMSource()));
    EXPECT_FLOAT_EQ(am->MusicSource()->volume(), 1.0f);

    am->PlayEffectIM(voice);
    eng.Step(kDt);
    am->StopEffectIM();
    EXPECT_FALSE(Playing(am->IMSource()));
}

TEST_F(AudioEffectsTest, SourcesDestroyedFromOutsideAreSkippedAndDroppedLater) {
    auto a = am->PlayEffect("click.wav");
    auto b = am->PlayEffect("click.wav");
    engine::DestroyImmediate(a.Get());
    // The dead source still counts in the list: playing passes over it, and StopEffect is what
    // drops it, leaving one.
    EXPECT_EQ(am->EffectSources().size(), 2u);
    Run(0.5f);
    EXPECT_EQ(am->PlayEffect("click.wav").Get(), b.Get()) << "the dead one is passed over";
    am->StopEffect();
    EXPECT_EQ(am->EffectSources().size(), 1u);

    // With the music source gone, each of these calls has to do without it; the length then reads
    // 0.
    engine::DestroyImmediate(am->MusicSource());
    am->PlayMusic("bgm.wav");
    am->StopMusic(true);
    am->MuteAudio(true);
    EXPECT_FLOAT_EQ(am->CurrentMusicLength(), 0.0f);
    EXPECT_FALSE(am->isPlaying());
}

}  // namespace
