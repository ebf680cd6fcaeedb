#include "content/packed/Encryption.h"

#include <array>

namespace BX::Util {
namespace {
// The key the delivered twins are scrambled with; the bundle tools use this same table.
constexpr std::array<uint8_t, 4> kKey = {0x5A, 0xC3, 0x17, 0x9E};

// The key byte at position i is kKey[i mod 4] XOR-ed with (m mod 256) for every m <= i
// with m = i (mod 4). Over 256 positions each lane XORs in 64 values j, j+4, ..., j+252,
// which cancel out, so the key stream repeats every 256 bytes: one period, made once.
constexpr std::array<uint8_t, 256> MakeKeyStream() {
    std::array<uint8_t, 256> stream{};
    std::array<uint8_t, 4> k = kKey;
    for (size_t i = 0; i < stream.size(); ++i) {
        uint8_t& key = k[i & 3];
        key = static_cast<uint8_t>(key ^ (i & 0xFF));
        stream[i] = key;
    }
    return stream;
}
constexpr std::array<uint8_t, 256> kKeyStream = MakeKeyStream();

constexpr bool PeriodIs256() {
    std::array<uint8_t, 4> k = kKey;
    for (size_t i = 0; i < 512; ++i) {
        uint8_t& key = k[i & 3];
        key = static_cast<uint8_t>(key ^ (i & 0xFF));
        if (key != kKeyStream[i & 255]) return false;
    }
    return true;
}
static_assert(PeriodIs256(), "the scrambler's key stream repeats every 256 bytes");

}  // namespace

void Encryption::ProcessBytes(std::span<uint8_t> bytes) {
    uint8_t* p = bytes.data();
    const size_t n = bytes.size();
    size_t i = 0;
    // Whole periods: a fixed-length XOR the compiler turns into vector code.
    for (; i + kKeyStream.size() <= n; i += kKeyStream.size())
        for (size_t j = 0; j < kKeyStream.size(); ++j) p[i + j] ^= kKeyStream[j];
    for (size_t j = 0; i < n; ++i, ++j) p[i] ^= kKeyStream[j];
}

std::optional<std::string> Encryption::TwinName(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    std::string twin(name.substr(0, dot));
    twin += kTwinSuffix;
    return twin;
}

}  // namespace BX::Util
