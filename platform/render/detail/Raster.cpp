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

// Texels as little-endian 32-bit words (R in the low byte): two channels at a time in
// 16-bit lanes, red and blue under kLow, green and alpha under kLow after a shift by 8.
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

inline uint32_t Bilinear(const uint8_t* row0, const uint8_t* row1, const Tap& x, int wy) {
    const uint32_t lo = Lerp(Load(row0 + x.off0), Load(row0 + x.off1), static_cast<uint32_t>(x.weight));
    const uint32_t hi = Lerp(Load(row1 + x.off0), Load(row1 + x.off1), static_cast<uint32_t>(x.weight));
    return Lerp(lo, hi, static_cast<uint32_t>(wy));
}

inline void Bilinear(const uint8_t* row0, const uint8_t* row1, const Tap& x, int wy, uint8_t out[4]) {
    Store(out, Bilinear(row0, row1, x, wy));
}

uint8_t ToByte(float channel) {
    if (!(channel > 0)) return 0;
    if (channel >= 1) return 255;
    return static_cast<uint8_t>(std::lround(channel * 255.0f));
}

// Blends a texel (already tinted) over a target texel: colour by the texel's alpha a,
// alpha as a + (1 - a) * target alpha. Each lane sum stays below 255 * 255, so the
// rounded division by 255 works on two lanes at once.
inline uint32_t Div255Lanes(uint32_t x) {
    x += 0x00800080u;
    return ((x + ((x >> 8) & kLow)) >> 8) & kLow;
}

inline uint32_t BlendOver(uint32_t src, uint32_t dst) {
    const uint32_t a = src >> 24;
    if (a == 255) return src;
    const uint32_t ia = 255 - a;
    // The source alpha counts as 255 in its own lane: a * 255 / 255 = a.
    const uint32_t s = src | 0xFF000000u;
    const uint32_t rb = Div255Lanes((s & kLow) * a + (dst & kLow) * ia);
    const uint32_t ga = Div255Lanes(((s >> 8) & kLow) * a + ((dst >> 8) & kLow) * ia);
    return rb | (ga << 8);
}

struct Tint {
    uint32_t r, g, b, a;
};

inline uint32_t Tinted(uint32_t t, Tint tint) {
    return Mul255(t & 0xFF, tint.r) | (Mul255((t >> 8) & 0xFF, tint.g) << 8) | (Mul255((t >> 16) & 0xFF, tint.b) << 16) |
           (Mul255(t >> 24, tint.a) << 24);
}

// One axis-aligned quad: each axis blends two texels only when its taps have weights,
// so a quad drawn texel for texel reads one texel per target texel.
// Two source rows blended along x, by their offsets.
struct RowCache {
    std::vector<uint32_t> rows[2];
    int32_t offsets[2] = {-1, -1};
    int next = 0;

    const uint32_t* Row(const uint8_t* row, int32_t offset, const std::vector<Tap>& columns) {
        for (int i = 0; i < 2; ++i)
            if (offsets[i] == offset) return rows[i].data();
        std::vector<uint32_t>& r = rows[next];
        offsets[next] = offset;
        next ^= 1;
        r.resize(columns.size());
        for (size_t c = 0; c < columns.size(); ++c)
            r[c] = Lerp(Load(row + columns[c].off0), Load(row + columns[c].off1), static_cast<uint32_t>(columns[c].weight));
        return r.data();
    }
};

RowCache& TheRowCache() {
    static auto& cache = *new RowCache;
    return cache;
}

template <bool kBlendX, bool kBlendY, bool kTinted>
void BlendRect(const SourceImage& src, TargetImage dst, int x0, int y0, const std::vector<Tap>& columns,
               const std::vector<Tap>& rows, Tint tint, RowCache& cache) {
    const size_t dstRowBytes = size_t(dst.width) * 4;
    cache.offsets[0] = cache.offsets[1] = -1;
    for (size_t k = 0; k < rows.size(); ++k) {
        const Tap& ty = rows[k];
        const uint8_t* row0 = src.pixels + ty.off0;
        const uint8_t* row1 = src.pixels + ty.off1;
        const uint32_t wy = static_cast<uint32_t>(ty.weight);
        const uint32_t* lower = nullptr;
        const uint32_t* upper = nullptr;
        if constexpr (kBlendX && kBlendY) {
            // Source rows blended along x, kept while the next target row reads them again.
            lower = cache.Row(row0, ty.off0, columns);
            upper = cache.Row(row1, ty.off1, columns);
        }
        uint8_t* out = dst.pixels + size_t(dst.height - 1 - (y0 + static_cast<int>(k))) * dstRowBytes + size_t(x0) * 4;
        for (const Tap& tx : columns) {
            uint32_t texel;
            if constexpr (kBlendX && kBlendY) {
                texel = Lerp(lower[&tx - columns.data()], upper[&tx - columns.data()], wy);
            } else if constexpr (kBlendX) {
                texel = Lerp(Load(row0 + tx.off0), Load(row0 + tx.off1), static_cast<uint32_t>(tx.weight));
            } else if constexpr (kBlendY) {
                texel = Lerp(Load(row0 + tx.off0), Load(row1 + tx.off0), wy);
            } else {
                texel = Load(row0 + tx.off0);
            }
            if constexpr (kTinted) texel = Tinted(texel, tint);
            if ((texel >> 24) != 0) Store(out, BlendOver(texel, Load(out)));
            out += 4;
        }
    }
}

template <bool kTinted>
void BlendRectFor(bool blendX, bool blendY, const SourceImage& src, TargetImage dst, int x0, int y0,
                  const std::vector<Tap>& columns, const std::vector<Tap>& rows, Tint tint, RowCache& cache) {
    if (blendX && blendY) {
        BlendRect<true, true, kTinted>(src, dst, x0, y0, columns, rows, tint, cache);
    } else if (blendX) {
        BlendRect<true, false, kTinted>(src, dst, x0, y0, columns, rows, tint, cache);
    } else if (blendY) {
        BlendRect<false, true, kTinted>(src, dst, x0, y0, columns, rows, tint, cache);
    } else {
        BlendRect<false, false, kTinted>(src, dst, x0, y0, columns, rows, tint, cache);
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
        const bool blendX = !AllPoint(s.columns), blendY = !AllPoint(s.rows);
        if (tinted) {
            BlendRectFor<true>(blendX, blendY, src, dst, x0, y0, s.columns, s.rows, tint, TheRowCache());
        } else {
            BlendRectFor<false>(blendX, blendY, src, dst, x0, y0, s.columns, s.rows, tint, TheRowCache());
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
            uint8_t fetched[4];
            Fetch(src, q.u0 + s * (double(q.u1) - q.u0), q.v0 + t * (double(q.v1) - q.v0), fetched);
            uint32_t texel = Load(fetched);
            if (tinted) texel = Tinted(texel, tint);
            if ((texel >> 24) != 0) Store(row + size_t(x) * 4, BlendOver(texel, Load(row + size_t(x) * 4)));
        }
    }
}

namespace {

// Twice the signed area of (a, b, p): positive when p lies left of a -> b.
inline double Edge(Vector2 a, Vector2 b, double px, double py) {
    return (double(b.x) - a.x) * (py - a.y) - (double(b.y) - a.y) * (px - a.x);
}

// The tie rule for a centre exactly on the edge a -> b of a counter-clockwise triangle:
// a top edge (horizontal, running left) or a left edge (running down) owns it.
inline bool OwnsTies(Vector2 a, Vector2 b) { return (a.y == b.y && b.x < a.x) || b.y < a.y; }

}  // namespace

void DrawTriangle(const SourceImage& src, TargetImage dst, const Triangle& tri) {
    if (!src || !dst.pixels) return;
    const Tint tint{ToByte(tri.tint.r), ToByte(tri.tint.g), ToByte(tri.tint.b), ToByte(tri.tint.a)};
    if (tint.a == 0) return;
    const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255;
    Vector2 p[3] = {tri.corner[0], tri.corner[1], tri.corner[2]};
    Vector2 uv[3] = {tri.uv[0], tri.uv[1], tri.uv[2]};
    double area = Edge(p[0], p[1], p[2].x, p[2].y);
    if (std::fabs(area) < 1e-9) return;
    if (area < 0) {  // make it counter-clockwise, so "inside" is left of every edge
        std::swap(p[1], p[2]);
        std::swap(uv[1], uv[2]);
        area = -area;
    }
    const double minX = std::min({p[0].x, p[1].x, p[2].x}), maxX = std::max({p[0].x, p[1].x, p[2].x});
    const double minY = std::min({p[0].y, p[1].y, p[2].y}), maxY = std::max({p[0].y, p[1].y, p[2].y});
    const int x0 = std::max(0, static_cast<int>(std::ceil(minX - 0.5)));
    const int x1 = std::min(dst.width - 1, static_cast<int>(std::floor(maxX - 0.5)));
    const int y0 = std::max(0, static_cast<int>(std::ceil(minY - 0.5)));
    const int y1 = std::min(dst.height - 1, static_cast<int>(std::floor(maxY - 0.5)));
    const bool ties[3] = {OwnsTies(p[1], p[2]), OwnsTies(p[2], p[0]), OwnsTies(p[0], p[1])};
    for (int y = y0; y <= y1; ++y) {
        uint8_t* row = dst.pixels + size_t(dst.height - 1 - y) * size_t(dst.width) * 4;
        const double cy = y + 0.5;
        for (int x = x0; x <= x1; ++x) {
            const double cx = x + 0.5;
            const double w[3] = {Edge(p[1], p[2], cx, cy), Edge(p[2], p[0], cx, cy), Edge(p[0], p[1], cx, cy)};
            bool inside = true;
            for (int k = 0; k < 3 && inside; ++k) inside = w[k] > 0 || (w[k] == 0 && ties[k]);
            if (!inside) continue;
            const double u = (w[0] * uv[0].x + w[1] * uv[1].x + w[2] * uv[2].x) / area;
            const double v = (w[0] * uv[0].y + w[1] * uv[1].y + w[2] * uv[2].y) / area;
            uint8_t fetched[4];
            Fetch(src, u, v, fetched);
            uint32_t texel = Load(fetched);
            if (tinted) texel = Tinted(texel, tint);
            if ((texel >> 24) != 0) Store(row + size_t(x) * 4, BlendOver(texel, Load(row + size_t(x) * 4)));
        }
    }
}

}  // namespace engine::render::detail
