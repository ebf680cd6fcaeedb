#pragma once
// Audio clips: a sound of a known length. Headless there is nothing to hear, so a clip
// keeps what its WAV header says (format, rate, channels, sample count) and no samples.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/engine/Asset.h"

namespace audio {

// The encodings a clip file may be in, with the engine's numbers. Only WAV is decoded
// here; the others are named so callers can ask for them and be told no.
enum class AudioType : int {
    UNKNOWN = 0,
    ACC = 1,
    AIFF = 2,
    IT = 10,
    MOD = 12,
    MPEG = 13,
    OGGVORBIS = 14,
    S3M = 17,
    WAV = 20,
    XM = 21,
    XMA = 22,
    VAG = 23,
    AUDIOQUEUE = 24,
};

// What a WAV file's "fmt " and "data" chunks say.
struct WavFormat {
    int formatTag = 0;      // 1 integer PCM, 3 float, 0xFFFE extensible
    int channels = 0;
    int frequency = 0;      // samples per second per channel
    int bitsPerSample = 0;
    int blockAlign = 0;     // bytes per sample frame (all channels)
    uint32_t dataBytes = 0;
    int64_t samples = 0;    // sample frames
    float length = 0;       // seconds
};

// Reads a RIFF/WAVE header: chunks are walked in order, unknown ones skipped; the data
// chunk must lie wholly inside the bytes. nullopt (and the reason in `error`) for
// anything else.
std::optional<WavFormat> ParseWav(std::span<const uint8_t> bytes, std::string* error = nullptr);

class AudioClip final : public engine::Asset {
public:
    AudioClip(std::string name, const WavFormat& format) : engine::Asset(std::move(name)), format_(format) {}
    ~AudioClip() override;

    // The clip of a WAV file, or null with a logged error naming the clip.
    static std::shared_ptr<AudioClip> FromWav(const std::string& name, std::span<const uint8_t> bytes);

    float length() const { return format_.length; }
    int frequency() const { return format_.frequency; }
    int channels() const { return format_.channels; }
    int64_t samples() const { return format_.samples; }
    const WavFormat& format() const { return format_; }

private:
    WavFormat format_;
};

}  // namespace audio
