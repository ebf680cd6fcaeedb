// Texture decoding (PNG, JPEG) and PNG encoding over stb, with zlib for the deflate
// stream.
//
// The encoder is deterministic: per row the filter with the smallest sum of absolute
// filtered bytes, deflate at level 1, and a zlib header whose window is the smallest
// one that covers the data. That is how the placeholder image's PNG bytes were made, so
// the placeholder encodes to exactly those bytes.
#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/Log.h"

namespace {

// The filtered scanlines, deflated into a zlib stream allocated with malloc (stb frees it).
unsigned char* DeflateForPng(unsigned char* data, int length, int* outLength, int /*quality*/) {
    *outLength = 0;
    if (length < 0) return nullptr;
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
    const uLong bound = deflateBound(&z, static_cast<uLong>(length));
    auto* out = static_cast<unsigned char*>(std::malloc(bound + 6));
    if (!out) {
        deflateEnd(&z);
        return nullptr;
    }
    // CMF: deflate with the smallest window (256 bytes up to 32 KiB) that covers the data.
    int windowLog = 8;
    while (windowLog < 15 && (1 << windowLog) < length) ++windowLog;
    const unsigned cmf = static_cast<unsigned>(((windowLog - 8) << 4) | 8);
    unsigned flg = 0;  // level 1: the "fastest" level flag, no dictionary
    flg += 31 - ((cmf << 8) + flg) % 31;
    out[0] = static_cast<unsigned char>(cmf);
    out[1] = static_cast<unsigned char>(flg);
    z.next_in = data;
    z.avail_in = static_cast<uInt>(length);
    z.next_out = out + 2;
    z.avail_out = static_cast<uInt>(bound);
    const int rc = deflate(&z, Z_FINISH);
    const size_t body = bound - z.avail_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END) {
        std::free(out);
        return nullptr;
    }
    const uLong adler = adler32(adler32(0, nullptr, 0), data, static_cast<uInt>(length));
    unsigned char* tail = out + 2 + body;
    tail[0] = static_cast<unsigned char>(adler >> 24);
    tail[1] = static_cast<unsigned char>(adler >> 16);
    tail[2] = static_cast<unsigned char>(adler >> 8);
    tail[3] = static_cast<unsigned char>(adler);
    *outLength = static_cast<int>(body + 6);
    return out;
}

}  // namespace

#define STBIW_ZLIB_COMPRESS DeflateForPng
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

namespace engine {
namespace {

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

std::vector<uint8_t> Encode(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    bool opaque = true;
    for (size_t i = 3; i < rgba.size() && opaque; i += 4) opaque = rgba[i] == 255;
    if (opaque) {
        std::vector<uint8_t> rgb;
        rgb.reserve(rgba.size() / 4 * 3);
        for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
        stbi_write_png_to_func(&AppendBytes, &out, width, height, 3, rgb.data(), width * 3);
    } else {
        stbi_write_png_to_func(&AppendBytes, &out, width, height, 4, rgba.data(), width * 4);
    }
    return out;
}

const std::vector<uint8_t>& PlaceholderPng() {
    static const std::vector<uint8_t> png = Encode(8, 8, Texture2D::PlaceholderPixels());
    return png;
}

}  // namespace

const std::vector<uint8_t>& Texture2D::PlaceholderPixels() {
    static const std::vector<uint8_t> pixels = [] {
        // A red question mark on white; '#' is red.
        static const char* const kRows[8] = {
            "  ####  ", " ##  ## ", " ##  ## ", "    ##  ", "   ##   ", "        ", "   ##   ", "   ##   ",
        };
        std::vector<uint8_t> rgba;
        rgba.reserve(8 * 8 * 4);
        for (const char* row : kRows)
            for (int x = 0; x < 8; ++x) {
                const bool red = row[x] == '#';
                rgba.insert(rgba.end(), {255, static_cast<uint8_t>(red ? 0 : 255), static_cast<uint8_t>(red ? 0 : 255), 255});
            }
        return rgba;
    }();
    return pixels;
}

bool Texture2D::LoadImage(std::span<const uint8_t> data) {
    int w = 0, h = 0, channels = 0;
    const bool sizeable = data.size() <= static_cast<size_t>(INT32_MAX);
    const int length = sizeable ? static_cast<int>(data.size()) : 0;
    const char* failure = nullptr;
    if (!sizeable || data.empty() || !stbi_info_from_memory(data.data(), length, &w, &h, &channels)) {
        failure = "not an image";
    } else if (w <= 0 || h <= 0 || w > kMaxDecodeSize || h > kMaxDecodeSize ||
               int64_t{w} * h > kMaxDecodePixels) {
        failure = "image too large";
    }
    unsigned char* decoded = nullptr;
    if (!failure) {
        decoded = stbi_load_from_memory(data.data(), length, &w, &h, &channels, 4);
        if (!decoded) failure = "image data is corrupt";
    }
    if (failure) {
        Log::Error("[Texture2D] LoadImage of \"" + name() + "\": " + failure + " (" + std::to_string(data.size()) +
                   " bytes); the placeholder image is used");
        width_ = height_ = 8;
        pixels_ = PlaceholderPixels();
        png_ = PlaceholderPng();
        format_ = TextureFormat::RGBA32;
        uploaded_ = pixels_;
        hasUpload_ = true;
        return false;
    }
    width_ = w;
    height_ = h;
    pixels_.assign(decoded, decoded + size_t(w) * size_t(h) * 4);
    stbi_image_free(decoded);
    png_.assign(data.begin(), data.end());
    format_ = TextureFormat::RGBA32;
    uploaded_ = pixels_;
    hasUpload_ = true;
    return true;
}

const std::vector<uint8_t>& Texture2D::uploadedPixels() const {
    if (hasUpload_) return uploaded_;
    hasUpload_ = true;
    const size_t expected = width_ > 0 && height_ > 0 ? size_t(width_) * size_t(height_) * 4 : 0;
    if (!pixels_.empty()) {
        uploaded_ = pixels_;
    } else if (!png_.empty()) {
        // A bundle's texture: its bytes are decoded at its first draw, within the same
        // limits as LoadImage; a decode that disagrees with the header draws nothing.
        int w = 0, h = 0, channels = 0;
        const int length = png_.size() <= static_cast<size_t>(INT32_MAX) ? static_cast<int>(png_.size()) : 0;
        if (length > 0 && stbi_info_from_memory(png_.data(), length, &w, &h, &channels) && w == width_ &&
            h == height_ && w <= kMaxDecodeSize && h <= kMaxDecodeSize && int64_t{w} * h <= kMaxDecodePixels) {
            if (unsigned char* decoded = stbi_load_from_memory(png_.data(), length, &w, &h, &channels, 4)) {
                uploaded_.assign(decoded, decoded + expected);
                stbi_image_free(decoded);
            }
        }
        if (uploaded_.empty()) Log::Error("[Texture2D] \"" + name() + "\": its image bytes cannot be decoded; it draws nothing");
    } else if (expected > 0 && width_ <= kMaxSize && height_ <= kMaxSize) {
        uploaded_.assign(expected, 0);
    }
    if (uploaded_.size() != expected) uploaded_.clear();
    return uploaded_;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    if (!isReadable()) {
        Log::Error("[Texture2D] EncodeToPNG of \"" + name() + "\": the texture is not readable");
        return {};
    }
    return Encode(width_, height_, pixels_);
}

void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable) {
    if (!pixels_.empty()) {
        hasUpload_ = true;
        if (makeNoLongerReadable) {
            uploaded_ = std::move(pixels_);
        } else {
            uploaded_ = pixels_;
        }
    }
    if (makeNoLongerReadable) std::vector<uint8_t>().swap(pixels_);
}

bool Texture2D::SetPixels32(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return false;
    if (format_ == TextureFormat::RGB24)
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    if (width != width_ || height != height_) {
        // The uploaded copy keeps its old size until Apply; a draw before that reads none.
        uploaded_.clear();
        hasUpload_ = true;
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    png_.clear();  // the bytes it was made from no longer describe it
    return true;
}

}  // namespace engine
