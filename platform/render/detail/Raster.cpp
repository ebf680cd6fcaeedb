#include "platform/render/detail/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/engine/AssetBundle.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Screen.h"

namespace engine::render::detail {
namespace {

// One sampling position along an axis: byte offsets of the two texels a bilinear read
// blends and the weight of the second (0..256); a point read uses the first only.
struct Tap {
    int32_t off0, off1;
    int32_t weight;
};

// Scratch of the sampling tables, kept between draws so a draw allocates nothing once
// the tables have grown to the largest target.
struct Scratch {
    std::vector<Tap> columns, rows;
};

Scratch& TheScratch() {
    static auto& scratch = *new Scratch;
    return scratch;
}

int WrapIndex(int64_t i, int n, bool repeat) {
    if (repeat) {
        int64_t r = i % n;
        return static_cast<int>(r < 0 ? r + n : r);
    }
    return static_cast<int>(std::clamp<int64_t>(i, 0, n - 1));
}

// The tap at source coordinate s (0..1 across the source). Columns give byte offsets
// within a row; rows give row offsets, counted from the bottom and stored top row first.
Tap MakeTap(double s, int size, bool bilinear, bool repeat, bool isRows, int rowBytes) {
    auto offset = [&](int i) { return isRows ? (size - 1 - i) * rowBytes : i * 4; };
    constexpr double kLimit = 1e9;  // keeps far-away coordinates inside the integers
    const double t = std::clamp(s * size, -kLimit, kLimit);
    Tap tap;
    if (!bilinear) {
        tap.off0 = tap.off1 = offset(WrapIndex(static_cast<int64_t>(std::floor(t)), size, repeat));
        tap.weight = 0;
        return tap;
    }
    const double f = t - 0.5;
    const double fl = std::floor(f);
    int64_t i0 = static_cast<int64_t>(fl);
    int weight = static_cast<int>(std::lround((f - fl) * 256.0));
    if (weight >= 256) {
        ++i0;
        weight = 0;
    }
    tap.off0 = offset(WrapIndex(i0, size, repeat));
    tap.off1 = weight == 0 ? tap.off0 : offset(WrapIndex(i0 + 1, size, repeat));
    tap.weight = weight;
    return tap;
}

// Taps for `count` target positions whose source coordinate is s0 + k * step.
void BuildTaps(std::vector<Tap>& taps, int count, double s0, double step, int size, bool bilinear, bool repeat,
               bool isRows, int rowBytes) {
    taps.resize(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) taps[size_t(k)] = MakeTap(s0 + k * step, size, bilinear, repeat, isRows, rowBytes);
}

bool AllPoint(const std::vector<Tap>& taps) {
    return std::all_of(taps.begin(), taps.end(), [](const Tap& t) { return t.weight == 0; });
}

// a * b / 255, rounded, for bytes.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

inline void Bilinear(const uint8_t* row0, const uint8_t* row1, const Tap& x, int wy, uint8_t out[4]) {
    const uint32_t wx1 = static_cast<uint32_t>(x.weight), wx0 = 256 - wx1;
    const uint32_t wy1 = static_cast<uint32_t>(wy), wy0 = 256 - wy1;
    const uint8_t* a = row0 + x.off0;
    const uint8_t* b = row0 + x.off1;
    const uint8_t* c = row1 + x.off0;
    const uint8_t* d = row1 + x.off1;
    for (int ch = 0; ch < 4; ++ch) {
        const uint32_t lo = a[ch] * wx0 + b[ch] * wx1;
        const uint32_t hi = c[ch] * wx0 + d[ch] * wx1;
        out[ch] = static_cast<uint8_t>((lo * wy0 + hi * wy1 + 32768) >> 16);
    }
}

uint8_t ToByte(float channel) {
    if (!(channel > 0)) return 0;
    if (channel >= 1) return 255;
    return static_cast<uint8_t>(std::lround(channel * 255.0f));
}

// Blends one texel (already tinted) over a target texel: colour by the texel's alpha,
// alpha as a + (1 - a) * target alpha.
inline void BlendOver(uint8_t* dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a == 255) {
        dst[0] = static_cast<uint8_t>(r);
        dst[1] = static_cast<uint8_t>(g);
        dst[2] = static_cast<uint8_t>(b);
        dst[3] = 255;
        return;
    }
    const uint32_t ia = 255 - a;
    dst[0] = static_cast<uint8_t>(Mul255(r, a) + Mul255(dst[0], ia));
    dst[1] = static_cast<uint8_t>(Mul255(g, a) + Mul255(dst[1], ia));
    dst[2] = static_cast<uint8_t>(Mul255(b, a) + Mul255(dst[2], ia));
    dst[3] = static_cast<uint8_t>(a + Mul255(dst[3], ia));
}

struct Tint {
    uint32_t r, g, b, a;
};

template <bool kBilinear, bool kTinted>
void BlendRect(const SourceImage& src, TargetImage dst, int x0, int y0, const std::vector<Tap>& columns,
               const std::vector<Tap>& rows, Tint tint) {
    const size_t dstRowBytes = size_t(dst.width) * 4;
    for (size_t k = 0; k < rows.size(); ++k) {
        const Tap& ty = rows[k];
        const uint8_t* row0 = src.pixels + ty.off0;
        const uint8_t* row1 = src.pixels + ty.off1;
        uint8_t* out = dst.pixels + size_t(dst.height - 1 - (y0 + static_cast<int>(k))) * dstRowBytes + size_t(x0) * 4;
        for (const Tap& tx : columns) {
            uint8_t texel[4];
            if constexpr (kBilinear) {
                Bilinear(row0, row1, tx, ty.weight, texel);
            } else {
                std::memcpy(texel, row0 + tx.off0, 4);
            }
            uint32_t r = texel[0], g = texel[1], b = texel[2], a = texel[3];
            if constexpr (kTinted) {
                r = Mul255(r, tint.r);
                g = Mul255(g, tint.g);
                b = Mul255(b, tint.b);
                a = Mul255(a, tint.a);
            }
            if (a != 0) BlendOver(out, r, g, b, a);
            out += 4;
        }
    }
}

// One texel read at a texture coordinate, for the rare draws that are not axis-aligned.
void Fetch(const SourceImage& src, double u, double v, uint8_t out[4]) {
    const int rowBytes = src.width * 4;
    const Tap tx = MakeTap(u, src.width, src.bilinear, src.repeat, false, rowBytes);
    const Tap ty = MakeTap(v, src.height, src.bilinear, src.repeat, true, rowBytes);
    Bilinear(src.pixels + ty.off0, src.pixels + ty.off1, tx, ty.weight, out);
}

// The first and last target index in 0..n-1 whose centre maps into 0..1 (all of them
// unless keepOutside); false when none does.
bool MappedRange(int n, double scale, double offset, bool keepOutside, int& first, int& last) {
    first = -1;
    last = -1;
    for (int d = 0; d < n; ++d) {
        const double s = (d + 0.5) / n * scale + offset;
        if (keepOutside && !(s >= 0.0 && s <= 1.0)) continue;
        if (first < 0) first = d;
        last = d;
    }
    return first >= 0;
}

}  // namespace

SourceImage ImageOf(Texture* texture) {
    if (!texture || !IsLive(texture) || texture->width() <= 0 || texture->height() <= 0) return {};
    SourceImage image;
    if (auto* t2 = dynamic_cast<Texture2D*>(texture)) {
        const std::vector<uint8_t>& px = t2->uploadedPixels();
        if (px.empty()) return {};
        image.pixels = px.data();
    } else if (auto* rt = dynamic_cast<RenderTexture*>(texture)) {
        // Sampling does not create a render texture: one whose contents were lost reads
        // as nothing until it is drawn into again.
        if (!rt->IsCreated()) return {};
        image.pixels = rt->pixels().data();
    } else {
        return {};
    }
    image.width = texture->width();
    image.height = texture->height();
    image.bilinear = texture->filterMode != FilterMode::Point;
    image.repeat = texture->wrapMode == TextureWrapMode::Repeat;
    return image;
}

TargetImage TargetOf(RenderTexture* texture) {
    RenderTexture* rt = texture ? texture : Screen::framebuffer().get();
    return {rt->pixels().data(), rt->width(), rt->height()};
}

void MappedCopy(const SourceImage& src, TargetImage dst, float scaleX, float scaleY, float offsetX, float offsetY,
                bool keepOutside) {
    if (!src || !dst.pixels) return;
    int x0, x1, y0, y1;
    if (!MappedRange(dst.width, scaleX, offsetX, keepOutside, x0, x1) ||
        !MappedRange(dst.height, scaleY, offsetY, keepOutside, y0, y1))
        return;
    Scratch& s = TheScratch();
    const int rowBytes = src.width * 4;
    const double sx0 = (x0 + 0.5) / dst.width * scaleX + offsetX, stepX = double(scaleX) / dst.width;
    const double sy0 = (y0 + 0.5) / dst.height * scaleY + offsetY, stepY = double(scaleY) / dst.height;
    BuildTaps(s.columns, x1 - x0 + 1, sx0, stepX, src.width, src.bilinear, src.repeat, false, rowBytes);
    BuildTaps(s.rows, y1 - y0 + 1, sy0, stepY, src.height, src.bilinear, src.repeat, true, rowBytes);
    const bool pointX = AllPoint(s.columns);
    bool contiguous = pointX;
    for (size_t c = 1; contiguous && c < s.columns.size(); ++c)
        contiguous = s.columns[c].off0 == s.columns[0].off0 + static_cast<int32_t>(c) * 4;
    const size_t dstRowBytes = size_t(dst.width) * 4;
    const size_t n = s.columns.size();
    for (size_t k = 0; k < s.rows.size(); ++k) {
        const Tap& ty = s.rows[k];
        const uint8_t* row0 = src.pixels + ty.off0;
        const uint8_t* row1 = src.pixels + ty.off1;
        uint8_t* out = dst.pixels + size_t(dst.height - 1 - (y0 + static_cast<int>(k))) * dstRowBytes + size_t(x0) * 4;
        if (ty.weight == 0 && contiguous) {
            std::memmove(out, row0 + s.columns[0].off0, n * 4);
        } else if (ty.weight == 0 && pointX) {
            for (size_t c = 0; c < n; ++c) std::memcpy(out + c * 4, row0 + s.columns[c].off0, 4);
        } else {
            for (size_t c = 0; c < n; ++c) Bilinear(row0, row1, s.columns[c], ty.weight, out + c * 4);
        }
    }
}

void RotateClockwise90(const SourceImage& src, TargetImage dst) {
    if (!src || !dst.pixels) return;
    // The target texel (x, y) shows the source at u = 1 - v', v = u': its top-left
    // corner comes from the source's bottom-left, so the picture turns clockwise.
    for (int y = 0; y < dst.height; ++y) {
        uint8_t* out = dst.pixels + size_t(dst.height - 1 - y) * size_t(dst.width) * 4;
        const double u = 1.0 - (y + 0.5) / dst.height;
        for (int x = 0; x < dst.width; ++x) Fetch(src, u, (x + 0.5) / dst.width, out + size_t(x) * 4);
    }
}

void Fill(TargetImage dst, Color color) {
    if (!dst.pixels) return;
    const uint8_t texel[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    const size_t count = size_t(dst.width) * size_t(dst.height);
    for (size_t i = 0; i < count; ++i) std::memcpy(dst.pixels + i * 4, texel, 4);
}

void DrawQuad(const SourceImage& src, TargetImage dst, const Quad& q) {
    if (!src || !dst.pixels) return;
    const Tint tint{ToByte(q.tint.r), ToByte(q.tint.g), ToByte(q.tint.b), ToByte(q.tint.a)};
    if (tint.a == 0) return;
    const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255;
    const bool axisAligned = std::fabs(q.edgeU.y) < 1e-4f && std::fabs(q.edgeV.x) < 1e-4f &&
                             std::fabs(q.edgeU.x) > 1e-6f && std::fabs(q.edgeV.y) > 1e-6f;
    if (axisAligned) {
        // Texel centres inside [min, max) along each axis are covered.
        const double xa = q.origin.x, xb = double(q.origin.x) + q.edgeU.x;
        const double ya = q.origin.y, yb = double(q.origin.y) + q.edgeV.y;
        int x0 = static_cast<int>(std::ceil(std::min(xa, xb) - 0.5)), x1 = static_cast<int>(std::ceil(std::max(xa, xb) - 0.5)) - 1;
        int y0 = static_cast<int>(std::ceil(std::min(ya, yb) - 0.5)), y1 = static_cast<int>(std::ceil(std::max(ya, yb) - 0.5)) - 1;
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, dst.width - 1);
        y1 = std::min(y1, dst.height - 1);
        if (x0 > x1 || y0 > y1) return;
        const double stepU = (double(q.u1) - q.u0) / q.edgeU.x, stepV = (double(q.v1) - q.v0) / q.edgeV.y;
        const double su = q.u0 + (x0 + 0.5 - xa) * stepU, sv = q.v0 + (y0 + 0.5 - ya) * stepV;
        Scratch& s = TheScratch();
        const int rowBytes = src.width * 4;
        BuildTaps(s.columns, x1 - x0 + 1, su, stepU, src.width, src.bilinear, src.repeat, false, rowBytes);
        BuildTaps(s.rows, y1 - y0 + 1, sv, stepV, src.height, src.bilinear, src.repeat, true, rowBytes);
        const bool bilinear = !(AllPoint(s.columns) && AllPoint(s.rows));
        if (bilinear) {
            tinted ? BlendRect<true, true>(src, dst, x0, y0, s.columns, s.rows, tint)
                   : BlendRect<true, false>(src, dst, x0, y0, s.columns, s.rows, tint);
        } else {
            tinted ? BlendRect<false, true>(src, dst, x0, y0, s.columns, s.rows, tint)
                   : BlendRect<false, false>(src, dst, x0, y0, s.columns, s.rows, tint);
        }
        return;
    }
    // Rotated or sheared: invert the affine map per texel over the bounding box.
    const double det = double(q.edgeU.x) * q.edgeV.y - double(q.edgeU.y) * q.edgeV.x;
    if (std::fabs(det) < 1e-9) return;
    const Vector2 corners[4] = {q.origin, q.origin + q.edgeU, q.origin + q.edgeV, q.origin + q.edgeU + q.edgeV};
    double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vector2& c : corners) {
        minX = std::min<double>(minX, c.x);
        maxX = std::max<double>(maxX, c.x);
        minY = std::min<double>(minY, c.y);
        maxY = std::max<double>(maxY, c.y);
    }
    const int x0 = std::max(0, static_cast<int>(std::ceil(minX - 0.5)));
    const int x1 = std::min(dst.width - 1, static_cast<int>(std::ceil(maxX - 0.5)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::ceil(minY - 0.5)));
    const int y1 = std::min(dst.height - 1, static_cast<int>(std::ceil(maxY - 0.5)) - 1);
    for (int y = y0; y <= y1; ++y) {
        uint8_t* row = dst.pixels + size_t(dst.height - 1 - y) * size_t(dst.width) * 4;
        const double dy = y + 0.5 - q.origin.y;
        for (int x = x0; x <= x1; ++x) {
            const double dx = x + 0.5 - q.origin.x;
            const double s = (dx * q.edgeV.y - dy * q.edgeV.x) / det;
            const double t = (double(q.edgeU.x) * dy - double(q.edgeU.y) * dx) / det;
            if (s < 0 || s >= 1 || t < 0 || t >= 1) continue;
            uint8_t texel[4];
            Fetch(src, q.u0 + s * (double(q.u1) - q.u0), q.v0 + t * (double(q.v1) - q.v0), texel);
            uint32_t r = texel[0], g = texel[1], b = texel[2], a = texel[3];
            if (tinted) {
                r = Mul255(r, tint.r);
                g = Mul255(g, tint.g);
                b = Mul255(b, tint.b);
                a = Mul255(a, tint.a);
            }
            if (a != 0) BlendOver(row + size_t(x) * 4, r, g, b, a);
        }
    }
}

}  // namespace engine::render::detail
