// The rasteriser's span routines against the plain per-texel definition: every quad of a
// seeded random table (positions on and off the texel grid, scales up and down, flips,
// sub-rectangles, repeat and clamp, point and bilinear, tints, opaque, half-transparent
// and invisible texels) must give the same target bytes, texel for texel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/render/detail/Raster.h"
#include "platform/render/detail/Spans.h"
#include "platform/render/detail/Texel.h"

namespace {

using namespace engine::render::detail;

uint8_t ToByte(float c) {
    if (!(c > 0)) return 0;
    if (c >= 1) return 255;
    return static_cast<uint8_t>(std::lround(c * 255.0f));
}

// An axis-aligned quad drawn texel by texel: each covered target texel (its centre inside
// the quad's rectangle) reads the source at its own coordinate with its own two taps,
// filters, tints, and is skipped at alpha 0, replaced at alpha 255, blended otherwise.
void ReferenceQuad(const SourceImage& src, TargetImage dst, const Quad& q) {
    const Tint tint{ToByte(q.tint.r), ToByte(q.tint.g), ToByte(q.tint.b), ToByte(q.tint.a)};
    if (tint.a == 0) return;
    const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255;
    const double xa = q.origin.x, xb = double(q.origin.x) + q.edgeU.x;
    const double ya = q.origin.y, yb = double(q.origin.y) + q.edgeV.y;
    const int x0 = std::max(0, static_cast<int>(std::ceil(std::min(xa, xb) - 0.5)));
    const int x1 = std::min(dst.width - 1, static_cast<int>(std::ceil(std::max(xa, xb) - 0.5)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::ceil(std::min(ya, yb) - 0.5)));
    const int y1 = std::min(dst.height - 1, static_cast<int>(std::ceil(std::max(ya, yb) - 0.5)) - 1);
    const double stepU = (double(q.u1) - q.u0) / q.edgeU.x, stepV = (double(q.v1) - q.v0) / q.edgeV.y;
    const double su = q.u0 + (x0 + 0.5 - xa) * stepU, sv = q.v0 + (y0 + 0.5 - ya) * stepV;
    const int rowBytes = src.width * 4;
    for (int y = y0; y <= y1; ++y) {
        const Tap ty = MakeTap(sv + (y - y0) * stepV, src.height, src.bilinear, src.repeat, true, rowBytes);
        uint8_t* row = dst.pixels + size_t(dst.height - 1 - y) * size_t(dst.width) * 4;
        for (int x = x0; x <= x1; ++x) {
            const Tap tx = MakeTap(su + (x - x0) * stepU, src.width, src.bilinear, src.repeat, false, rowBytes);
            uint32_t texel = Bilinear(src.pixels + ty.off0, src.pixels + ty.off1, tx, ty.weight);
            if (tinted) texel = Tinted(texel, tint);
            const uint32_t a = texel >> 24;
            if (a == 0) continue;
            Store(row + size_t(x) * 4, a == 255 ? texel : BlendOver(texel, Load(row + size_t(x) * 4)));
        }
    }
}

struct Texture {
    int w, h;
    std::vector<uint8_t> px;
};

// Random colours; alpha from the kind: 0 opaque, 1 half, 2 a mix with invisible texels.
Texture RandomTexture(std::mt19937& rng, int w, int h, int alphaKind) {
    Texture t{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (size_t i = 0; i < t.px.size(); i += 4) {
        for (int c = 0; c < 3; ++c) t.px[i + c] = uint8_t(rng());
        const uint32_t r = rng() % 4;
        t.px[i + 3] = alphaKind == 0 ? 255 : alphaKind == 1 ? uint8_t(rng()) : uint8_t(r == 0 ? 0 : r == 1 ? 255 : rng());
    }
    return t;
}

TEST(Raster, SpansMatchThePerTexelDefinitionOnRandomQuads) {
    std::mt19937 rng(20240611);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    constexpr int kW = 97, kH = 61;  // odd, so spans end on a partial group of texels
    std::vector<uint8_t> base(size_t(kW) * kH * 4);
    for (auto& b : base) b = uint8_t(rng());
    int drawn = 0;
    for (int i = 0; i < 2000; ++i) {
        const int tw = 1 + int(rng() % 70), th = 1 + int(rng() % 50);
        const Texture tex = RandomTexture(rng, tw, th, int(rng() % 3));
        SourceImage src{tex.px.data(), tw, th, rng() % 3 != 0, rng() % 2 == 0};
        // The texture at a scale from a quarter to three times, at 1:1 half the time.
        const bool oneToOne = rng() % 2 == 0;
        const double sx = oneToOne ? 1 : uniform(0.25, 3), sy = oneToOne ? 1 : uniform(0.25, 3);
        Quad q;
        const double ox = rng() % 4 == 0 ? std::floor(uniform(-20, kW)) : uniform(-20, kW);
        const double oy = rng() % 4 == 0 ? std::floor(uniform(-20, kH)) + 0.5 : uniform(-20, kH);
        q.origin = {float(ox), float(oy)};
        q.edgeU = {float(tw * sx * (rng() % 5 == 0 ? -1 : 1)), 0};  // a fifth flipped in x
        q.edgeV = {0, float(th * sy * (rng() % 5 == 0 ? -1 : 1))};
        if (rng() % 3 == 0) {  // a sub-rectangle, sometimes reaching past the edge (repeat or clamp)
            q.u0 = float(uniform(-0.5, 0.5));
            q.u1 = float(uniform(0.5, 1.5));
            q.v0 = float(uniform(-0.5, 0.5));
            q.v1 = float(uniform(0.5, 1.5));
        }
        switch (rng() % 4) {
            case 0: q.tint = engine::Color(float(uniform(0, 1)), float(uniform(0, 1)), float(uniform(0, 1)), float(uniform(0, 1))); break;
            case 1: q.tint = engine::Color(1, 0.5f, 0.5f, 1); break;
            default: break;
        }
        std::vector<uint8_t> fast = base, plain = base;
        DrawQuad(src, TargetImage{fast.data(), kW, kH}, q);
        ReferenceQuad(src, TargetImage{plain.data(), kW, kH}, q);
        if (fast != base) ++drawn;
        ASSERT_EQ(fast, plain) << "quad " << i << ": " << tw << "x" << th << " at (" << ox << ", " << oy << ") scale ("
                               << sx << ", " << sy << ") " << (src.bilinear ? "bilinear" : "point") << " "
                               << (src.repeat ? "repeat" : "clamp");
    }
    EXPECT_GT(drawn, 1400) << "most quads land on the target";
}

TEST(Raster, BlendingGivesTheTexelAtFullAlphaAndTheTargetAtZeroExactly) {
    // The span routines blend every texel without testing its alpha first.
    for (uint32_t s = 0; s < 256; ++s)
        for (uint32_t d = 0; d < 256; ++d) {
            const uint32_t src = s | (s << 8) | ((255 - s) << 16), dst = d | ((255 - d) << 8) | (d << 16) | (d << 24);
            ASSERT_EQ(BlendOver(src | 0xFF000000u, dst), src | 0xFF000000u) << s << " over " << d;
            ASSERT_EQ(BlendOver(src, dst), dst) << s << " at alpha 0 over " << d;
        }
}

TEST(Raster, SpanRoutinesEqualTheirDefinitionsForEveryLength) {
    std::mt19937 rng(7);
    for (size_t n = 0; n < 19; ++n) {
        std::vector<uint8_t> a(n * 4), b(n * 4), d(n * 4);
        std::vector<uint16_t> w(n * 4);
        for (auto* v : {&a, &b, &d})
            for (auto& x : *v) x = uint8_t(rng());
        for (size_t k = 0; k < n; ++k) std::fill_n(&w[4 * k], 4, uint16_t(rng() % 257));
        const uint32_t weight = n % 3 == 0 ? 128 : rng() % 257;  // halfway has a path of its own
        const Tint tint{uint32_t(rng() % 256), uint32_t(rng() % 256), uint32_t(rng() % 256), uint32_t(rng() % 256)};
        std::vector<uint8_t> lerp(n * 4), lerpW(n * 4), tinted(n * 4), blended = d;
        LerpSpan(lerp.data(), a.data(), b.data(), n, weight);
        LerpSpanWeighted(lerpW.data(), a.data(), b.data(), w.data(), n);
        TintSpan(tinted.data(), a.data(), n, tint);
        BlendSpan(blended.data(), a.data(), n);
        for (size_t k = 0; k < n; ++k) {
            const uint32_t x = Load(&a[4 * k]), y = Load(&b[4 * k]);
            EXPECT_EQ(Load(&lerp[4 * k]), Lerp(x, y, weight)) << n;
            EXPECT_EQ(Load(&lerpW[4 * k]), Lerp(x, y, w[4 * k])) << n;
            EXPECT_EQ(Load(&tinted[4 * k]), Tinted(x, tint)) << n;
            EXPECT_EQ(Load(&blended[4 * k]), BlendOver(x, Load(&d[4 * k]))) << n;
        }
    }
}

TEST(Raster, BilinearWeightsRoundHalfUpLikeTheLibraryRound) {
    std::mt19937 rng(11);
    for (int i = 0; i < 200000; ++i) {
        const int size = 1 + int(rng() % 300);
        // Random coordinates, and ones a hair around each 1/512 step, where rounding turns.
        const double s = i % 2 ? std::uniform_real_distribution<double>(-2, 3)(rng)
                               : (double(rng() % 4096) / 512.0 + (double(rng() % 3) - 1) * 1e-12) / size;
        const double f = std::clamp(s * size, -1e9, 1e9) - 0.5;
        const double fl = std::floor(f);
        long want = std::lround((f - fl) * 256.0);
        const Tap t = MakeTap(s, size, true, true, false, size * 4);
        if (want >= 256) want = 0;
        ASSERT_EQ(t.weight, want) << s << " over " << size;
    }
}

}  // namespace
