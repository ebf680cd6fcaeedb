/*
 * Loads audio files through requests that the engine completes, and checks the resulting clip or
 * error. A request is created for an address and a type, sent once, and finished by the next
 * engine step; until then neither it nor its operation reports being done. The fixture's Load goes
 * through that order for each test, with files written to a temporary folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/audio/AudioClipRequest.h"
#include "platform/engine/Engine.h"
#include "tests/support/TempDir.h"
#include "tests/support/WavBytes.h"

namespace {

using audio::AudioClipRequest;
using audio::AudioType;

class AudioClipRequestTest : public ::testing::Test {
protected:
    engine::Engine eng;
    bxtest::TempDir dir;

    std::string WriteWav(const char* name, double seconds) {
        return dir.Write(name, bxtest::WavOfSeconds(seconds));
    }
    // Sends the request and steps until it is done (it never is in the frame it is sent).
    std::shared_ptr<AudioClipRequest> Load(const std::string& url, AudioType type = AudioType::WAV) {
        auto r = AudioClipRequest::GetAudioClip(url, type);
        auto op = r->SendWebRequest();
        // Sending again returns the operation already under way instead of starting a second one.
        EXPECT_EQ(r->SendWebRequest(), op);
        EXPECT_FALSE(r->isDone());
        eng.Step(0.1f);
        EXPECT_TRUE(op->isDone());
        EXPECT_TRUE(r->isDone());
        return r;
    }
};

TEST_F(AudioClipRequestTest, ALocalWavFileGivesAClipNamedAfterTheFile) {
    auto r = Load("file://" + WriteWav("voice_7.wav", 1.5));
    EXPECT_FALSE(r->isNetworkError());
    EXPECT_EQ(r->error(), "");
    ASSERT_NE(r->clip(), nullptr);
    // The clip's name is the file name without its folder and extension.
    EXPECT_EQ(r->clip()->name(), "voice_7");
    EXPECT_FLOAT_EQ(r->clip()->length(), 1.5f);
}

TEST_F(AudioClipRequestTest, UnreachableFilesAreNetworkErrorsAndUndecodableOnesAreNot) {
    const std::string wav = WriteWav("ok.wav", 1);
    const std::string text = dir.Write("note.wav", "not audio");
    const std::string big = dir.path("big.wav");
    { std::ofstream(big).put('x'); }
    // One byte over the limit, the smallest size that counts as too large.
    std::filesystem::resize_file(big, AudioClipRequest::kMaxFileBytes + 1);  // sparse: cheap
    struct Case {
        const char* why;
        std::string url;
        AudioType type;
        bool networkError;
        const char* error;
    };
    // A network error means the bytes could not be had: a bad address, an unreadable file or one
    // over the limit. Once they are read, a failure to decode them is an ordinary error. ok.wav
    // itself decodes, so the MPEG case fails on the requested type alone.
    const Case cases[] = {
        {"missing file", "file://" + dir.path("gone.wav"), AudioType::WAV, true, "Cannot read file"},
        {"a folder", "file://" + dir.path(), AudioType::WAV, true, "Cannot read file"},
        {"not a file address", "http://127.0.0.1/ok.wav", AudioType::WAV, true, "Only local file addresses can be read"},
        {"relative path", "file://ok.wav", AudioType::WAV, true, "Malformed file address"},
        {"too large", "file://" + big, AudioType::WAV, true, "File too large"},
        {"not a WAV", "file://" + text, AudioType::WAV, false, "Cannot decode audio: not a RIFF/WAVE file"},
        {"a type this platform cannot decode", "file://" + wav, AudioType::MPEG, false,
         "Cannot decode audio of this type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto r = Load(c.url, c.type);
        EXPECT_EQ(r->isNetworkError(), c.networkError);
        EXPECT_EQ(r->error(), c.error);
        EXPECT_EQ(r->clip(), nullptr);
    }
}

TEST_F(AudioClipRequestTest, ARequestLetGoOfBeforeItCompletesStillCompletes) {
    auto r = AudioClipRequest::GetAudioClip("file://" + WriteWav("a.wav", 1), AudioType::WAV);
    auto op = r->SendWebRequest();
    // The weak pointer watches the request without holding it. The operation is still held at the
    // end, when the request is gone, so it doesn't keep its request alive either.
    std::weak_ptr<AudioClipRequest> weak = r;
    r.reset();
    EXPECT_FALSE(weak.expired()) << "the engine keeps it until it completes";
    eng.Step(0.1f);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(weak.expired());
}

}  // namespace
