/*
 * Checks how WAV bytes become audio clips, first through the header parser alone and then through
 * asset bundles. The parser walks the chunks, needs a valid fmt chunk before the data chunk, and
 * gives either a format or a reason for refusing. The bundle reports that same reason in the log
 * and returns no asset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/Log.h"
#include "tests/support/WavBytes.h"

namespace {

using audio::AudioClip;
using audio::ParseWav;

// For "LIST" and 5 this inserts 14 bytes: 4 of id, 4 of size, 5 of content and 1 of padding. The
// size field still says 5, so a reader that trusts it without rounding up lands on the pad byte.
// The total size in the RIFF header isn't updated, and the parser accepts the file all the same.
std::vector<uint8_t> WithChunkBeforeData(std::vector<uint8_t> wav, std::string id, uint32_t size) {
    // Inserts a chunk between "fmt " (ends at 36) and "data"; odd sizes are padded.
    std::vector<uint8_t> chunk(id.begin(), id.end());
    bxtest::PutLE(chunk, size, 4);
    chunk.resize(chunk.size() + size + (size & 1u), 'x');
    wav.insert(wav.begin() + 36, chunk.begin(), chunk.end());
    return wav;
}

TEST(WavHeader, LengthIsSampleFramesOverFrequency) {
    struct Case {
        const char* why;
        std::vector<uint8_t> bytes;
        int channels, frequency, bits;
        float length;
    };
    // The expected length is frames divided by frequency, whatever the channels and sample size:
    // 22050 stereo frames at 44100 give 0.5 s, and 96000 float frames at 48000 give 2 s.
    const Case cases[] = {
        {"16-bit mono", bxtest::WavBytes(8000, 8000), 1, 8000, 16, 1.0f},
        {"16-bit stereo: a frame holds both channels", bxtest::WavBytes(44100, 22050, 2), 2, 44100, 16, 0.5f},
        {"8-bit", bxtest::WavBytes(1000, 250, 1, 8), 1, 1000, 8, 0.25f},
        {"32-bit float", bxtest::WavBytes(48000, 96000, 1, 32, 3), 1, 48000, 32, 2.0f},
        {"an odd-sized chunk before the data is skipped with its pad byte",
         WithChunkBeforeData(bxtest::WavBytes(1000, 1500, 1, 8), "LIST", 5), 1, 1000, 8, 1.5f},
        {"no frames", bxtest::WavBytes(1000, 0), 1, 1000, 16, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string why;
        auto f = ParseWav(c.bytes, &why);
        // Stops here with the parser's reason, since the lines below read through the result.
        ASSERT_TRUE(f) << why;
        EXPECT_EQ(f->channels, c.channels);
        EXPECT_EQ(f->frequency, c.frequency);
        EXPECT_EQ(f->bitsPerSample, c.bits);
        EXPECT_FLOAT_EQ(f->length, c.length);
    }
}

TEST(WavHeader, MalformedHeadersAreRefusedWithAReason) {
    // The valid file that the cases below damage: 12 bytes of RIFF header, 24 of fmt chunk, then
    // the data chunk from byte 36.
    auto good = bxtest::WavBytes(1000, 100, 1, 8);
    auto patch = [&](size_t at, std::vector<uint8_t> bytes) {
        auto w = good;
        std::copy(bytes.begin(), bytes.end(), w.begin() + static_cast<long>(at));
        return w;
    };
    auto truncated = good;
    // The data chunk still claims 100 bytes while 99 are left.
    truncated.resize(truncated.size() - 1);
    auto swapped = good;  // data chunk first, then fmt
    std::vector<uint8_t> dataFirst(good.begin() + 36, good.end());
    // Bytes 12 to 35 are the whole fmt chunk, header included, so both chunks stay intact and only
    // their order is wrong.
    dataFirst.insert(dataFirst.end(), good.begin() + 12, good.begin() + 36);
    swapped.resize(12);
    swapped.insert(swapped.end(), dataFirst.begin(), dataFirst.end());
    struct Case {
        const char* why;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Each case but the empty one breaks a single thing in the valid file, so its reason can't
    // come from another fault. For instance, one 8-bit channel makes a block of 1 byte, and the 3
    // written at offset 32 contradicts that.
    const Case cases[] = {
        {"empty", {}, "not a RIFF/WAVE file"},
        {"not RIFF", patch(0, {'R', 'I', 'F', 'X'}), "not a RIFF/WAVE file"},
        {"not WAVE", patch(8, {'A', 'V', 'I', ' '}), "not a RIFF/WAVE file"},
        {"the data runs past the end", truncated, "truncated chunk"},
        {"a chunk size beyond the file", patch(40, {0xff, 0xff, 0xff, 0xff}), "truncated chunk"},
        {"data before fmt", swapped, "data chunk before fmt chunk"},
        {"no channels", patch(22, {0, 0}), "inconsistent fmt chunk"},
        {"no frequency", patch(24, {0, 0, 0, 0}), "inconsistent fmt chunk"},
        {"block size disagrees", patch(32, {3, 0}), "inconsistent fmt chunk"},
        {"compressed encoding", patch(20, {2, 0}), "unsupported sample encoding"},
        {"short fmt chunk", patch(16, {4, 0, 0, 0}), "short fmt chunk"},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 36), "no data chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string why;
        EXPECT_FALSE(ParseWav(c.bytes, &why));
        EXPECT_EQ(why, c.reason);
    }
}

// Clips reach the game from bundles: the entry type decodes through the audio library.
TEST(AudioClipBundles, WavEntriesLoadAsClipsAndBadOnesAsNothing) {
    using engine::AssetBundle;
    using engine::AssetType;
    auto bytes = AssetBundle::Encode({{"Assets/BXResources/Sound/Effect/Click.wav", AssetType::AudioClip,
                                       bxtest::WavOfSeconds(0.25)},
                                      {"Assets/BXResources/Sound/Effect/bad.wav", AssetType::AudioClip, {1, 2, 3}}});
    auto bundle = AssetBundle::LoadFromMemory(bytes, "sound");
    ASSERT_NE(bundle, nullptr);
    // Assets are looked up by their lower-case path although the entry was encoded in mixed case,
    // and the clip's name is lower-case too.
    auto clip = bundle->LoadAsset<AudioClip>("assets/bxresources/sound/effect/click.wav");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "click");
    EXPECT_FLOAT_EQ(clip->length(), 0.25f);
    // A second load gives the same clip object, not a newly decoded one.
    EXPECT_EQ(bundle->LoadAsset<AudioClip>("assets/bxresources/sound/effect/click.wav"), clip);

    engine::LogCapture log;
    // Three bytes can't hold a header. The bad entry didn't stop the bundle from opening; it fails
    // only when it is loaded.
    EXPECT_EQ(bundle->LoadAsset("assets/bxresources/sound/effect/bad.wav"), nullptr);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"AudioClip 'bad': not a RIFF/WAVE file"});
    bundle->Unload(true);
}

}  // namespace
