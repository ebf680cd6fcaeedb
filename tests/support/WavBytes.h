#pragma once
// WAV files of silence, built in memory for the audio tests: a RIFF header, a "fmt "
// chunk and a data chunk of the given number of sample frames.
#include <cstdint>
#include <string>
#include <vector>

namespace bxtest {

inline void PutLE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline std::vector<uint8_t> WavBytes(uint32_t frequency, uint32_t frames, uint16_t channels = 1, uint16_t bits = 16,
                                     uint16_t formatTag = 1) {
    const uint32_t block = channels * (bits / 8u);
    const uint32_t data = frames * block;
    std::vector<uint8_t> w;
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    PutLE(w, 36 + data, 4);
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(w, 16, 4);
    PutLE(w, formatTag, 2);
    PutLE(w, channels, 2);
    PutLE(w, frequency, 4);
    PutLE(w, frequency * block, 4);
    PutLE(w, block, 2);
    PutLE(w, bits, 2);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    PutLE(w, data, 4);
    w.resize(w.size() + data, bits == 8 ? 0x80 : 0);
    return w;
}

// A clip of `seconds` at 1000 frames a second (lengths in whole milliseconds are exact).
inline std::vector<uint8_t> WavOfSeconds(double seconds) {
    return WavBytes(1000, static_cast<uint32_t>(seconds * 1000 + 0.5), 1, 8);
}

}  // namespace bxtest
