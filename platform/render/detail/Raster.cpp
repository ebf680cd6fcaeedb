#include "platform/render/detail/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/engine/AssetBundle.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Screen.h"
#include "platform/render/detail/Spans.h"
#include "platform/render/detail/Texel.h"

namespace engine::render::detail {
namespace {

// Scratch of the sampling tables and the span buffers, kept between draws so a draw
// allocates nothing once they have grown to the largest target.
struct Scratch {
    std::vector<Tap> columns, rows;
    std::vector<uint8_t> vertical, span;  // a row blended along y; a row before it is blended over the target
    std::vector<uint8_t> sourceRows[2];  // source rows read along x
    std::vector<uint8_t> gathered[2];    // the two texels of each column of a scaled quad
    std::vector<uint16_t> weights;       // each column's weight, once per channel
};

Scratch& TheScratch() {
    static auto& scratch = *new Scratch;
    return scratch;
}

int WrapIndex(int64_t i, int n, bool repeat) {
    if (i >= 0 && i < n) return static_cast<int>(i);  // the common case, without a division
    if (repeat) {
        int64_t r = i % n;
        return static_cast<int>(r < 0 ? r + n : r);
    }
    return static_cast<int>(std::clamp<int64_t>(i, 0, n - 1));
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

uint8_t ToByte(float channel) {
    if (!(channel > 0)) return 0;
    if (channel >= 1) return 255;
    return static_cast<uint8_t>(std::lround(channel * 255.0f));
}

// The longest run of columns that read consecutive texels (and, when blending along x,
// each its right neighbour with one weight): the run is read as spans, the columns
// around it (the edges of a wrapped or clamped read) tap by tap.
struct ColumnRun {
    size_t begin = 0, end = 0;
    uint32_t weight = 0;
};

ColumnRun LongestRun(const std::vector<Tap>& columns, bool blendX) {
    auto fits = [&](size_t k) { return !blendX || columns[k].off1 == columns[k].off0 + 4; };
    ColumnRun best;
    size_t k = 0;
    while (k < columns.size()) {
        if (!fits(k)) {
            ++k;
            continue;
        }
        size_t e = k + 1;
        while (e < columns.size() && fits(e) && columns[e].off0 == columns[e - 1].off0 + 4 &&
               columns[e].weight == columns[k].weight)
            ++e;
        if (e - k > best.end - best.begin) best = {k, e, static_cast<uint32_t>(columns[k].weight)};
        k = e;
    }
    return best;
}

// One axis-aligned quad, its span routines chosen once: each target row reads its
// source row(s) along x (straight from the source when it can be read as it stands),
// blends the two rows along y when their weight asks for it, tints, and then copies the
// span when it is all opaque or blends it over the target.
class AxisAlignedDraw {
public:
    AxisAlignedDraw(const SourceImage& src, const std::vector<Tap>& columns, Tint tint, bool tinted, Scratch& scratch)
        : src_(src), columns_(columns), n_(columns.size()), tint_(tint), tinted_(tinted), scratch_(scratch) {
        blendX_ = !AllPoint(columns);
        run_ = LongestRun(columns, blendX_);
        direct_ = !blendX_ && run_.begin == 0 && run_.end == n_;
        // A scaled quad has no long run: its columns are gathered, then blended at once.
        gather_ = run_.end - run_.begin + kEdgeColumns < n_;
        for (auto* buffer : {&scratch.vertical, &scratch.span, &scratch.sourceRows[0], &scratch.sourceRows[1],
                             &scratch.gathered[0], &scratch.gathered[1]})
            if (buffer->size() < n_ * 4) buffer->resize(n_ * 4);
        if (gather_ && blendX_) {
            if (scratch.weights.size() < n_ * 4) scratch.weights.resize(n_ * 4);
            for (size_t k = 0; k < n_; ++k)
                for (size_t c = 0; c < 4; ++c) scratch.weights[4 * k + c] = static_cast<uint16_t>(columns[k].weight);
        }
    }

    void Row(const Tap& ty, uint8_t* out) {
        const SourceRow lower = Horizontal(ty.off0, -1);
        SourceRow upper{nullptr, true, -1};
        if (ty.weight != 0) upper = Horizontal(ty.off1, lower.slot);
        // Texels blended from opaque ones are opaque, and a tint keeps an alpha of 255:
        // such a row goes straight into the target.
        const bool opaque = lower.opaque && upper.opaque && tint_.a == 255;
        uint8_t* texels = opaque ? out : scratch_.span.data();
        if (upper.texels) {
            uint8_t* blended = tinted_ ? scratch_.vertical.data() : texels;
            LerpSpan(blended, lower.texels, upper.texels, n_, static_cast<uint32_t>(ty.weight));
            if (tinted_) TintSpan(texels, blended, n_, tint_);
        } else if (tinted_) {
            TintSpan(texels, lower.texels, n_, tint_);
        } else {
            if (opaque) {
                std::memmove(out, lower.texels, n_ * 4);  // a texture drawn into itself may overlap
            } else {
                BlendSpan(out, lower.texels, n_);
            }
            return;
        }
        if (!opaque) BlendSpan(out, texels, n_);
    }

    // The byte range within a source row that the quad's columns read.
    std::pair<int32_t, int32_t> SourceBytes() const {
        int32_t from = columns_[0].off0, to = from;
        for (const Tap& t : columns_) {
            from = std::min({from, t.off0, t.off1});
            to = std::max({to, t.off0, t.off1});
        }
        return {from, to + 4};
    }

private:
    // A source row read along x: n texels, and whether all of them are opaque.
    struct SourceRow {
        const uint8_t* texels;
        bool opaque;
        int slot;
    };

    // The source row at that offset read along x, from the source itself when it can be
    // read as it stands, else into scratch. The last two rows are kept (a row blended
    // along y is read by two target rows); a new one never takes the slot `keep`, which
    // the caller still reads.
    SourceRow Horizontal(int32_t rowOffset, int keep) {
        for (int i = 0; i < 2; ++i)
            if (cached_[i].offset == rowOffset) return {cached_[i].texels, cached_[i].opaque, i};
        const int into = next_ == keep ? next_ ^ 1 : next_;
        next_ = into ^ 1;
        const uint8_t* row = src_.pixels + rowOffset;
        const uint8_t* texels = row + columns_[0].off0;
        if (!direct_) {
            uint8_t* out = scratch_.sourceRows[into].data();
            texels = out;
            if (gather_) {
                Gather(row, out);
            } else {
                Runs(row, out);
            }
        }
        cached_[into] = {rowOffset, texels, AllOpaque(texels, n_)};
        return {texels, cached_[into].opaque, into};
    }

    // The longest run as a span, the columns around it tap by tap.
    void Runs(const uint8_t* row, uint8_t* out) const {
        for (size_t k = 0; k < run_.begin; ++k) Store(out + 4 * k, Tapped(row, columns_[k]));
        const uint8_t* from = row + (run_.end > run_.begin ? columns_[run_.begin].off0 : 0);
        if (blendX_) {
            LerpSpan(out + 4 * run_.begin, from, from + 4, run_.end - run_.begin, run_.weight);
        } else {
            std::memcpy(out + 4 * run_.begin, from, (run_.end - run_.begin) * 4);
        }
        for (size_t k = run_.end; k < n_; ++k) Store(out + 4 * k, Tapped(row, columns_[k]));
    }

    // Every column's texel (point) or texel pair blended by its own weight.
    // The buffers are the scratch's own, so nothing written aliases the taps.
    void Gather(const uint8_t* row, uint8_t* __restrict out) const {
        const Tap* __restrict taps = columns_.data();
        const size_t n = n_;
        if (!blendX_) {
            for (size_t k = 0; k < n; ++k) std::memcpy(out + 4 * k, row + taps[k].off0, 4);
            return;
        }
        uint8_t* __restrict a = scratch_.gathered[0].data();
        uint8_t* __restrict b = scratch_.gathered[1].data();
        for (size_t k = 0; k < n; ++k) {
            std::memcpy(a + 4 * k, row + taps[k].off0, 4);
            std::memcpy(b + 4 * k, row + taps[k].off1, 4);
        }
        LerpSpanWeighted(out, a, b, scratch_.weights.data(), n);
    }

    // A weight of 0 reads the first texel exactly.
    static uint32_t Tapped(const uint8_t* row, const Tap& t) {
        return Lerp(Load(row + t.off0), Load(row + t.off1), static_cast<uint32_t>(t.weight));
    }

    const SourceImage& src_;
    const std::vector<Tap>& columns_;
    size_t n_;
    Tint tint_;
    bool tinted_;
    Scratch& scratch_;
    // Columns beyond the longest run that are still read tap by tap.
    static constexpr size_t kEdgeColumns = 4;
    bool blendX_ = false, direct_ = false, gather_ = false;
    ColumnRun run_;
    // The last two rows read, by their offsets; kept for the quad only.
    struct Cached {
        int32_t offset = -1;
        const uint8_t* texels = nullptr;
        bool opaque = false;
    };
    Cached cached_[2];
    int next_ = 0;
};

// One texel read at a texture coordinate, for the rare draws that are not axis-aligned.
void Fetch(const SourceImage& src, double u, double v, uint8_t out[4]) {
    const int rowBytes = src.width * 4;
    const Tap tx = MakeTap(u, src.width, src.bilinear, src.repeat, false, rowBytes);
    const Tap ty = MakeTap(v, src.height, src.bilinear, src.repeat, true, rowBytes);
    Store(out, Bilinear(src.pixels + ty.off0, src.pixels + ty.off1, tx, ty.weight));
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
    // (f - fl) * 256 lies in [0, 256): rounded half up, as lround does for it (the
    // fraction of a double below 256 is exact), without the library call.
    const double scaled = (f - fl) * 256.0;
    int weight = static_cast<int>(scaled);
    if (scaled - weight >= 0.5) ++weight;
    if (weight >= 256) {
        ++i0;
        weight = 0;
    }
    tap.off0 = offset(WrapIndex(i0, size, repeat));
    tap.off1 = weight == 0 ? tap.off0 : offset(WrapIndex(i0 + 1, size, repeat));
    tap.weight = weight;
    return tap;
}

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
            for (size_t c = 0; c < n; ++c) Store(out + c * 4, Bilinear(row0, row1, s.columns[c], ty.weight));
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
    if (!dst.pixels || dst.width <= 0 || dst.height <= 0) return;
    const uint8_t texel[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    const size_t rowBytes = size_t(dst.width) * 4;
    for (size_t x = 0; x < rowBytes; x += 4) std::memcpy(dst.pixels + x, texel, 4);
    for (int y = 1; y < dst.height; ++y) std::memcpy(dst.pixels + size_t(y) * rowBytes, dst.pixels, rowBytes);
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
        AxisAlignedDraw draw(src, s.columns, tint, tinted, s);
        const size_t dstRowBytes = size_t(dst.width) * 4, spanBytes = size_t(x1 - x0 + 1) * 4;
        uint8_t* out = dst.pixels + size_t(dst.height - 1 - y0) * dstRowBytes + size_t(x0) * 4;
        // Rows are short and lie far apart (a target row is a page or more), beyond what
        // the hardware prefetches: ask for the target span and the source row(s) four
        // rows ahead while this row is drawn.
        constexpr size_t kAhead = 4;
        const auto [readFrom, readTo] = draw.SourceBytes();
        for (size_t k = 0; k < s.rows.size(); ++k, out -= dstRowBytes) {
            if (k + kAhead < s.rows.size()) {
                for (size_t b = 0; b < spanBytes; b += 64) __builtin_prefetch(out - kAhead * dstRowBytes + b, 1);
                const Tap& ahead = s.rows[k + kAhead];
                for (int32_t b = readFrom; b < readTo; b += 64) __builtin_prefetch(src.pixels + ahead.off0 + b);
                if (ahead.weight != 0)
                    for (int32_t b = readFrom; b < readTo; b += 64) __builtin_prefetch(src.pixels + ahead.off1 + b);
            }
            draw.Row(s.rows[k], out);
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
