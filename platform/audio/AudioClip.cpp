/*
 * Reads the format and data sizes of a WAV file and builds an AudioClip from them; the samples
 * themselves are neither decoded nor copied. Bundle entries and direct calls both pass through
 * FromWav. A parse failure comes back from ParseWav as text, which FromWav logs with the clip's
 * name before it returns null.
 */
#include "platform/audio/AudioClip.h"

#include <cstring>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Log.h"

namespace audio {
namespace {

// Joins the bytes lowest first, whatever the host's byte order. The top byte is widened to
// unsigned first, since 0x80 or more shifted by 24 would reach the sign bit of an int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::optional<WavFormat> Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return std::nullopt;
}

// Every bundle entry of type AudioClip decodes through here. Registered when this file
// is linked in, which any code that asks for an AudioClip does (the type's key function
// lives here), so no clip can load as raw data first and sit in a bundle's cache.
[[maybe_unused]] const bool kRegistered = [] {
    engine::AssetBundle::RegisterTypeDecoder(
        engine::AssetType::AudioClip,
        [](const std::string& name, std::span<const uint8_t> data) -> std::shared_ptr<engine::Asset> {
            return AudioClip::FromWav(name, data);
        });
    return true;
}();

}  // namespace

std::optional<WavFormat> ParseWav(std::span<const uint8_t> bytes, std::string* error) {
    const uint8_t* p = bytes.data();
    const size_t n = bytes.size();
    if (n < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF/WAVE file");
    WavFormat f;
    bool haveFormat = false;
    size_t at = 12;
    // The position never passes n, so the subtraction cannot wrap.
    while (n - at >= 8) {
        const uint8_t* chunk = p + at;
        const uint32_t size = U32(chunk + 4);
        const size_t body = at + 8;
        // Comparing with the bytes left avoids a sum that could overflow for a huge size.
        if (size > n - body) return Fail(error, "truncated chunk");
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return Fail(error, "short fmt chunk");
            const uint8_t* b = p + body;
            f.formatTag = U16(b);
            f.channels = U16(b + 2);
            // The cap keeps a rate above the int range from turning negative.
            f.frequency = static_cast<int>(std::min<uint32_t>(U32(b + 4), 0x7fffffff));
            f.blockAlign = U16(b + 12);
            f.bitsPerSample = U16(b + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return Fail(error, "data chunk before fmt chunk");
            if (f.formatTag != 1 && f.formatTag != 3 && f.formatTag != 0xFFFE)
                return Fail(error, "unsupported sample encoding");
            // These checks also keep both divisors below above zero. Two channels of 16 bits need
            // a blockAlign of 4.
            if (f.channels < 1 || f.frequency < 1 || f.bitsPerSample < 8 || f.bitsPerSample % 8 != 0 ||
                f.blockAlign != f.channels * (f.bitsPerSample / 8))
                return Fail(error, "inconsistent fmt chunk");
            f.dataBytes = size;
            // A partial last frame is dropped. At blockAlign 4 and 44100 Hz, 176400 bytes give
            // 44100 samples and a length of 1 second.
            f.samples = size / static_cast<uint32_t>(f.blockAlign);
            f.length = static_cast<float>(static_cast<double>(f.samples) / f.frequency);
            return f;
        }
        // Chunks are padded to an even size.
        const size_t next = body + size + (size & 1u);
        // A missing pad byte after the last chunk ends the search here and is not reported as
        // truncation.
        if (next > n) break;
        at = next;
    }
    return Fail(error, haveFormat ? "no data chunk" : "no fmt chunk");
}

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::string& name, std::span<const uint8_t> bytes) {
    std::string why;
    auto format = ParseWav(bytes, &why);
    if (!format) {
        engine::Log::Error("AudioClip '" + name + "': " + why);
        return nullptr;
    }
    return std::make_shared<AudioClip>(name, *format);
}

}  // namespace audio
