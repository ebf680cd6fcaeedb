#pragma once
// Runs of texels: the per-texel definitions of Texel.h applied to a whole span. On x86-64
// four texels go at a time through SSE2 (each channel in a 16-bit lane; every lane sum
// stays below 2^16, so the results equal the per-texel ones exactly); elsewhere, and for
// the last texels of a span, the definitions themselves run. Spans are bytes, 4 per
// texel; they may not overlap unless the output is the first input.
#include <cstddef>
#include <cstdint>

#include "platform/render/detail/Texel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::render::detail {

#if defined(__SSE2__)
namespace sse {

inline __m128i Load4(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Low(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
inline __m128i High(__m128i v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }

// (x + 128 + ((x + 128) >> 8)) >> 8: x / 255 rounded, for x up to 255 * 255.
inline __m128i Div255(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

inline __m128i Lerp(__m128i a, __m128i b, __m128i wa, __m128i wb) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb)), 8);
}

// Two texels' lanes: the source alpha in all four lanes of its texel.
inline __m128i Alphas(__m128i v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF); }

inline __m128i Over(__m128i s, __m128i d) {
    const __m128i a = Alphas(s);
    // The source alpha counts as 255 in its own lane, as in BlendOver.
    const __m128i opaque = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i colours = _mm_set_epi16(0, 255, 255, 255, 0, 255, 255, 255);
    const __m128i s255 = _mm_or_si128(_mm_and_si128(s, colours), opaque);
    return Div255(_mm_add_epi16(_mm_mullo_epi16(s255, a), _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), a))));
}

}  // namespace sse
#endif

// out[i] = Lerp(a[i], b[i], w) for n texels.
inline void LerpSpan(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t n, uint32_t w) {
    size_t i = 0;
#if defined(__SSE2__)
    if (w == 128) {
        // Halfway (a sprite half a texel off the grid): the average rounded down, on bytes.
        const __m128i one = _mm_set1_epi8(1);
        for (; i + 4 <= n; i += 4) {
            const __m128i va = sse::Load4(a + 4 * i), vb = sse::Load4(b + 4 * i);
            sse::Store4(out + 4 * i, _mm_sub_epi8(_mm_avg_epu8(va, vb), _mm_and_si128(_mm_xor_si128(va, vb), one)));
        }
    }
    const __m128i wb = _mm_set1_epi16(int16_t(w)), wa = _mm_set1_epi16(int16_t(256 - w));
    for (; i + 4 <= n; i += 4) {
        const __m128i va = sse::Load4(a + 4 * i), vb = sse::Load4(b + 4 * i);
        sse::Store4(out + 4 * i, _mm_packus_epi16(sse::Lerp(sse::Low(va), sse::Low(vb), wa, wb),
                                                  sse::Lerp(sse::High(va), sse::High(vb), wa, wb)));
    }
#endif
    for (; i < n; ++i) Store(out + 4 * i, Lerp(Load(a + 4 * i), Load(b + 4 * i), w));
}

// out[i] = Lerp(a[i], b[i], w[i]); `weights` holds each texel's w four times, once per
// channel.
inline void LerpSpanWeighted(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint16_t* weights, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i full = _mm_set1_epi16(256);
    for (; i + 4 <= n; i += 4) {
        const __m128i va = sse::Load4(a + 4 * i), vb = sse::Load4(b + 4 * i);
        const __m128i wLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 4 * i));
        const __m128i wHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 4 * i + 8));
        sse::Store4(out + 4 * i,
                    _mm_packus_epi16(sse::Lerp(sse::Low(va), sse::Low(vb), _mm_sub_epi16(full, wLow), wLow),
                                     sse::Lerp(sse::High(va), sse::High(vb), _mm_sub_epi16(full, wHigh), wHigh)));
    }
#endif
    for (; i < n; ++i) Store(out + 4 * i, Lerp(Load(a + 4 * i), Load(b + 4 * i), weights[4 * i]));
}

// out[i] = Tinted(in[i], tint).
inline void TintSpan(uint8_t* out, const uint8_t* in, size_t n, Tint tint) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i t = _mm_set_epi16(int16_t(tint.a), int16_t(tint.b), int16_t(tint.g), int16_t(tint.r),
                                    int16_t(tint.a), int16_t(tint.b), int16_t(tint.g), int16_t(tint.r));
    for (; i + 4 <= n; i += 4) {
        const __m128i v = sse::Load4(in + 4 * i);
        sse::Store4(out + 4 * i, _mm_packus_epi16(sse::Div255(_mm_mullo_epi16(sse::Low(v), t)),
                                                  sse::Div255(_mm_mullo_epi16(sse::High(v), t))));
    }
#endif
    for (; i < n; ++i) Store(out + 4 * i, Tinted(Load(in + 4 * i), tint));
}

// dst[i] = BlendOver(src[i], dst[i]).
inline void BlendSpan(uint8_t* dst, const uint8_t* src, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128i s = sse::Load4(src + 4 * i), d = sse::Load4(dst + 4 * i);
        sse::Store4(dst + 4 * i, _mm_packus_epi16(sse::Over(sse::Low(s), sse::Low(d)), sse::Over(sse::High(s), sse::High(d))));
    }
#endif
    for (; i < n; ++i) Store(dst + 4 * i, BlendOver(Load(src + 4 * i), Load(dst + 4 * i)));
}

// Whether every texel of the span has alpha 255.
inline bool AllOpaque(const uint8_t* p, size_t n) {
    uint32_t all = 0xFF000000u;
    for (size_t i = 0; i < n; ++i) all &= Load(p + 4 * i);
    return all == 0xFF000000u;
}

}  // namespace engine::render::detail
