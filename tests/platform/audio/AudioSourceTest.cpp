/*
 * Plays clips on an audio source by stepping the engine, and checks playback state, position and
 * the events recorded. Playback advances by the unscaled time of each frame, so a test starts a
 * sound, runs a number of frames and then reads the source. Calls that change the source also add
 * an event to AudioLog, which is shared by all sources and is therefore cleared before each test.
 * Durations are whole multiples of the frame time, which lets the tests check the very frame on
 * which a clip ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioLog.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

using audio::AudioClip;
using audio::AudioEventKind;
using audio::AudioLog;
using audio::AudioSource;

// Makes a clip from a format alone, with no samples: its length is what decides how long it plays.
std::shared_ptr<AudioClip> Clip(const char* name, float seconds) {
    audio::WavFormat f;
    f.channels = 1;
    f.frequency = 1000;
    f.length = seconds;
    return std::make_shared<AudioClip>(name, f);
}

// Frames of 0.125 s: binary fractions, so the clip ends fall exactly on frame times.
constexpr float kDt = 0.125f;

class AudioSourceTest : public ::testing::Test {
protected:
    engine::Engine eng;
    AudioSource* source = nullptr;

    void SetUp() override {
        AudioLog::Clear();
        eng.Step(kDt);
        source = engine::SceneObject::Create("Speaker")->AddComponent<AudioSource>();
    }
    // Turns seconds into whole frames, rounding to the nearest: 0.875 s is 7 frames.
    void Run(float seconds) { eng.RunFrames(static_cast<int>(std::lround(seconds / kDt)), kDt); }
};

TEST_F(AudioSourceTest, AClipPlaysForItsLengthOfFrameTime) {
    source->SetClip(Clip("one", 1.0f));
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // Seven of the clip's eight frames. The eighth reaches 1.0 s, which ends playback and puts the
    // position back to 0.
    Run(0.875f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.875f);
    Run(kDt);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.0f);

    source->SetLoop(true);
    source->Play();
    // Two full passes of the 1 s clip and half of a third, hence the position of 0.5.
    Run(2.5f);
    EXPECT_TRUE(source->isPlaying()) << "a loop plays until stopped";
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndTheTimeScaleDoesNotSlowPlayback) {
    source->SetClip(Clip("one", 1.0f));
    source->Play();
    Run(0.5f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    // Longer than the rest of the clip, so a pause that let time run on would have ended it.
    Run(3.0f);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.5f);

    // With a scale of 0 scaled time stands still, so only unscaled time can carry the clip from
    // 0.5 s to its end.
    engine::Time::SetTimeScale(0);
    Run(0.5f);
    EXPECT_FALSE(source->isPlaying()) << "played its second half on unscaled time";
    engine::Time::SetTimeScale(1);

    source->UnPause();  // not paused: nothing
    EXPECT_FALSE(source->isPlaying());
    source->Pause();  // not playing: nothing
    EXPECT_FALSE(source->isPaused());
}

TEST_F(AudioSourceTest, ADelayedPlayCountsAsPlayingAndStartsLater) {
    source->SetClip(Clip("one", 1.0f));
    source->PlayDelayed(0.5f);
    EXPECT_TRUE(source->isPlaying());
    // Uses up the delay exactly, so the position is still 0. The clip then needs its full eight
    // frames, and the sound ends 1.5 s after the call.
    Run(0.5f);
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    Run(0.875f);
    EXPECT_TRUE(source->isPlaying());
    Run(kDt);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, TurningTheLoopOffLetsTheCurrentPassEnd) {
    source->SetClip(Clip("one", 1.0f));
    source->SetLoop(true);
    source->Play();
    // Ends 0.25 s into the third pass. With the loop off, 0.75 s remains: five frames still play
    // and the sixth ends it.
    Run(2.25f);
    source->SetLoop(false);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->time(), 0.25f);
    Run(0.625f);
    EXPECT_TRUE(source->isPlaying());
    Run(kDt);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, SettingsAreClampedAndDefaultLikeTheEngines) {
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    EXPECT_TRUE(source->playOnAwake());
    EXPECT_FALSE(source->loop());
    EXPECT_FLOAT_EQ(source->spatialBlend(), 0.0f);
    EXPECT_FLOAT_EQ(source->minDistance(), 1.0f);
    EXPECT_FLOAT_EQ(source->maxDistance(), 500.0f);
    EXPECT_FALSE(source->bypassEffects() || source->bypassListenerEffects() || source->bypassReverbZones());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN needs its own case because every ordering comparison with it is false, so a plain clamp
    // could let it through; here it becomes 0. Volume and spatial blend share the range 0 to 1.
    const struct {
        float in, volume;
    } cases[] = {{0.5f, 0.5f}, {-1, 0}, {2, 1}, {nan, 0}, {std::numeric_limits<float>::infinity(), 1}};
    for (const auto& c : cases) {
        source->SetVolume(c.in);
        EXPECT_FLOAT_EQ(source->volume(), c.volume) << c.in;
        source->SetSpatialBlend(c.in);
        EXPECT_FLOAT_EQ(source->spatialBlend(), c.volume) << c.in;
    }
    source->SetMinDistance(-3);
    EXPECT_FLOAT_EQ(source->minDistance(), 0.0f);
}

TEST_F(AudioSourceTest, NothingPlaysWithoutAClipOnADisabledSourceOrAfterTheClipIsDestroyed) {
    source->Play();
    EXPECT_FALSE(source->isPlaying());

    auto clip = Clip("one", 1.0f);
    source->SetClip(clip);
    source->SetEnabled(false);
    engine::LogCapture log;
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains("Can not play a disabled audio source"));

    source->SetEnabled(true);  // play on awake: enabling a source with a clip plays it
    EXPECT_TRUE(source->isPlaying());
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying()) << "disabling stops";
    // Enabling starts the clip again, which gives the destruction below a sound to stop.
    source->SetEnabled(true);
    // The test still holds a pointer to the clip, so the source must notice that the asset was
    // destroyed and can't rely on its pointer becoming null.
    engine::DestroyAsset(clip);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->clip(), nullptr);
}

TEST_F(AudioSourceTest, ANewClipStopsWhatPlays) {
    source->SetClip(Clip("one", 5.0f));
    source->Play();
    // Both clips are long, so the stop comes from the change of clip and not from reaching an end.
    // The new clip doesn't start by itself, even with play on awake at its default of true.
    source->SetClip(Clip("two", 5.0f));
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, EveryChangeIsRecordedAndStartedSoundsAreCounted) {
    // Keeps the source from starting a sound by itself. The change leaves no event: the expected
    // list starts with the clip.
    source->SetPlayOnAwake(false);
    auto clip = Clip("one", 1.0f);
    source->SetClip(clip);
    source->SetVolume(0.5f);
    source->SetVolume(0.5f);  // unchanged: not an event
    source->Play();
    Run(0.25f);
    source->Pause();
    source->UnPause();
    source->Stop();
    source->SetLoop(true);
    source->PlayDelayed(0.25f);

    struct Expect {
        AudioEventKind kind;
        float volume;
        bool loop;
    };
    // Each event carries the volume and loop setting as they are after the change, so the Volume
    // row already shows 0.5 and the Loop row true.
    const Expect expected[] = {{AudioEventKind::Clip, 1, false},  {AudioEventKind::Volume, 0.5f, false},
                               {AudioEventKind::Play, 0.5f, false}, {AudioEventKind::Pause, 0.5f, false},
                               {AudioEventKind::UnPause, 0.5f, false}, {AudioEventKind::Stop, 0.5f, false},
                               {AudioEventKind::Loop, 0.5f, true},  {AudioEventKind::PlayDelayed, 0.5f, true}};
    const auto& events = AudioLog::Events();
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].source, source->GetInstanceID());
        EXPECT_EQ(events[i].object, "Speaker");
        EXPECT_EQ(events[i].clip, "one");
        EXPECT_FLOAT_EQ(events[i].volume, expected[i].volume);
        EXPECT_EQ(events[i].loop, expected[i].loop);
    }
    // Two frames of 0.125 s lie between Play and Pause.
    EXPECT_FLOAT_EQ(events[3].time - events[2].time, 0.25f);
    EXPECT_FLOAT_EQ(events.back().delay, 0.25f);
    // Play and PlayDelayed each count as a start; UnPause resumes a sound and doesn't.
    EXPECT_EQ(AudioLog::SoundsStarted(), 2u);
}

TEST_F(AudioSourceTest, TheRecordKeepsItsNewestEventsAndCountsEveryStart) {
    source->SetClip(Clip("one", 1.0f));
    // Each round adds two events, so the record is offered over twice its capacity and drops the
    // oldest. Starts are counted apart from the events, so none is lost.
    for (size_t i = 0; i < AudioLog::kCapacity; ++i) {
        source->Play();
        source->Stop();
    }
    EXPECT_EQ(AudioLog::Events().size(), AudioLog::kCapacity);
    EXPECT_EQ(AudioLog::Events().back().kind, AudioEventKind::Stop);
    EXPECT_EQ(AudioLog::SoundsStarted(), AudioLog::kCapacity);
    AudioLog::Clear();
    EXPECT_TRUE(AudioLog::Events().empty());
    EXPECT_EQ(AudioLog::SoundsStarted(), 0u);
}

}  // namespace
