#pragma once
// One texel at a time: how the rasteriser samples a texture along an axis, filters,
// tints and blends. These are the definitions; the span routines (Spans.h) compute the
// same values for many texels at once, and tests check the two against each other.
// Texels are little-endian 32-bit words (R in the low byte); two channels travel
// together in 16-bit lanes, red and blue under kLow, green and alpha under kLow after a
// shift by 8.
#include <cstdint>
#include <cstring>

namespace engine::render::detail {

// One sampling position along an axis: byte offsets of the two texels a bilinear read
// blends and the weight of the second (0..256); a point read uses the first only.
struct Tap {
    int32_t off0, off1;
    int32_t weight;
};

// The tap at source coordinate s (0..1 across the source). Columns give byte offsets
// within a row; rows give row offsets, counted from the bottom and stored top row first.
Tap MakeTap(double s, int size, bool bilinear, bool repeat, bool isRows, int rowBytes);

constexpr uint32_t kLow = 0x00FF00FFu;

inline uint32_t Load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void Store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// a + (b - a) * w / 256 in every channel, w in 0..256 (no lane overflows: 255 * 256 fits).
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((a & kLow) * iw + (b & kLow) * w) >> 8) & kLow;
    const uint32_t ga = (((a >> 8) & kLow) * iw + ((b >> 8) & kLow) * w) & ~kLow;
    return rb | ga;
}

// Blended along x in both rows first, then between the rows.
inline uint32_t Bilinear(const uint8_t* row0, const uint8_t* row1, const Tap& x, int wy) {
    const uint32_t lo = Lerp(Load(row0 + x.off0), Load(row0 + x.off1), static_cast<uint32_t>(x.weight));
    const uint32_t hi = Lerp(Load(row1 + x.off0), Load(row1 + x.off1), static_cast<uint32_t>(x.weight));
    return Lerp(lo, hi, static_cast<uint32_t>(wy));
}

// a * b / 255, rounded, for bytes.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// A draw's colour as bytes.
struct Tint {
    uint32_t r, g, b, a;
};

inline uint32_t Tinted(uint32_t t, Tint tint) {
    return Mul255(t & 0xFF, tint.r) | (Mul255((t >> 8) & 0xFF, tint.g) << 8) | (Mul255((t >> 16) & 0xFF, tint.b) << 16) |
           (Mul255(t >> 24, tint.a) << 24);
}

// The rounded division by 255 of both lanes; each lane sum stays below 255 * 255.
inline uint32_t Div255Lanes(uint32_t x) {
    x += 0x00800080u;
    return ((x + ((x >> 8) & kLow)) >> 8) & kLow;
}

// Blends a texel (already tinted) over a target texel: colour by the texel's alpha a,
// alpha as a + (1 - a) * target alpha. An alpha of 255 gives the texel and an alpha of 0
// the target, exactly, so no texel needs a test of its alpha first.
inline uint32_t BlendOver(uint32_t src, uint32_t dst) {
    const uint32_t a = src >> 24;
    const uint32_t ia = 255 - a;
    // The source alpha counts as 255 in its own lane: a * 255 / 255 = a.
    const uint32_t s = src | 0xFF000000u;
    const uint32_t rb = Div255Lanes((s & kLow) * a + (dst & kLow) * ia);
    const uint32_t ga = Div255Lanes(((s >> 8) & kLow) * a + ((dst >> 8) & kLow) * ia);
    return rb | (ga << 8);
}

}  // namespace engine::render::detail
