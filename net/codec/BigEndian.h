#pragma once
// Big-endian (network order) 16- and 32-bit codecs over a byte span. An index whose
// bytes do not fit the span is refused: encode writes nothing, decode gives 0.
#include <cstddef>
#include <cstdint>
#include <span>

namespace BX::Network::skynet {

struct BigEndian {
    static void encode16u(std::span<uint8_t> p, size_t offset, uint16_t w) {
        if (offset > p.size() || p.size() - offset < 2) return;
        p[offset] = static_cast<uint8_t>(w >> 8);
        p[offset + 1] = static_cast<uint8_t>(w);
    }
    static uint16_t decode16u(std::span<const uint8_t> p, size_t offset) {
        if (offset > p.size() || p.size() - offset < 2) return 0;
        return static_cast<uint16_t>(p[offset] << 8 | p[offset + 1]);
    }
    static void encode32u(std::span<uint8_t> p, size_t offset, uint32_t l) {
        if (offset > p.size() || p.size() - offset < 4) return;
        for (int i = 0; i < 4; ++i) p[offset + i] = static_cast<uint8_t>(l >> (24 - 8 * i));
    }
    static uint32_t decode32u(std::span<const uint8_t> p, size_t offset) {
        if (offset > p.size() || p.size() - offset < 4) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | p[offset + i];
        return v;
    }
};

}  // namespace BX::Network::skynet
